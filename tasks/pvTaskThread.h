#ifndef PV_TASKS_PVTASKTHREAD_H
#define PV_TASKS_PVTASKTHREAD_H

// The worker of one task: a joinable thread that works off the task's items
// one by one, reporting before each, and that can be paused, resumed and
// ended between two items. Derived workers supply HandleItem.
//
// Threads: the control operations (GetTaskState, CreateTask, StartTask,
// PauseTask, ResumeTask, EndTask) are the main thread's; HandleItem runs on
// the worker. The control operations are virtual so that the scheduler's
// tests can stand in a worker that never runs.

#include <wx/thread.h>

#include <condition_variable>
#include <mutex>

#include "tasks/pvTaskEventSink.h"

class pvManagedTask;

class pvTaskThread : public wxThread {
 public:
  enum class State {
    notStarted,  ///< made, never run
    running,
    paused,  ///< asked to pause; it stops at its next item
    ended,   ///< its work is over; it is to be joined (EndTask)
  };

  /// The sink may be null (nothing is reported).
  pvTaskThread(pvManagedTask& task, pvTaskEventSink* sink);
  ~pvTaskThread() override;

  virtual State GetTaskState() const;
  /// Makes the system thread; false when the system refuses.
  virtual bool CreateTask();
  /// Runs it at priority 30 (of 100), below the program's other threads;
  /// `paused`: held before its first item until resumed.
  virtual bool StartTask(bool paused);
  virtual void PauseTask();
  virtual void ResumeTask();
  /// Asks the worker to end at its next item and waits for it; also for a
  /// worker that never ran, and for one that has ended (it is joined).
  /// The object may be deleted afterwards.
  virtual void EndTask();

 protected:
  /// Worker thread: handles item `index` of the task. Returns 0 or the kind
  /// of the failure (counted, and kept as the task's errorType); sets
  /// `*stop` when the task cannot go on (nothing further is tried).
  virtual int HandleItem(int index, bool* stop) = 0;
  /// Worker thread: true once the task is to end; waits while paused.
  bool ShouldEnd();
  /// Main thread, as EndTask asks the worker to end and before it waits: a
  /// worker whose item can take long gives it up here.
  virtual void OnEndRequested() {}

  pvManagedTask& task;

 private:
  ExitCode Entry() override;
  /// Worker thread, after the last item: the error kind of a task stopped
  /// early without one of its own.
  void CheckEarlyStop();

  pvTaskEventSink* sink;
  mutable std::mutex lock;
  std::condition_variable changed;
  State state = State::notStarted;
  bool created = false;
  bool endRequested = false;
  bool joined = false;
};

#endif
