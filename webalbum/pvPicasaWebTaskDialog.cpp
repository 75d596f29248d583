/*
 * Lets the user put together one upload, download or deletion, talking to the web album client on
 * the way. Login fetches the token, Query uses it to list the owner's albums, and AlbumSelected
 * loads the photos of the chosen album; each step discards what the later ones showed before. The
 * three lists on screen run parallel to localFiles, albums and photos, so each change must touch
 * both sides. The client is called directly from the event handlers, under a busy cursor. After
 * the modal loop the caller uses StoreValues and BuildTask, which read the live controls and must
 * run before the dialog is destroyed.
 */
#include "webalbum/pvPicasaWebTaskDialog.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "engine/pvImageEngine.h"
#include "frame/pvMenuLabel.h"
#include "webalbum/pvPicasaWebAlbumDialog.h"
#include "webalbum/pvPicasaWebTask.h"

namespace {

// An absent key gives an empty text, which is how a first run without remembered entries starts.
wxString Value(const pvPicasaWebValues& values, const char* key) {
  const auto found = values.find(key);
  return found == values.end() ? wxString() : found->second;
}

// The client's own account of a failed transfer, shown before the editor
// says what could not be done.
void ShowTransferError(const wxString& message) {
  // The reporter is a plain function that knows no dialog, so the box gets no parent, unlike the
  // one in Fail.
  wxMessageBox(message, _("Message"), wxOK | wxCENTRE);
}

// The value of how is 0 to check all, 1 to clear all and anything else to invert; the button loop
// in BuildLayout computes it from the button's id.
void CheckAll(wxCheckListBox* list, int how) {
  for (unsigned i = 0; i < list->GetCount(); ++i)
    list->Check(i, how == 0 ? true : how == 1 ? false : !list->IsChecked(i));
}

// "&All", "&None" and "&Inverse" below a check list, in a row of their own.
wxSizer* CheckButtons(wxWindow* box, int all, int none, int inverse) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(box, all, _("&All")), 0, wxALL, 5);
  row->Add(new wxButton(box, none, _("&None")), 0, wxALL, 5);
  row->Add(new wxButton(box, inverse, _("&Inverse")), 0, wxALL, 5);
  return row;
}

}  // namespace

pvPicasaWebTaskDialog::pvPicasaWebTaskDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const pvPicasaWebValues& values, const wxIcon& icon)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  // Installed once and for good: workers of earlier tasks may be reading
  // the reporter (to learn that they must stay silent) while this runs.
  static bool reporterInstalled = false;
  if (!reporterInstalled) PicasaWebSetErrorReporter(ShowTransferError);
  reporterInstalled = true;
  if (icon.IsOk()) SetIcon(icon);
  // Creates the controls, so it has to come before the lines below that fill them.
  BuildLayout();

  const wxString folder = Value(values, kPvValueLocal);
  // Without an extension list the choice of files is left to ListImageFiles; ChooseFolder passes
  // the upload extensions instead.
  ListLocalFiles(folder, nullptr);
  folderField->ChangeValue(folder);
  accountField->ChangeValue(Value(values, kPvValueAccount));
  passwordField->ChangeValue(Value(values, kPvValuePassword));
  ownerField->ChangeValue(Value(values, kPvValueOwner));
  // Owner and token must both be in place before Query, which reads them to list the albums.
  token = Value(values, kPvValueLogin);
  // OK stays off until AlbumSelected finds an album; without a remembered token that takes a login
  // or anonymous use first.
  FindWindow(wxID_OK)->Enable(false);
  if (!token.empty()) {
    Query();
    const wxString remembered = Value(values, kPvValueRemote);
    // Query has already chosen album 0 and loaded its photos. The remembered title is matched
    // without regard to case, and the first match wins: at index 2 it is selected and its photos
    // replace those shown, at index 0 nothing is fetched a second time.
    for (unsigned i = 0; i < albumChoice->GetCount(); ++i) {
      if (!albumChoice->GetString(i).IsSameAs(remembered, false)) continue;
      if (int(i) != albumChoice->GetSelection()) SelectAlbum(int(i));
      break;
    }
  } else {
    queryButton->Enable(false);
    albumChoice->Enable(false);
    EnableAlbumButtons(false);
  }
  CheckAll(localList, 0);
  // Comes last because, for an upload, it reads whether albumChoice was left enabled above.
  ApplyActionRules();
}

