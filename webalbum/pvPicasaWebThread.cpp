/*
 * Carries out the items of a web album task one at a time through the web album client. HandleItem
 * repeats Transfer until the item succeeds, fails or is abandoned. Pause and cancel reach a
 * running transfer through the progress callback, which reads the task state and the atomic
 * endRequested flag that OnEndRequested sets.
 */
#include "webalbum/pvPicasaWebThread.h"

#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvPicasaWebRules.h"

pvPicasaWebThread::pvPicasaWebThread(pvPicasaWebTask& task, pvTaskEventSink* sink)
    : pvTaskThread(task, sink) {}

void pvPicasaWebThread::OnEndRequested() { endRequested = true; }

bool pvPicasaWebThread::Transfer(const pvPicasaWebTask& task, int index) {
  if (index < 0 || index >= task.GetTotal()) return false;
  const auto photo = [&]() -> const wxXmlNode* {
    return size_t(index) < task.photos.size() ? task.photos[size_t(index)] : nullptr;
  };
  switch (task.action) {
    case pvPicasaWebTask::kUpload: {
      const wxString& path = task.items[size_t(index)];
      return PicasaWebUploadPhoto(task.album.get(), path, pvPicasaWebTypeWord(path), task.token);
    }
    case pvPicasaWebTask::kDownload:
      return photo() && PicasaWebDownloadPhoto(photo(), task.destinationText, task.token);
    case pvPicasaWebTask::kDelete:
      return photo() && PicasaWebDeleteEntry(task.token, photo());
    default:
      return false;
  }
}

int pvPicasaWebThread::HandleItem(int index, bool* stop) {
  const auto& web = static_cast<const pvPicasaWebTask&>(task);
  PicasaWebSetProgress(
      [this](double, double) { return !endRequested && GetTaskState() != State::paused; });
  int result = pvManagedTask::kNoError;
  for (;;) {
    if (Transfer(web, index)) break;
    // Tested before the pause state and the client's error, so a cancelled item leaves with
    // kNoError and is not reported as failed.
    if (endRequested) {
      *stop = true;
      break;
    }
    if (GetTaskState() == State::paused) {
      if (ShouldEnd()) {
        *stop = true;
        break;
      }
      continue;
    }
    if (web.action == pvPicasaWebTask::kDownload &&
        pvIsNoSpaceFailure(PicasaWebLastError(), web.destinationText)) {
      // Every further photo would fail the same way.
      *stop = true;
      result = pvManagedTask::kNoSpace;
    } else {
      result = pvManagedTask::kWriteFailed;
    }
    break;
  }
  // The callback captures this, so it must not stay installed in the client after the item.
  PicasaWebSetProgress(nullptr);
  return result;
}
