/*
 * Builds the editor of one batch rescale and turns its controls into a task. SetSource and
 * ListFiles fill the picture list, the proposed destination follows source and size until the user
 * sets one, and OK closes the dialog only when Validate agrees. BuildTask reads the controls again
 * afterwards and relies on those checks. The methods share `files`, whose entries match the rows
 * of the list, and destinationEdited, which tells the user's own destination from a proposed one.
 */
#include "tasks/pvRescaleTaskDialog.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "app/pvPositionDialog.h"
#include "engine/pvImageEngine.h"
#include "frame/pvMenuLabel.h"
#include "tasks/pvRescaleRules.h"
#include "tasks/pvRescaleTask.h"

namespace {

// Ids of the controls whose events the constructor binds; controls that are only read take
// wxID_ANY.
enum {
  kIdSource = 5000,
  kIdDestination = 5003,
  kIdAll = 6106,
  kIdNone = 6107,
  kIdInverse = 6108,
  kIdSize = 6109,
  kIdDestinationField = 6110,
};

// Judges the text as typed, before it is normalised, so "~/Copies" and "Copies" are refused
// although pvNormaliseFolder could resolve them. The length is tested first so that path[1]
// exists.
bool IsAbsolute(const wxString& path) {
  return path.StartsWith("/") || path.StartsWith("\\") ||
         (path.length() >= 2 && wxIsalpha(path[0]) && path[1] == ':');
}

// A chosen root folder already ends with the separator and would otherwise get two.
wxString Joined(const wxString& folder, const wxString& name) {
  return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

}  // namespace

pvRescaleTaskDialog::pvRescaleTaskDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxString& source, const wxString& destination,
                                         int filter, const wxIcon& icon)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  if (icon.IsOk()) SetIcon(icon);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);

  auto* left = new wxStaticBoxSizer(wxVERTICAL, this, _("Source"));
  auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
  // Read-only, so the source changes only through SetSource, which lists the new folder's pictures
  // as well.
  sourceField = new wxTextCtrl(left->GetStaticBox(), wxID_ANY, source, wxDefaultPosition,
                               wxSize(260, -1), wxTE_READONLY);
  sourceRow->Add(sourceField, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  sourceRow->Add(new wxBitmapButton(left->GetStaticBox(), kIdSource,
                                    wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_BUTTON)));
  left->Add(sourceRow, 0, wxEXPAND | wxALL, 5);
  fileList =
      new wxCheckListBox(left->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(300, 240));
  left->Add(fileList, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  auto* checks = new wxBoxSizer(wxHORIZONTAL);
  checks->Add(new wxButton(left->GetStaticBox(), kIdAll, _("&All")), 0, wxALL, 5);
  checks->Add(new wxButton(left->GetStaticBox(), kIdNone, _("&None")), 0, wxALL, 5);
  checks->Add(new wxButton(left->GetStaticBox(), kIdInverse, _("&Inverse")), 0, wxALL, 5);
  left->Add(checks, 0, wxALIGN_CENTER_HORIZONTAL);
  columns->Add(left, 1, wxEXPAND | wxALL, 5);

  auto* right = new wxBoxSizer(wxVERTICAL);
  const auto label = [&](const wxString& text) {
    right->Add(new wxStaticText(this, wxID_ANY, text), 0, wxTOP | wxLEFT | wxRIGHT, 5);
  };
  wxArrayString sizes;
  for (const wxSize& size : kPvRescaleSizes)
    sizes.push_back(pvFormatRescaleSize(size.GetWidth(), size.GetHeight()));
  // Has to stay the last entry: OnSizeChoice knows it by its position, not by its text.
  sizes.push_back(_("Custom..."));
  label(_("Size"));
  sizeBox = new wxComboBox(this, kIdSize, sizes[2], wxDefaultPosition, wxDefaultSize, sizes,
                           wxCB_DROPDOWN);
  // Entry 2 is 640 x 480. The destination proposed below is named after sizes[2] too, so the two
  // must change together.
  sizeBox->SetSelection(2);
  right->Add(sizeBox, 0, wxEXPAND | wxALL, 5);
  // Exact size distorts a picture of other proportions; the default all
  // the same, as tasks were made so far.
  auto* fitRow = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP starts a group that the next button joins, so that choosing one clears the other.
  exactButton = new wxRadioButton(this, wxID_ANY, _("Exact size"), wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
  proportionsButton = new wxRadioButton(this, wxID_ANY, _("Keep proportions"));
  proportionsButton->SetToolTip(_("Each copy fits within the size, its proportions kept"));
  exactButton->SetValue(true);
  fitRow->Add(exactButton, 0, wxRIGHT, 10);
  fitRow->Add(proportionsButton);
  right->Add(fitRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  label(_("Format"));
  const wxArrayString formats = pvWritableExtensions();
  // The list is only a help: the box can be typed in, as can those for size and filter, which is
  // why Validate tests all three.
  formatBox = new wxComboBox(this, wxID_ANY, "JPG", wxDefaultPosition, wxDefaultSize, formats,
                             wxCB_DROPDOWN);
  right->Add(formatBox, 0, wxEXPAND | wxALL, 5);
  label(_("Filter"));
  wxArrayString filters;
  for (const char* filterLabel : kPvRescaleFilterLabels)
    filters.push_back(StripMenuLabel(wxGetTranslation(filterLabel)));
  // A filter number outside the six falls back to 2, bilinear, which also keeps the index within
  // the array.
  filterBox =
      new wxComboBox(this, wxID_ANY, filters[size_t(filter >= 0 && filter < 6 ? filter : 2)],
                     wxDefaultPosition, wxDefaultSize, filters, wxCB_DROPDOWN);
  right->Add(filterBox, 0, wxEXPAND | wxALL, 5);
  label(_("Destination"));
  auto* destinationRow = new wxBoxSizer(wxHORIZONTAL);
  destinationField =
      new wxTextCtrl(this, kIdDestinationField, wxString(), wxDefaultPosition, wxSize(260, -1));
  // ChangeValue sends no text event, unlike SetValue. Proposals are written with it throughout, so
  // that they do not count as the user's edits.
  destinationField->ChangeValue(destination.empty() ? pvDefaultRescaleDestination(source, sizes[2])
                                                    : destination);
  destinationRow->Add(destinationField, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  destinationRow->Add(new wxBitmapButton(this, kIdDestination,
                                         wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_BUTTON)));
  right->Add(destinationRow, 0, wxEXPAND | wxALL, 5);
  // The order is that of pvRescaleTask::WhenExists, because BuildTask stores the selected index as
  // the policy.
  const wxString policies[] = {_("Auto Rename"), _("Overwrite"), _("Skip")};
  whenExistsBox = new wxRadioBox(this, wxID_ANY, _("When Filename Exists"), wxDefaultPosition,
                                 wxDefaultSize, 3, policies, 1, wxRA_SPECIFY_COLS);
  right->Add(whenExistsBox, 0, wxEXPAND | wxALL, 5);
  columns->Add(right, 0, wxEXPAND | wxALL, 5);

  top->Add(columns, 1, wxEXPAND);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizerAndFit(top);

  ListFiles(source);
  // Newly listed rows start unchecked, so every picture is checked here to be rescaled unless the
  // user says otherwise.
  for (unsigned i = 0; i < fileList->GetCount(); ++i) fileList->Check(i, true);
  destinationEdited = false;

  Bind(wxEVT_BUTTON, &pvRescaleTaskDialog::OnChooseSource, this, kIdSource);
  Bind(wxEVT_BUTTON, &pvRescaleTaskDialog::OnChooseDestination, this, kIdDestination);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        for (unsigned i = 0; i < fileList->GetCount(); ++i) fileList->Check(i, true);
      },
      kIdAll);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        for (unsigned i = 0; i < fileList->GetCount(); ++i) fileList->Check(i, false);
      },
      kIdNone);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        for (unsigned i = 0; i < fileList->GetCount(); ++i)
          fileList->Check(i, !fileList->IsChecked(i));
      },
      kIdInverse);
  Bind(wxEVT_COMBOBOX, &pvRescaleTaskDialog::OnSizeChoice, this, kIdSize);
  // Runs for typing and for SetValue alike; from then on neither a new source nor a new size
  // replaces the destination.
  Bind(
      wxEVT_TEXT, [this](wxCommandEvent&) { destinationEdited = true; }, kIdDestinationField);
  // OnOk does not skip the event, so the dialog's own handling of OK does not run and a failed
  // check leaves the dialog open.
  Bind(wxEVT_BUTTON, &pvRescaleTaskDialog::OnOk, this, wxID_OK);
}

