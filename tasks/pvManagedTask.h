#ifndef PV_TASKS_PVMANAGEDTASK_H
#define PV_TASKS_PVMANAGEDTASK_H

// One task of a task manager: its items, the texts of its row and the
// counters its worker keeps.
//
// Who may touch what. Everything but the three counters is written by the
// main thread only, and only while no worker runs for the task (items and
// texts are filled before the worker is made and never change afterwards),
// so a worker may read them without a lock. The counters (processed,
// failures, errorType) are the worker's while it runs: it alone writes them,
// and the main thread reads them to draw the row. They are atomics so that
// those reads are never torn. `thread` and `queued` belong to the main
// thread alone: the worker never clears its own reference; the main thread
// does when the worker's finished event arrives (or when it cancels the
// worker), after joining it (pvTaskList::Finish).

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>

#include <atomic>

class pvTaskThread;

class pvManagedTask : public wxObject {
 public:
  pvManagedTask();
  ~pvManagedTask() override;
  pvManagedTask(const pvManagedTask&) = delete;
  pvManagedTask& operator=(const pvManagedTask&) = delete;

  /// Error kinds every manager knows; derived managers use 4 and above.
  enum { kNoError = 0, kNoSpace = 1, kNotWritable = 2, kUnreadable = 3, kWriteFailed = 5 };

  /// Items finished; -1 once the worker started, before its first item.
  std::atomic<int> processed{0};
  std::atomic<int> failures{0};
  std::atomic<int> errorType{kNoError};

  wxArrayString items;
  wxString sourceText;
  wxString destinationText;
  wxString openTarget;

  /// The worker; owned by the main thread (see above). Null once finished,
  /// cancelled or when none could be made.
  pvTaskThread* thread = nullptr;
  /// Paused by the scheduler for want of a slot, not by the user.
  bool queued = false;
  /// Names the task in the events of its worker, which may arrive after
  /// the task was removed; never reused within a run.
  long serial;

  int GetTotal() const { return int(items.size()); }
  /// "processed / failures / total", what the progress cell draws.
  wxString GetProgressText() const;
  /// The status word, translated ("Queuing", "Paused", "Running",
  /// "Completed", "Incomplete", "Cancelled" or "Failed"). Main thread.
  wxString GetStatusText() const;
  /// The same, untranslated, for logic and tests.
  const char* GetStatusKey() const;
};

/// Reads a progress text back; false when it is not three numbers.
bool pvParseProgressText(const wxString& text, int* processed, int* failures, int* total);

#endif
