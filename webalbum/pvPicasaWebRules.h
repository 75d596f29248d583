#ifndef PV_WEBALBUM_PVPICASAWEBRULES_H
#define PV_WEBALBUM_PVPICASAWEBRULES_H

// The web album manager's rules that need no window: what a task is made
// of, the type word of an upload, which folder texts a download accepts, and
// the editor's entries remembered for the run.

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <map>
#include <vector>

class pvPicasaWebTask;

/// The task editor's last entries, kept by the manager for the run and never
/// written anywhere. Keys are the fields' English labels (see below).
using pvPicasaWebValues = std::map<wxString, wxString>;
extern const char kPvValueLocal[];     ///< the local folder
extern const char kPvValueRemote[];    ///< the chosen album's title
extern const char kPvValueAccount[];   ///< the account name
extern const char kPvValuePassword[];  ///< the password
extern const char kPvValueOwner[];     ///< the owner whose albums are listed
extern const char kPvValueLogin[];     ///< the token of the last login

/// The word of an upload's "image/..." type: "jpeg" for .jpg and .jpeg in
/// any case, otherwise the extension in lower case.
wxString pvPicasaWebTypeWord(const wxString& path);

/// Whether a download may go to the folder text: not empty and absolute (a
/// slash, a backslash, or a drive letter and a colon first).
bool pvIsAbsoluteFolderText(const wxString& folder);

/// The upper-case extensions a chosen folder is listed with.
wxArrayString pvPicasaWebUploadExtensions();

/// "owner: album", the remote side of a task.
wxString pvOwnerAlbumText(const wxString& owner, const wxString& albumTitle);

/// What the editor hands over when it closes with OK.
struct pvPicasaWebTaskRequest {
  int action = 0;  ///< pvPicasaWebTask::Action
  bool anonymous = false;
  wxString account;
  wxString token;
  wxString owner;
  wxString folder;
  const wxXmlNode* album = nullptr;      ///< the chosen album; copied
  wxArrayString localFiles;              ///< checked files' full paths (upload)
  std::vector<const wxXmlNode*> photos;  ///< checked photos (download, delete); copied
};

/// A new task (the caller owns it) with copies of the album and photos, its
/// items and the texts of its row. Main thread: "Anonymous" is translated.
pvPicasaWebTask* pvBuildPicasaWebTask(const pvPicasaWebTaskRequest& request);

/// Whether a failed download failed for want of space in `folder`: the
/// client's text names the system's "no space" or "quota" error, or the
/// folder's volume has no space left. Any thread.
bool pvIsNoSpaceFailure(const wxString& errorText, const wxString& folder);

#endif
