#ifndef PV_WEBALBUM_PVPICASAWEBTASKDIALOG_H
#define PV_WEBALBUM_PVPICASAWEBTASKDIALOG_H

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvPicasaWebRules.h"

class pvPicasaWebTask;

/// The editor of one web album task: the action, the local folder and its
/// pictures, and the remote side, where the user logs in (or goes on
/// anonymously), lists an owner's albums and an album's photos, and
/// creates, edits and deletes albums. Those requests run here, on the GUI
/// thread under a busy cursor; a failed one says so in a message box.
/// Modal; GUI thread only.
class pvPicasaWebTaskDialog : public wxDialog {
 public:
  enum {
    kIdLocalAll = 6106,
    kIdLocalNone = 6107,
    kIdLocalInverse = 6108,
    kIdPhotoAll = 6109,
    kIdPhotoNone = 6110,
    kIdPhotoInverse = 6111,
    kIdAction = 6112,
    kIdLogin = 6113,
    kIdAnonymous = 6114,
    kIdQuery = 6115,
    kIdAlbum = 6116,
  };

  /// Starts from the entries of `values` (the manager's, remembered for the
  /// run); with a remembered token it lists the owner's albums at once.
  pvPicasaWebTaskDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                        const pvPicasaWebValues& values, const wxIcon& icon = wxIcon());
  ~pvPicasaWebTaskDialog() override;

  /// The entries to remember: folder, album title, account, password, owner
  /// and token.
  void StoreValues(pvPicasaWebValues* values) const;
  /// A new task from the fields (after OK); the caller owns it.
  pvPicasaWebTask* BuildTask() const;

  // What the controls do, callable as if the user had used them.
  void SetAction(int action);
  void SetAnonymous(bool anonymous);
  void Login();
  void Query();
  /// Selects album `index` (-1: none) and lists its photos.
  void SelectAlbum(int index);
  void NewAlbum();
  void EditAlbum();
  void DeleteAlbum();
  /// Lists the pictures below `folder` as a chosen folder is listed.
  void ChooseFolder(const wxString& folder);
  /// OK as the user presses it: true when the dialog may close; says why
  /// not otherwise.
  bool Validate() override;

  wxRadioBox* GetActionBox() const { return actionBox; }
  wxTextCtrl* GetFolderField() const { return folderField; }
  wxCheckListBox* GetLocalList() const { return localList; }
  wxTextCtrl* GetAccountField() const { return accountField; }
  wxTextCtrl* GetPasswordField() const { return passwordField; }
  wxCheckBox* GetAnonymousBox() const { return anonymousBox; }
  wxTextCtrl* GetOwnerField() const { return ownerField; }
  wxComboBox* GetAlbumChoice() const { return albumChoice; }
  wxCheckListBox* GetPhotoList() const { return photoList; }
  const wxArrayString& GetLocalFiles() const { return localFiles; }
  const pvXmlNodeArray& GetAlbums() const { return albums; }
  wxWindow* GetControl(int id) const { return FindWindow(id); }
  bool HasToken() const { return !token.empty(); }

 private:
  void BuildLayout();
  void ListLocalFiles(const wxString& folder, const wxArrayString* extensions);
  void ApplyActionRules();
  void EnableAlbumButtons(bool enable);
  void AlbumSelected();
  void Fail(const wxString& message);
  wxString Caption() const;
  wxString SelectedAlbumTitle() const;
  const wxXmlNode* SelectedAlbum() const;
  void OnChooseFolder(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);

  wxRadioBox* actionBox = nullptr;
  wxTextCtrl* folderField = nullptr;
  wxCheckListBox* localList = nullptr;
  wxTextCtrl* accountField = nullptr;
  wxTextCtrl* passwordField = nullptr;
  wxButton* loginButton = nullptr;
  wxCheckBox* anonymousBox = nullptr;
  wxTextCtrl* ownerField = nullptr;
  wxButton* queryButton = nullptr;
  wxComboBox* albumChoice = nullptr;
  wxCheckListBox* photoList = nullptr;

  /// Parallel to the local list.
  wxArrayString localFiles;
  /// Kept in memory only; empty for anonymous use.
  wxString token;
  /// Parallel to the album choice; owned.
  pvXmlNodeArray albums;
  /// Parallel to the photo list; owned.
  pvXmlNodeArray photos;
  int action = 0;
};

#endif
