/*
 * Puts a text field and a browse button in one row, where a standard dialog can fill the field.
 * The field's text is the panel's only value: the accessors and OnBrowse all go through it, and
 * typed text is not checked.
 */
#include "frame/pvPathPanel.h"

#include <wx/artprov.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "frame/pvCommandIds.h"

// clang-format off
wxBEGIN_EVENT_TABLE(pvPathPanel, wxPanel)
  EVT_BUTTON(pvID_PATH_BROWSE, pvPathPanel::OnBrowse)
wxEND_EVENT_TABLE()
    // clang-format on

    pvPathPanel::pvPathPanel(wxWindow* parent, bool folderMode, const wxString& initial)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      folderMode(folderMode) {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  text = new wxTextCtrl(this, wxID_ANY, initial, wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "text");
  // Proportion 1 gives the field all spare width; the button below, with 0, keeps its own.
  sizer->Add(text, 1, wxEXPAND);
  button = new wxBitmapButton(
      this, pvID_PATH_BROWSE, wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_OTHER),
      wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  sizer->Add(button, 0, wxEXPAND | wxLEFT, 5);
  SetSizerAndFit(sizer);
}

// The field's present text is handed to the dialog as its starting path.
void pvPathPanel::OnBrowse(wxCommandEvent&) {
  const wxString current = text->GetValue();
  const wxString chosen =
      folderMode ? wxDirSelector(wxString(), current, wxDD_DEFAULT_STYLE, wxDefaultPosition, this)
                 : wxFileSelector(wxString(), current, wxString(), wxString(), "*.*", 0, this);
  // Both selectors return an empty string when cancelled, so the old text stays.
  if (!chosen.empty()) text->SetValue(chosen);
}