// Both arrays own their nodes. A task built from them is unaffected, since it holds copies.
pvPicasaWebTaskDialog::~pvPicasaWebTaskDialog() {
  PicasaWebClearEntries(albums);
  PicasaWebClearEntries(photos);
}

void pvPicasaWebTaskDialog::BuildLayout() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The order must follow pvPicasaWebTask::Action, because the radio box's index is passed on to
  // SetAction as the action.
  const wxString actions[] = {_("Upload"), _("Download"), _("Delete")};
  actionBox = new wxRadioBox(this, kIdAction, _("Action"), wxDefaultPosition, wxDefaultSize, 3,
                             actions, 3, wxRA_SPECIFY_COLS);
  top->Add(actionBox, 0, wxEXPAND | wxALL, 10);

  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxStaticBoxSizer(wxVERTICAL, this, _("Local"));
  wxWindow* leftBox = left->GetStaticBox();
  auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
  folderField = new wxTextCtrl(leftBox, wxID_ANY, wxString(), wxDefaultPosition, wxSize(180, -1),
                               wxTE_READONLY);
  folderRow->Add(folderField, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  folderRow->Add(new wxBitmapButton(leftBox, wxID_OPEN,
                                    wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_OTHER)));
  left->Add(folderRow, 0, wxEXPAND | wxALL, 5);
  localList = new wxCheckListBox(leftBox, wxID_ANY, wxDefaultPosition, wxSize(200, 240));
  left->Add(localList, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  left->Add(CheckButtons(leftBox, kIdLocalAll, kIdLocalNone, kIdLocalInverse), 0,
            wxALIGN_CENTER_HORIZONTAL);
  columns->Add(left, 1, wxEXPAND | wxALL, 5);

  auto* right = new wxStaticBoxSizer(wxVERTICAL, this, _("Remote"));
  wxWindow* rightBox = right->GetStaticBox();
  auto* login = new wxFlexGridSizer(3, 5, 5);
  login->AddGrowableCol(1, 1);
  const auto label = [&](wxSizer* sizer, const wxString& text) {
    sizer->Add(new wxStaticText(rightBox, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };
  label(login, _("Account"));
  accountField = new wxTextCtrl(rightBox, wxID_ANY);
  login->Add(accountField, 1, wxEXPAND);
  // Fills the third cell of the account row; without it the password label would move up beside
  // the account field.
  login->AddSpacer(0);
  label(login, _("Password"));
  // The field shares its id with the Login button. Enter and a click arrive as different event
  // types, each bound below, and both lead to Login. The owner field and the Query button are
  // paired in the same way.
  passwordField = new wxTextCtrl(rightBox, kIdLogin, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_PASSWORD | wxTE_PROCESS_ENTER);
  login->Add(passwordField, 1, wxEXPAND);
  loginButton = new wxButton(rightBox, kIdLogin, _("Login"));
  login->Add(loginButton);
  right->Add(login, 0, wxEXPAND | wxALL, 5);
  anonymousBox = new wxCheckBox(rightBox, kIdAnonymous, _("Anonymous"));
  right->Add(anonymousBox, 0, wxALL, 5);
  right->Add(new wxStaticLine(rightBox), 0, wxEXPAND | wxALL, 5);

  auto* ownerRow = new wxBoxSizer(wxHORIZONTAL);
  label(ownerRow, _("Owner"));
  ownerField = new wxTextCtrl(rightBox, kIdQuery, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_PROCESS_ENTER);
  ownerRow->Add(ownerField, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  queryButton = new wxButton(rightBox, kIdQuery, _("Query"));
  ownerRow->Add(queryButton);
  right->Add(ownerRow, 0, wxEXPAND | wxALL, 5);
  right->Add(new wxStaticLine(rightBox), 0, wxEXPAND | wxALL, 5);

  auto* albumRow = new wxBoxSizer(wxHORIZONTAL);
  label(albumRow, _("Album"));
  albumChoice = new wxComboBox(rightBox, kIdAlbum, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               nullptr, wxCB_READONLY);
  albumRow->Add(albumChoice, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  albumRow->Add(new wxButton(rightBox, wxID_NEW, _("New")), 0, wxRIGHT, 5);
  albumRow->Add(new wxButton(rightBox, wxID_EDIT, _("&Edit")), 0, wxRIGHT, 5);
  albumRow->Add(new wxButton(rightBox, wxID_DELETE, _("Delete")));
  right->Add(albumRow, 0, wxEXPAND | wxALL, 5);
  photoList = new wxCheckListBox(rightBox, wxID_ANY, wxDefaultPosition, wxSize(360, 160));
  right->Add(photoList, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  right->Add(CheckButtons(rightBox, kIdPhotoAll, kIdPhotoNone, kIdPhotoInverse), 0,
             wxALIGN_CENTER_HORIZONTAL);
  columns->Add(right, 2, wxEXPAND | wxALL, 5);
  top->Add(columns, 1, wxEXPAND);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizerAndFit(top);
  // Keeps the fitted width but sets the height to 450, leaving the two lists to absorb the
  // difference.
  SetSize(GetSize().GetWidth(), 450);

  Bind(wxEVT_BUTTON, &pvPicasaWebTaskDialog::OnChooseFolder, this, wxID_OPEN);
  // Relies on the six ids being consecutive, in the order all, none, inverse, first for the local
  // list and then for the photos. The photo list's "None" is at offset 4, and 4 % 3 = 1 makes
  // CheckAll clear the list.
  for (int id = kIdLocalAll; id <= kIdPhotoInverse; ++id) {
    wxCheckListBox* list = id <= kIdLocalInverse ? localList : photoList;
    const int how = (id - kIdLocalAll) % 3;
    Bind(
        wxEVT_BUTTON, [list, how](wxCommandEvent&) { CheckAll(list, how); }, id);
  }
  Bind(
      wxEVT_RADIOBOX, [this](wxCommandEvent& event) { SetAction(event.GetInt()); }, kIdAction);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Login(); }, kIdLogin);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Login(); }, kIdLogin);
  Bind(
      wxEVT_CHECKBOX, [this](wxCommandEvent& event) { SetAnonymous(event.IsChecked()); },
      kIdAnonymous);
  Bind(
      wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Query(); }, kIdQuery);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Query(); }, kIdQuery);
  Bind(
      wxEVT_COMBOBOX, [this](wxCommandEvent&) { AlbumSelected(); }, kIdAlbum);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { NewAlbum(); }, wxID_NEW);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { EditAlbum(); }, wxID_EDIT);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteAlbum(); }, wxID_DELETE);
  // Takes the place of the stock OK handling, so the dialog closes only if Validate agrees.
  Bind(wxEVT_BUTTON, &pvPicasaWebTaskDialog::OnOk, this, wxID_OK);
}

