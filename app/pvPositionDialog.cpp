/*
 * Lays out two labelled sliders whose validators are bound to the members left and top. The
 * toolkit copies the members into the sliders when the dialog is shown and back when OK is
 * pressed, so GetChosenPosition needs only the members.
 */
#include "app/pvPositionDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>

pvPositionDialog::pvPositionDialog(wxWindow* parent, const wxString& title, int maxLeft, int maxTop,
                                   int initialLeft, int initialTop)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  // The maxima are raised first because std::clamp needs a lower bound not above the upper one: a
  // maximum of -5 becomes 0, and an initial 30 then becomes 0 too.
  maxLeft = std::max(maxLeft, 0);
  maxTop = std::max(maxTop, 0);
  left = std::clamp(initialLeft, 0, maxLeft);
  top = std::clamp(initialTop, 0, maxTop);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  grid->AddGrowableCol(1, 1);
  const int flags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;

  grid->Add(new wxStaticText(this, wxID_ANY, _("Left")), 0, flags, 5);
  leftSlider = new wxSlider(this, wxID_ANY, left, 0, maxLeft, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL | wxSL_LABELS, wxGenericValidator(&left), "slider");
  grid->Add(leftSlider, 0, flags, 5);

  grid->Add(new wxStaticText(this, wxID_ANY, _("Top")), 0, flags, 5);
  topSlider = new wxSlider(this, wxID_ANY, top, 0, maxTop, wxDefaultPosition, wxDefaultSize,
                           wxSL_HORIZONTAL | wxSL_LABELS, wxGenericValidator(&top), "slider");
  grid->Add(topSlider, 0, flags, 5);

  sizer->Add(grid, 1, wxEXPAND);
  if (wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL))
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(sizer);

  // Doubling the fitted width gives the sliders a longer travel, as the growable second column
  // takes the extra space.
  const wxSize fitted = GetSize();
  SetSize(fitted.x * 2, fitted.y);
}
