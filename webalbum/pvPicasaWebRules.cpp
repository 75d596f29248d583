/*
 * Turns the editor's request into a self-contained task and answers small questions about paths,
 * extensions and failed downloads. pvBuildPicasaWebTask does the main work: it copies the XML
 * nodes it is lent and chooses by action which side is the source and which the destination. The
 * functions share no changing state.
 */
#include "webalbum/pvPicasaWebRules.h"

#include <wx/filename.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstring>

#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvPicasaWebTask.h"

// The header's extern declarations give these const arrays external linkage; without them each
// would be local to this file.
const char kPvValueLocal[] = "Local";
const char kPvValueRemote[] = "Remote";
const char kPvValueAccount[] = "Account";
const char kPvValuePassword[] = "Password";
const char kPvValueOwner[] = "Owner";
const char kPvValueLogin[] = "Login";

// Only "JPG" needs a case of its own: "a.JPEG" becomes "jpeg" and "b.PNG" becomes "png" by
// lower-casing alone.
wxString pvPicasaWebTypeWord(const wxString& path) {
  const wxString extension = wxFileName(path).GetExt();
  if (extension.Upper() == "JPG") return "jpeg";
  return extension.Lower();
}

// Looks at the first two characters at most and not at the disk: "D:\x" passes, "pics" does not.
// The length test keeps the indexing in range.
bool pvIsAbsoluteFolderText(const wxString& folder) {
  return folder.StartsWith("/") || folder.StartsWith("\\") ||
         (folder.length() >= 2 && wxIsalpha(folder[0]) && folder[1] == ':');
}

wxArrayString pvPicasaWebUploadExtensions() {
  wxArrayString extensions;
  for (const char* extension : {"BMP", "GIF", "JPG", "JPEG", "PNG"})
    extensions.push_back(extension);
  return extensions;
}

wxString pvOwnerAlbumText(const wxString& owner, const wxString& albumTitle) {
  return wxString::Format("%s: %s", owner, albumTitle);
}

pvPicasaWebTask* pvBuildPicasaWebTask(const pvPicasaWebTaskRequest& request) {
  auto* task = new pvPicasaWebTask;
  task->action = request.action;
  task->login = request.anonymous ? _("Anonymous") : request.account;
  task->token = request.token;
  if (request.album) task->album.reset(new wxXmlNode(*request.album));
  const wxString remote = pvOwnerAlbumText(request.owner, XmlGetChildValue(request.album, "title"));
  const wxString page = PicasaWebGetAlternateLink(request.album);
  switch (request.action) {
    case pvPicasaWebTask::kUpload:
      task->items = request.localFiles;
      task->sourceText = request.folder;
      task->destinationText = remote;
      task->openTarget = page;
      break;
    case pvPicasaWebTask::kDownload:
    case pvPicasaWebTask::kDelete:
      // Title and copy are appended together, so items[i] names photos[i].
      for (const wxXmlNode* photo : request.photos) {
        task->items.push_back(XmlGetChildValue(photo, "title"));
        task->photos.push_back(new wxXmlNode(*photo));
      }
      task->sourceText = remote;
      if (request.action == pvPicasaWebTask::kDownload) {
        task->destinationText = request.folder;
        task->openTarget = request.folder;
      } else {
        // A deletion has no destination, so that text stays unset and the album's page is what can
        // be opened.
        task->openTarget = page;
      }
      break;
    default:
      break;
  }
  return task;
}

bool pvIsNoSpaceFailure(const wxString& errorText, const wxString& folder) {
  for (int code : {ENOSPC, EDQUOT})
    if (errorText.Contains(wxString::FromUTF8(std::strerror(code)))) return true;
  wxLongLong free = 0;
  // The free space counts only if the query succeeded, and only exactly zero bytes means full.
  return !folder.empty() && wxGetDiskSpace(folder, nullptr, &free) && free == 0;
}
