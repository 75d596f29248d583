#ifndef PV_TASKS_PVRESCALETHREAD_H
#define PV_TASKS_PVRESCALETHREAD_H

#include <wx/string.h>

#include <functional>
#include <set>

#include "engine/pvFreeImage.h"
#include "tasks/pvRescaleTask.h"
#include "tasks/pvTaskThread.h"

/// The worker of a batch rescale: for each picture, decode (in a decoder
/// process, reduced as far as the copy allows), rescale to the task's size
/// in the picture's orientation, write the copy. Pictures that cannot be
/// read or rescaled are counted and skipped; the first copy that cannot be
/// written ends the task.
class pvRescaleThread : public pvTaskThread {
 public:
  pvRescaleThread(pvRescaleTask& task, pvTaskEventSink* sink);

  /// What the worker calls, on its own thread, for each picture that
  /// failed: its path, the error kind and the system's errno (0 when none).
  using FailureReport = std::function<void(const wxString& path, int kind, int error)>;
  /// Set before the worker runs; none by default.
  void SetFailureReport(FailureReport report) { failureReport = std::move(report); }

  /// Rescales the picture at `path` as `task` asks and writes its copy.
  /// Returns 0 (written or skipped) or the error kind; `*stop` is set when
  /// the task cannot go on. `written`, when given, receives the copy's
  /// path (empty when none was written); `error` the errno of a failure of
  /// the system (0 when there was none). Any thread.
  static int RescalePicture(const pvRescaleTask& task, const wxString& path, bool* stop,
                            wxString* written = nullptr, int* error = nullptr);

  /// The picture at `path` decoded and rescaled to width x height (height x
  /// width for a portrait or square picture), or to fit within that with
  /// its proportions kept, with `filter`: a new bitmap,
  /// top row first, or null when it cannot be decoded or rescaled. JPEG
  /// pictures are decoded reduced, to no less than twice the copy's size.
  /// Any thread.
  static FIBITMAP* LoadRescaled(const wxString& path, int width, int height, int filter,
                                bool keepProportions = false);

 private:
  int HandleItem(int index, bool* stop) override;

  /// Destination folders whose stale temporary files were removed. Worker only.
  std::set<wxString> cleanedFolders;
  FailureReport failureReport;
};

#endif