wxString pvPicasaWebTaskDialog::Caption() const { return StripMenuLabel(_("&New Task")); }

void pvPicasaWebTaskDialog::Fail(const wxString& message) {
  wxMessageBox(message, _("Message"), wxOK | wxCENTRE, this);
}

void pvPicasaWebTaskDialog::ListLocalFiles(const wxString& folder,
                                           const wxArrayString* extensions) {
  wxBusyCursor busy;
  // Emptied first, so an empty or vanished folder ends in an empty list instead of the previous
  // one.
  localFiles.clear();
  if (!folder.empty() && wxFileName::DirExists(folder))
    ListImageFiles(folder, localFiles, extensions);
  // Must be sorted before the names are taken: row i of localList has to stay localFiles[i], as
  // BuildTask turns checked rows back into full paths by index.
  localFiles.Sort();
  wxArrayString names;
  for (const wxString& file : localFiles) names.push_back(wxFileName(file).GetFullName());
  localList->Set(names);
}

void pvPicasaWebTaskDialog::ChooseFolder(const wxString& folder) {
  folderField->ChangeValue(folder);
  const wxArrayString extensions = pvPicasaWebUploadExtensions();
  ListLocalFiles(folder, &extensions);
}

void pvPicasaWebTaskDialog::OnChooseFolder(wxCommandEvent&) {
  const wxString folder =
      wxDirSelector(_("Local"), folderField->GetValue(), 0, wxDefaultPosition, this);
  // An empty result means the user cancelled, and the current folder and list are kept.
  if (!folder.empty()) ChooseFolder(folder);
}