wxString pvRescaleTaskDialog::Caption() const { return StripMenuLabel(_("&New Task")); }

// Refills `files` and the rows together. Sorting comes before the names are taken, so that row i
// shows the name of files[i], which BuildTask depends on. An empty or missing folder gives an
// empty list, and the checks are left to the caller.
void pvRescaleTaskDialog::ListFiles(const wxString& folder) {
  wxBusyCursor busy;
  files.clear();
  if (!folder.empty() && wxFileName::DirExists(folder)) ListImageFiles(folder, files);
  files.Sort();
  wxArrayString names;
  for (const wxString& file : files) names.push_back(wxFileName(file).GetFullName());
  fileList->Set(names);
}

void pvRescaleTaskDialog::SetSource(const wxString& folder) {
  sourceField->SetValue(folder);
  ListFiles(folder);
  for (unsigned i = 0; i < fileList->GetCount(); ++i) fileList->Check(i, true);
  // A destination the user typed or chose stays; the proposed one follows
  // the source.
  if (!destinationEdited)
    destinationField->ChangeValue(pvDefaultRescaleDestination(folder, sizeBox->GetValue()));
}

void pvRescaleTaskDialog::OnChooseSource(wxCommandEvent&) {
  const wxString folder =
      wxDirSelector(_("Source"), sourceField->GetValue(), 0, wxDefaultPosition, this);
  // A cancelled selector returns an empty text and changes nothing.
  if (!folder.empty()) SetSource(folder);
}

