/*
 * Builds a dialog whose nine buttons use the alignment ids themselves as window ids, so a click's
 * event id is the new selection. Clicks and outside callers both go through SetSelection, which
 * keeps the stored id and the label in step. The button pictures and the label words come from the
 * same id, split into column and row.
 */
#include "print/pvAlignSelector.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

#include "print/pvPrintPlacement.h"
#include "resources/pvResources.h"

pvAlignSelector::pvAlignSelector(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxStripMenuCodes(_("&Align...")), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      selection(pvALIGN_CENTER_CENTER) {
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, _("Please select the position button for alignment:")),
           0, wxALL, 5);
  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

  const wxRect screen = wxDisplay(parent ? parent : this).GetGeometry();
  // A fifteenth of the screen's shorter side, at least 8: a 1920 x 1080 screen gives 72, a picture
  // of 54, and 108 real pixels at a scale of 2.
  const int side = std::max(8, std::min(screen.GetWidth(), screen.GetHeight()) / 15);
  wxPanel* panel = new wxPanel(this);
  wxGridSizer* grid = new wxGridSizer(3, 3, 0, 0);
  // Each button shows where it puts the picture, drawn for the screen's
  // scale in a colour that stands out from the button.
  const double scale = GetContentScaleFactor();
  const int drawn = std::max(8, side * 3 / 4);
  const int pixels = std::max(1, int(std::lround(drawn * scale)));
  const wxColour ink = pvIconInk(panel->GetBackgroundColour());
  for (int id = pvALIGN_LEFT_TOP; id <= pvALIGN_RIGHT_BOTTOM; ++id) {
    wxButton* button = new wxButton(panel, id, wxEmptyString, wxDefaultPosition, wxSize(side, side),
                                    wxBORDER_NONE);
    button->SetMinSize(wxSize(side, side));
    // Ids run row by row, so index 5 is column 2, row 1: the right end of the middle row.
    const int index = id - pvALIGN_LEFT_TOP;
    const wxImage picture = pvDrawAlignmentImage(index % 3, index / 3, pixels, ink);
    if (picture.IsOk()) button->SetBitmap(wxBitmap(picture, wxBITMAP_SCREEN_DEPTH, scale));
    button->SetToolTip(DescribeAlignment(id));
    grid->Add(button, 1, wxEXPAND);
  }
  panel->SetSizer(grid);
  top->Add(panel, 1, wxEXPAND | wxALL, 5);
  // One binding on the dialog serves all nine buttons, as command events travel up from a button
  // to its parents. OK and Cancel lie outside the id range and keep the dialog's own handling.
  Bind(wxEVT_BUTTON, &pvAlignSelector::OnPositionButton, this, pvALIGN_LEFT_TOP,
       pvALIGN_RIGHT_BOTTOM);

  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  // Without autoresize the label keeps the width the sizer gives it, so a new text stays centred
  // in it.
  label = new wxStaticText(this, wxID_ANY, DescribeAlignment(selection), wxDefaultPosition,
                           wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  top->Add(label, 0, wxEXPAND | wxALL, 5);
  if (wxSizer* buttons = CreateSeparatedButtonSizer(wxOK | wxCANCEL))
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(top);
}

wxString pvAlignSelector::DescribeAlignment(int alignment) {
  const char* across = nullptr;
  const char* down = nullptr;
  if (!pvAlignmentWords(alignment, &across, &down)) return wxString();
  // pvAlignmentWords returns untranslated words that are only marked for translation; the lookup
  // happens here, in the language of the moment.
  return wxString::Format(_("%s, %s"), wxGetTranslation(across), wxGetTranslation(down));
}

// The id is stored unchecked: an unknown one empties the label, and Show then clicks no button.
void pvAlignSelector::SetSelection(int alignment) {
  selection = alignment;
  if (label) label->SetLabel(DescribeAlignment(alignment));
}

void pvAlignSelector::OnPositionButton(wxCommandEvent& event) { SetSelection(event.GetId()); }

bool pvAlignSelector::Show(bool show) {
  if (show && pvIsPrintAlignment(selection)) {
    if (wxWindow* button = FindWindow(selection)) {
      wxCommandEvent click(wxEVT_BUTTON, selection);
      click.SetEventObject(button);
      // Posted rather than handled at once: OnPositionButton runs later from the event loop with
      // the id held now, so it overrides a SetSelection made in between.
      wxPostEvent(button, click);
      button->SetFocus();
    }
  }
  return wxDialog::Show(show);
}