void pvPicasaWebTaskDialog::EnableAlbumButtons(bool enable) {
  // The casts give the list a single element type, and FindWindow an integer id.
  for (int id : {int(wxID_NEW), int(wxID_EDIT), int(wxID_DELETE)}) FindWindow(id)->Enable(enable);
}

// An upload uses the local files and the album buttons, a download the folder, anonymous access,
// the owner and the photos, and a deletion the photos and the album buttons. It only enables and
// disables; entries and check marks stay as they are when the action changes.
void pvPicasaWebTaskDialog::ApplyActionRules() {
  const bool upload = action == pvPicasaWebTask::kUpload;
  const bool download = action == pvPicasaWebTask::kDownload;
  folderField->Enable(upload || download);
  FindWindow(wxID_OPEN)->Enable(upload || download);
  localList->Enable(upload);
  for (int id : {int(kIdLocalAll), int(kIdLocalNone), int(kIdLocalInverse)})
    FindWindow(id)->Enable(upload);
  anonymousBox->Enable(download);
  ownerField->Enable(download);
  // For an upload the buttons follow albumChoice, which is off until the first successful Query if
  // the editor opened without a token.
  EnableAlbumButtons(upload ? albumChoice->IsEnabled() : !download);
  photoList->Enable(!upload);
  for (int id : {int(kIdPhotoAll), int(kIdPhotoNone), int(kIdPhotoInverse)})
    FindWindow(id)->Enable(!upload);
}

void pvPicasaWebTaskDialog::SetAction(int chosen) {
  action = chosen;
  // A click has already moved the radio box; the call is for callers that set the action from
  // code.
  if (actionBox->GetSelection() != chosen) actionBox->SetSelection(chosen);
  ApplyActionRules();
}

void pvPicasaWebTaskDialog::SetAnonymous(bool anonymous) {
  anonymousBox->SetValue(anonymous);
  accountField->Enable(!anonymous);
  passwordField->Enable(!anonymous);
  loginButton->Enable(!anonymous);
  // Clearing the box again does not bring the token back, so Query then stays disabled until a new
  // login.
  if (anonymous) token.clear();
  // Public albums need no login: anonymous use may list them.
  queryButton->Enable(anonymous || !token.empty());
}

void pvPicasaWebTaskDialog::Login() {
  {
    wxBusyCursor busy;
    // Overwrites the previous token at once, so a failed attempt leaves the editor without one.
    token = PicasaWebLogin(accountField->GetValue(), passwordField->GetValue());
  }
  if (token.empty()) {
    Fail(_("Failed to login!"));
    return;
  }
  queryButton->Enable(true);
  ownerField->ChangeValue(accountField->GetValue());
  // For an upload or a deletion the owner field is disabled and the account's own albums are the
  // ones wanted, so they are listed at once. A download waits, because the user may first enter
  // another owner.
  if (!ownerField->IsEnabled()) Query();
}

void pvPicasaWebTaskDialog::Query() {
  // The choice and the array are emptied together, so no index can point to an old album while the
  // new list is fetched.
  albumChoice->Clear();
  PicasaWebClearEntries(albums);
  bool listed;
  {
    wxBusyCursor busy;
    listed = PicasaWebGetAlbums(ownerField->GetValue(), albums, token);
  }
  if (!listed) {
    // The photos shown belonged to an album no longer listed.
    AlbumSelected();
    Fail(_("Failed to get albums!"));
    return;
  }
  albumChoice->Enable(true);
  // A download does not change albums, so their buttons stay off even after a successful query.
  if (action != pvPicasaWebTask::kDownload) EnableAlbumButtons(true);
  // Appended in array order, which lets SelectedAlbum use the choice's index on albums directly.
  for (const wxXmlNode* album : albums) albumChoice->Append(XmlGetChildValue(album, "title"));
  // With no albums nothing is selected, and AlbumSelected then clears the photos and disables OK.
  if (!albums.empty()) albumChoice->SetSelection(0);
  AlbumSelected();
}