void pvRescaleTaskDialog::OnChooseDestination(wxCommandEvent&) {
  wxString start = destinationField->GetValue();
  // A proposed folder often does not exist yet; the selector then opens at its parent, "/p" for
  // "/p/Photos 640 x 480".
  if (!wxFileName::DirExists(start)) start = wxFileName(start).GetPath();
  const wxString folder = wxDirSelector(_("Destination"), start, 0, wxDefaultPosition, this);
  // The copies go to a folder named after the size inside the chosen one: "/q" gives "/q/640 x
  // 480". SetValue is meant here, since its text event marks the destination as the user's.
  if (!folder.empty()) destinationField->SetValue(Joined(folder, sizeBox->GetValue()));
}

// SetSelection sends no event, so the handler is called directly to do what a choice by hand
// would.
void pvRescaleTaskDialog::ChooseSize(int index) {
  sizeBox->SetSelection(index);
  wxCommandEvent event(wxEVT_COMBOBOX, kIdSize);
  event.SetInt(index);
  OnSizeChoice(event);
}

// Handles a listed size and the "Custom..." entry alike. A custom size first becomes an entry of
// its own, then both paths record the selection and renew the proposed destination.
void pvRescaleTaskDialog::OnSizeChoice(wxCommandEvent&) {
  const int chosen = sizeBox->GetSelection();
  const int custom = int(sizeBox->GetCount()) - 1;
  if (chosen == custom) {
    pvPositionDialog dialog(this, _("Size"), 4000, 3000, 640, 480);
    if (dialog.ShowModal() != wxID_OK) {
      // Goes back to the last real size; otherwise "Custom..." would stay in the box, and Validate
      // cannot read it as a size.
      sizeBox->SetSelection(lastSizeIndex);
      return;
    }
    const wxPoint size = dialog.GetChosenPosition();
    // Sizes are kept in landscape order, since pvRescaleTarget turns them for portrait pictures:
    // 480 by 640 becomes "640 x 480".
    const int longer = std::max(size.x, size.y), shorter = std::min(size.x, size.y);
    if (shorter <= 0) {
      sizeBox->SetSelection(lastSizeIndex);
      return;
    }
    const wxString text = pvFormatRescaleSize(longer, shorter);
    // Inserted at the place of "Custom...", which moves down and stays last. With 14 entries the
    // new size gets index 13 and "Custom..." index 14.
    sizeBox->Insert(text, unsigned(custom));
    sizeBox->SetSelection(custom);
  }
  // Looks the text up instead of taking the index, so a custom size equal to a listed one is
  // remembered as the first entry with that text.
  lastSizeIndex = sizeBox->FindString(sizeBox->GetValue(), true);
  if (lastSizeIndex == wxNOT_FOUND) lastSizeIndex = sizeBox->GetSelection();
  if (!destinationEdited)
    destinationField->ChangeValue(
        pvDefaultRescaleDestination(sourceField->GetValue(), sizeBox->GetValue()));
}

