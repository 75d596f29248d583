/*
 * Lets the user edit four texts of an album and hands them back as a map. The constructor fills
 * the controls from the map it gets, keeps the OK button in step with the title and routes its
 * click to OnOk. OnOk ends the modal loop once PressOk agrees, and the caller then reads the
 * result with GetValues while the dialog still exists.
 */
#include "webalbum/pvPicasaWebAlbumDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "frame/pvMenuLabel.h"

namespace {

// Parallel to the access choice's items.
const char* const kAccessWords[] = {"public", "private", "protected"};

// A missing key reads as an empty text; find is used because operator[] does not work on a const
// map.
wxString Value(const pvPicasaWebAlbumDialog::Values& values, const char* key) {
  const auto found = values.find(key);
  return found == values.end() ? wxString() : found->second;
}

}  // namespace

pvPicasaWebAlbumDialog::pvPicasaWebAlbumDialog(wxWindow* parent, wxWindowID id,
                                               const wxString& title, const Values& values,
                                               const wxIcon& icon)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  if (icon.IsOk()) SetIcon(icon);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* fields = new wxFlexGridSizer(2, 5, 5);
  fields->AddGrowableCol(1, 1);
  const auto label = [&](const wxString& text) {
    fields->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };
  label(_("Title"));
  titleField = new wxTextCtrl(this, wxID_EDIT, Value(values, "title"));
  fields->Add(titleField, 1, wxEXPAND);
  label(StripMenuLabel(_("S&ummary\t`")));
  summaryField = new wxTextCtrl(this, wxID_ANY, Value(values, "summary"));
  fields->Add(summaryField, 1, wxEXPAND);
  label(_("Location"));
  locationField = new wxTextCtrl(this, wxID_ANY, Value(values, "gphoto:location"));
  fields->Add(locationField, 1, wxEXPAND);
  label(_("Access"));
  wxArrayString access;
  access.push_back(_("Public"));
  access.push_back(_("Private"));
  access.push_back(_("Protected"));
  accessChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, access);
  const wxString word = Value(values, "gphoto:access");
  // A word that matches no entry leaves the choice without a selection, and PressOk then refuses
  // until the user picks one.
  for (int i = 0; i < 3; ++i)
    if (word == kAccessWords[i]) accessChoice->SetSelection(i);
  fields->Add(accessChoice, 1, wxEXPAND);
  top->Add(fields, 1, wxEXPAND | wxALL, 5);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizerAndFit(top);
  SetSize(300, GetSize().GetHeight());

  // Called once by hand for the initial title, then by a copy of the lambda on each text change.
  const auto enableOk = [this] {
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(!titleField->GetValue().empty());
  };
  enableOk();
  titleField->Bind(wxEVT_TEXT, [enableOk](wxCommandEvent&) { enableOk(); });
  // OnOk does not skip the event, so the stock OK handling of wxDialog does not close the window
  // on its own.
  Bind(wxEVT_BUTTON, &pvPicasaWebAlbumDialog::OnOk, this, wxID_OK);
}

pvPicasaWebAlbumDialog::Values pvPicasaWebAlbumDialog::GetValues() const {
  Values values;
  values["title"] = titleField->GetValue();
  values["summary"] = summaryField->GetValue();
  values["gphoto:location"] = locationField->GetValue();
  const int chosen = accessChoice->GetSelection();
  // Item 1 gives "private"; no selection is -1 and gives an empty text instead of an index outside
  // the table.
  values["gphoto:access"] = chosen >= 0 && chosen < 3 ? kAccessWords[chosen] : "";
  return values;
}

// Only tests and closes nothing: the button's enabled state stands for a non-empty title, while
// the access is checked here.
bool pvPicasaWebAlbumDialog::PressOk() {
  const wxWindow* ok = FindWindow(wxID_OK);
  return ok && ok->IsEnabled() && accessChoice->GetSelection() != wxNOT_FOUND;
}

void pvPicasaWebAlbumDialog::OnOk(wxCommandEvent&) {
  if (PressOk()) EndModal(wxID_OK);
}