// Setting the selection from code sends no combo box event, so the follow-up is called by hand.
void pvPicasaWebTaskDialog::SelectAlbum(int index) {
  albumChoice->SetSelection(index);
  AlbumSelected();
}

const wxXmlNode* pvPicasaWebTaskDialog::SelectedAlbum() const {
  const int chosen = albumChoice->GetSelection();
  // The sign is tested before the cast, as -1 would turn into a huge index. Null means that no
  // album is chosen.
  return chosen >= 0 && size_t(chosen) < albums.size() ? albums[size_t(chosen)] : nullptr;
}

wxString pvPicasaWebTaskDialog::SelectedAlbumTitle() const {
  return SelectedAlbum() ? albumChoice->GetString(unsigned(albumChoice->GetSelection()))
                         : wxString();
}

// Brings OK and the photo list into line with the current selection, and must run after every
// change to it. OK depends on the album alone, so it stays enabled when the photos cannot be
// fetched.
void pvPicasaWebTaskDialog::AlbumSelected() {
  const wxXmlNode* album = SelectedAlbum();
  FindWindow(wxID_OK)->Enable(album != nullptr);
  photoList->Clear();
  // The nodes are freed together with their rows, so pointers taken from photos are invalid after
  // this call.
  PicasaWebClearEntries(photos);
  if (!album) return;
  bool listed;
  {
    wxBusyCursor busy;
    listed = PicasaWebGetPhotos(album, photos, token);
  }
  if (!listed) {
    Fail(_("Failed to get photos!"));
    return;
  }
  for (const wxXmlNode* photo : photos) photoList->Append(XmlGetChildValue(photo, "title"));
}

void pvPicasaWebTaskDialog::NewAlbum() {
  pvPicasaWebAlbumDialog::Values values;
  // Preselects an access, since the album dialog does not close without one.
  values["gphoto:access"] = "public";
  pvPicasaWebAlbumDialog editor(this, wxID_ANY, wxString::Format("%s %s", _("New"), _("Album")),
                                values, GetIcon());
  if (editor.ShowModal() != wxID_OK) return;
  values = editor.GetValues();
  wxXmlNode* created;
  {
    wxBusyCursor busy;
    created =
        PicasaWebCreateAlbum(accountField->GetValue(), token, values["title"], values["summary"],
                             values["gphoto:location"], values["gphoto:access"]);
  }
  if (!created) {
    Fail(_("Failed to create albums!"));
    return;
  }
  // The array takes over the new node. Array and choice both get it at index 0, which keeps them
  // parallel, and selecting 0 makes it the target of the task.
  albums.Insert(created, 0);
  albumChoice->Insert(XmlGetChildValue(created, "title"), 0);
  SelectAlbum(0);
}

void pvPicasaWebTaskDialog::EditAlbum() {
  const int chosen = albumChoice->GetSelection();
  if (chosen < 0 || size_t(chosen) >= albums.size()) return;
  wxXmlNode* album = albums[size_t(chosen)];
  pvPicasaWebAlbumDialog::Values values;
  for (const char* key : {"title", "summary", "gphoto:location", "gphoto:access"})
    values[key] = XmlGetChildValue(album, key);
  pvPicasaWebAlbumDialog editor(this, wxID_ANY,
                                wxString::Format("%s %s", StripMenuLabel(_("&Edit")), _("Album")),
                                values, GetIcon());
  if (editor.ShowModal() != wxID_OK) return;
  values = editor.GetValues();
  for (const char* key : {"title", "summary", "gphoto:location", "gphoto:access"})
    XmlSetChildText(album, key, values[key]);
  wxXmlNode* changed;
  {
    wxBusyCursor busy;
    changed = PicasaWebModifyAlbum(token, album);
  }
  if (!changed) {
    Fail(_("Failed to modify albums!"));
    return;
  }
  // The old node is freed only now that the client has returned a replacement, which takes over
  // the same index in the array and in the choice.
  delete album;
  albums[size_t(chosen)] = changed;
  albumChoice->SetString(unsigned(chosen), XmlGetChildValue(changed, "title"));
  // The edited album stays the chosen one: a task made next goes to the
  // album the user just looked at.
  SelectAlbum(chosen);
}