// Stops at the first problem, tells the user and puts the focus on the field at fault where there
// is one. True means that BuildTask can read every field.
bool pvRescaleTaskDialog::Validate() {
  const wxString caption = Caption();
  wxArrayInt checked;
  fileList->GetCheckedItems(checked);
  if (checked.empty()) {
    wxMessageBox(_("Please select a picture."), caption, wxOK | wxCENTRE, this);
    return false;
  }
  int width = 0, height = 0;
  // The numbers are dropped here; only whether they can be read matters, and BuildTask reads them
  // again.
  if (!pvParseRescaleSize(sizeBox->GetValue(), &width, &height)) {
    wxMessageBox(wxString::Format(_("The size \"%s\" is not a width and a height such as 640 x "
                                    "480."),
                                  sizeBox->GetValue()),
                 caption, wxOK | wxCENTRE | wxICON_ERROR, this);
    sizeBox->SetFocus();
    return false;
  }
  if (!pvIsWritableExtension(formatBox->GetValue().Upper())) {
    wxMessageBox(wxString::Format(_("Pictures cannot be written in the format \"%s\"."),
                                  formatBox->GetValue()),
                 caption, wxOK | wxCENTRE | wxICON_ERROR, this);
    formatBox->SetFocus();
    return false;
  }
  if (pvFindRescaleFilter(filterBox->GetValue()) < 0) {
    wxMessageBox(wxString::Format(_("\"%s\" is not one of the filters."), filterBox->GetValue()),
                 caption, wxOK | wxCENTRE | wxICON_ERROR, this);
    filterBox->SetFocus();
    return false;
  }
  const wxString destination = destinationField->GetValue();
  if (destination.empty() || !IsAbsolute(destination)) {
    wxMessageBox(_("Destination is invalid!\n") + destination, caption,
                 wxOK | wxCENTRE | wxICON_ERROR, this);
    destinationField->SetFocus();
    return false;
  }
  // Both are normalised before they are compared, so that "/p/Photos/" and "/p/./Photos" count as
  // the same folder.
  const wxString from = pvNormaliseFolder(sourceField->GetValue());
  const wxString to = pvNormaliseFolder(destination);
  if (wxFileName::DirName(from).SameAs(wxFileName::DirName(to)) || to == from + "\\") {
    return wxMessageBox(_("Destination is source!\n") + _("Do you want to continue?"), _("Confirm"),
                        wxYES_NO | wxICON_EXCLAMATION, this) == wxYES;
  }
  return true;
}

void pvRescaleTaskDialog::OnOk(wxCommandEvent&) {
  if (Validate()) EndModal(wxID_OK);
}

// Call only after Validate has accepted the fields: the results of parsing are not tested here,
// and an unknown filter would be stored as -1. The caller owns the new task.
pvRescaleTask* pvRescaleTaskDialog::BuildTask() const {
  auto* task = new pvRescaleTask;
  task->sourceText = sourceField->GetValue();
  for (unsigned i = 0; i < fileList->GetCount(); ++i)
    if (fileList->IsChecked(i)) task->items.push_back(files[i]);
  // Normalised because pvIsInFolder compares plain text and the task promises an absolute folder
  // without a trailing separator.
  task->destinationText = pvNormaliseFolder(destinationField->GetValue());
  task->openTarget = task->destinationText;
  // A destination inside the source holds copies, not pictures to rescale.
  pvDropPicturesInDestination(task->items, task->destinationText);
  // Writes straight into the task; text that cannot be read would leave its default of 640 x 480.
  pvParseRescaleSize(sizeBox->GetValue(), &task->width, &task->height);
  task->keepProportions = proportionsButton->GetValue();
  task->format = formatBox->GetValue().Upper();
  task->filter = pvFindRescaleFilter(filterBox->GetValue());
  task->whenExists = whenExistsBox->GetSelection();
  return task;
}
