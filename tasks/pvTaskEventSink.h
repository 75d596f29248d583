#ifndef PV_TASKS_PVTASKEVENTSINK_H
#define PV_TASKS_PVTASKEVENTSINK_H

/// Where a task's worker reports: the manager dialog (which turns the
/// reports into pending events handled on the main thread) or the
/// command-line runner. Called on the worker's thread.
class pvTaskEventSink {
 public:
  /// Event ids of the worker protocol.
  enum { kProgress = 6103, kFinished = 6104 };

  /// `id` is kProgress before each item and kFinished once, as the worker's
  /// last act; `serial` names the task. Any thread; must not block long.
  virtual void PostTaskEvent(int id, long serial) = 0;

 protected:
  ~pvTaskEventSink() = default;
};

#endif
