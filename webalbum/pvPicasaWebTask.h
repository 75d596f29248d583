#ifndef PV_WEBALBUM_PVPICASAWEBTASK_H
#define PV_WEBALBUM_PVPICASAWEBTASK_H

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <memory>

#include "tasks/pvManagedTask.h"
#include "webalbum/pvPicasaWeb.h"

/// One web album transfer: an upload of local pictures into an album, a
/// download of an album's photos into a folder, or a deletion of photos.
/// Filled on the main thread before its worker is made and read-only
/// afterwards (see pvManagedTask); the entries are the task's own copies, so
/// the editor that made them may go while the task runs.
class pvPicasaWebTask : public pvManagedTask {
 public:
  enum Action { kUpload = 0, kDownload = 1, kDelete = 2 };

  pvPicasaWebTask() = default;
  ~pvPicasaWebTask() override;

  int action = kUpload;
  /// The account name, or the translated word "Anonymous".
  wxString login;
  /// The token when the task was made; empty for anonymous use. Kept in
  /// memory only.
  wxString token;
  /// Copy of the album chosen; owned.
  std::unique_ptr<wxXmlNode> album;
  /// Copies of the photos to download or delete, parallel to `items`; owned.
  pvXmlNodeArray photos;
};

#endif
