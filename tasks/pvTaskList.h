#ifndef PV_TASKS_PVTASKLIST_H
#define PV_TASKS_PVTASKLIST_H

// The tasks of one manager in row order, and the rules that decide which of
// them run: the scheduler with its running limit, pause and resume by the
// user, cancel, reorder and removal. Needs no display; the manager dialog
// mirrors the list in its grid. Main thread only.

#include <cstddef>
#include <vector>

class pvManagedTask;
class pvTaskThread;

class pvTaskList {
 public:
  pvTaskList() = default;
  /// Ends every worker (waiting for each) and deletes every task.
  ~pvTaskList();
  pvTaskList(const pvTaskList&) = delete;
  pvTaskList& operator=(const pvTaskList&) = delete;

  size_t Count() const { return tasks.size(); }
  pvManagedTask* At(size_t row) const { return row < tasks.size() ? tasks[row] : nullptr; }
  /// The row of the task with this serial; -1 when it is no longer listed.
  int Find(long serial) const;

  int GetMaxConcurrent() const { return maxConcurrent; }

  /// Takes `task` and its worker `thread` (made for it, not yet created in
  /// the system): resets the counters, makes the system thread and appends
  /// the task. False when the system thread cannot be made; the task and the
  /// thread are deleted then.
  bool Add(pvManagedTask* task, pvTaskThread* thread);

  /// Walks the tasks in row order giving running slots: a running task
  /// beyond the limit is paused and queued, a queued one resumed while a
  /// slot is free, a task not started yet run when one is free (the walk
  /// ends at the first that finds none). A task paused by the user stays
  /// paused. `limit` > 0 becomes the limit. Rows whose status changed are
  /// appended to `changed` when given. True when a worker was started or
  /// resumed.
  bool Schedule(int limit, std::vector<size_t>* changed = nullptr);

  /// What a press of the pause button did.
  enum class PauseResult {
    none,    ///< the task has no worker
    paused,  ///< now held by the user ("Paused"; the button offers resume)
    queued,  ///< released to the scheduler ("Queuing"; the button offers pause)
  };
  /// Pause or resume for the task in `row`; the caller schedules afterwards.
  PauseResult PauseResume(size_t row);
  /// Whether the button of the task in `row` should offer resume.
  bool ShowsResume(size_t row) const;
  bool HasThread(size_t row) const;

  /// Ends the worker of the task in `row` and waits for it; the task keeps
  /// its row. False when it had none.
  bool Cancel(size_t row);
  /// The worker of the task with `serial` reported its end: joins it and
  /// clears the task's reference. The task's row, or -1 when it is gone.
  int Finish(long serial);
  /// Removes and deletes a task without a worker; false for one with a
  /// worker or a row out of range.
  bool Remove(size_t row);
  /// Moves the task in `row` one up (down); false at the top (bottom).
  bool MoveUp(size_t row);
  bool MoveDown(size_t row);

  /// Ends every worker, waiting for each, and deletes every task.
  void Clear();

 private:
  static void EndThread(pvManagedTask* task);

  std::vector<pvManagedTask*> tasks;
  int maxConcurrent = 1;
};

#endif