void pvPicasaWebTaskDialog::DeleteAlbum() {
  const int chosen = albumChoice->GetSelection();
  if (chosen < 0 || size_t(chosen) >= albums.size()) return;
  const wxString caption = wxString::Format("%s %s", _("Delete"), _("Album"));
  if (wxMessageBox(_("The album will be deleted!\n") + _("Do you want to continue?"), caption,
                   wxYES_NO | wxICON_WARNING, this) != wxYES)
    return;
  bool deleted;
  {
    wxBusyCursor busy;
    deleted = PicasaWebDeleteEntry(token, albums[size_t(chosen)]);
  }
  if (!deleted) {
    Fail(_("Failed to delete albums!"));
    return;
  }
  // Node, array slot and row go together and only after the client confirmed the deletion; a
  // failure above leaves all three in place.
  delete albums[size_t(chosen)];
  albums.RemoveAt(size_t(chosen));
  albumChoice->Delete(unsigned(chosen));
  // An index of -1 clears the selection, which makes AlbumSelected empty the photo list and
  // disable OK.
  SelectAlbum(albums.empty() ? -1 : 0);
}

// Each action has its own demand: an upload needs at least one checked file, a download an
// absolute folder. An album is required for all of them, and its absence is refused without a
// message.
bool pvPicasaWebTaskDialog::Validate() {
  if (action == pvPicasaWebTask::kUpload) {
    wxArrayInt checked;
    localList->GetCheckedItems(checked);
    if (checked.empty()) {
      wxMessageBox(_("Please select a picture."), Caption(), wxOK | wxCENTRE, this);
      return false;
    }
  } else if (action == pvPicasaWebTask::kDownload) {
    const wxString folder = folderField->GetValue();
    // Tests the form of the text only, so "photos" is refused and "/home/photos" passes whether or
    // not it exists.
    if (!pvIsAbsoluteFolderText(folder)) {
      wxMessageBox(_("Destination is invalid!\n") + folder, Caption(),
                   wxOK | wxCENTRE | wxICON_ERROR, this);
      folderField->SetFocus();
      return false;
    }
  }
  return SelectedAlbum() != nullptr;
}

void pvPicasaWebTaskDialog::OnOk(wxCommandEvent&) {
  if (Validate()) EndModal(wxID_OK);
}

// Overwrites all six entries, also after Cancel, as the manager calls it for either result.
// Without a chosen album the remembered title becomes empty.
void pvPicasaWebTaskDialog::StoreValues(pvPicasaWebValues* values) const {
  (*values)[kPvValueLocal] = folderField->GetValue();
  (*values)[kPvValueRemote] = SelectedAlbumTitle();
  (*values)[kPvValueAccount] = accountField->GetValue();
  (*values)[kPvValuePassword] = passwordField->GetValue();
  (*values)[kPvValueOwner] = ownerField->GetValue();
  (*values)[kPvValueLogin] = token;
}

// The request only borrows the album and photo pointers; pvBuildPicasaWebTask copies the nodes, so
// the new task outlives this dialog. Checked rows of both lists are collected whatever the action,
// and the builder takes those that fit it.
pvPicasaWebTask* pvPicasaWebTaskDialog::BuildTask() const {
  pvPicasaWebTaskRequest request;
  request.action = action;
  request.anonymous = anonymousBox->GetValue();
  request.account = accountField->GetValue();
  request.token = token;
  request.owner = ownerField->GetValue();
  request.folder = folderField->GetValue();
  request.album = SelectedAlbum();
  for (unsigned i = 0; i < localList->GetCount(); ++i)
    if (localList->IsChecked(i)) request.localFiles.push_back(localFiles[i]);
  for (unsigned i = 0; i < photoList->GetCount(); ++i)
    if (photoList->IsChecked(i) && i < photos.size()) request.photos.push_back(photos[i]);
  return pvBuildPicasaWebTask(request);
}
