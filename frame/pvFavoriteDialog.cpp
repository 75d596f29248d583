/*
 * Builds a modal dialog from an explanatory text, a folder field and the OK and Cancel buttons.
 * GetPath and SetPath pass straight through to the field, so the dialog stores no path itself.
 */
#include "frame/pvFavoriteDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "frame/pvMenuLabel.h"
#include "frame/pvPathPanel.h"

pvFavoriteDialog::pvFavoriteDialog(wxWindow* parent, const wxString& favorite,
                                   const wxString& folder)
    : wxDialog(parent, wxID_ANY, StripMenuLabel(_("&Favorite")), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const wxString text =
      _("Favorite is default location on startup, and can be found quickly by clicking Favorite "
        "button/menu.\nCurrent: ");
  sizer->Add(new wxStaticText(this, wxID_ANY, text + favorite), 1, wxEXPAND | wxALL, 5);
  // Created as a child of the dialog, which destroys it; the member is only a borrowed pointer.
  pathPanel = new pvPathPanel(this, true, folder);
  sizer->Add(pathPanel, 0, wxEXPAND | wxALL, 5);
  // wxWidgets may return null where the platform shows no such buttons.
  if (wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL))
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
  // Comes last, because the size is computed from the items already added.
  SetSizerAndFit(sizer);
}

wxString pvFavoriteDialog::GetPath() const { return pathPanel->GetValue(); }

void pvFavoriteDialog::SetPath(const wxString& path) { pathPanel->SetValue(path); }
