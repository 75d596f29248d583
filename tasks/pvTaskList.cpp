/*
 * Keeps the tasks of one manager in row order and shares a limited number of running slots among
 * their workers. Add takes ownership of a task and its worker, Schedule walks the rows to start,
 * pause or resume workers, and Cancel, Finish and Clear join and delete a worker through
 * EndThread. The queued flag tells the two kinds of paused worker apart: set, the scheduler may
 * resume it; clear, the user holds it. PauseResume and the moves only change flags, worker states
 * or rows, so Schedule has to run after them.
 */
#include "tasks/pvTaskList.h"

#include <utility>

#include "tasks/pvManagedTask.h"
#include "tasks/pvTaskThread.h"

pvTaskList::~pvTaskList() { Clear(); }

int pvTaskList::Find(long serial) const {
  for (size_t i = 0; i < tasks.size(); ++i)
    if (tasks[i]->serial == serial) return int(i);
  return -1;
}

bool pvTaskList::Add(pvManagedTask* task, pvTaskThread* thread) {
  task->processed = 0;
  task->failures = 0;
  task->errorType = pvManagedTask::kNoError;
  task->queued = false;
  task->thread = nullptr;
  // The list owns nothing until this succeeds. On failure the worker goes first, because it holds
  // a reference to the task.
  if (!thread->CreateTask()) {
    delete thread;
    delete task;
    return false;
  }
  task->thread = thread;
  tasks.push_back(task);
  return true;
}

bool pvTaskList::Schedule(int limit, std::vector<size_t>* changed) {
  if (limit > 0) maxConcurrent = limit;
  const auto mark = [changed](size_t row) {
    if (changed) changed->push_back(row);
  };
  int slots = 0;
  bool started = false;
  for (size_t row = 0; row < tasks.size(); ++row) {
    pvManagedTask* task = tasks[row];
    pvTaskThread* thread = task->thread;
    if (!thread) continue;
    switch (thread->GetTaskState()) {
      case pvTaskThread::State::ended:
        // Its finished report is on the way; it needs no slot.
        break;
      case pvTaskThread::State::running:
        // With a limit of 1 and rows 0 and 1 running, row 1 raises the count to 2, is paused, and
        // the count returns to 1.
        if (++slots > maxConcurrent) {
          thread->PauseTask();
          task->queued = true;
          --slots;
          mark(row);
        }
        break;
      case pvTaskThread::State::paused:
        // A queued task moved above a running one takes the slot here, and the running one is
        // paused further down the same walk.
        if (task->queued && slots < maxConcurrent) {
          thread->ResumeTask();
          task->queued = false;
          ++slots;
          started = true;
          mark(row);
        }
        break;
      case pvTaskThread::State::notStarted:
        // Later tasks wait behind this one, so that the row order is the
        // order of starting.
        if (slots >= maxConcurrent) return started;
        // A worker that fails to start takes no slot, so the next row may still get it.
        if (thread->StartTask(false)) {
          ++slots;
          started = true;
        }
        mark(row);
        break;
    }
  }
  return started;
}

pvTaskList::PauseResult pvTaskList::PauseResume(size_t row) {
  pvManagedTask* task = At(row);
  if (!task || !task->thread) return PauseResult::none;
  pvTaskThread* thread = task->thread;
  pvTaskThread::State state = thread->GetTaskState();
  if (state == pvTaskThread::State::notStarted) {
    // Held before its first item, as if the scheduler had queued it.
    thread->StartTask(true);
    // Set only to be flipped by the branch below, which leaves the flag clear and reports the task
    // as paused by the user.
    task->queued = true;
    state = thread->GetTaskState();
  }
  if (state == pvTaskThread::State::paused) {
    task->queued = !task->queued;
    return task->queued ? PauseResult::queued : PauseResult::paused;
  }
  if (state == pvTaskThread::State::running) {
    thread->PauseTask();
    task->queued = false;
    return PauseResult::paused;
  }
  return PauseResult::none;
}

bool pvTaskList::ShowsResume(size_t row) const {
  const pvManagedTask* task = At(row);
  return task && task->thread && !task->queued &&
         task->thread->GetTaskState() == pvTaskThread::State::paused;
}

bool pvTaskList::HasThread(size_t row) const {
  const pvManagedTask* task = At(row);
  return task && task->thread;
}

// Blocks until the worker has left its current item. The reference is cleared only after the join,
// and deleting the worker earlier would pull it from under its running thread.
void pvTaskList::EndThread(pvManagedTask* task) {
  pvTaskThread* thread = task->thread;
  if (!thread) return;
  thread->EndTask();
  task->thread = nullptr;
  task->queued = false;
  delete thread;
}

bool pvTaskList::Cancel(size_t row) {
  pvManagedTask* task = At(row);
  if (!task || !task->thread) return false;
  EndThread(task);
  return true;
}

int pvTaskList::Finish(long serial) {
  const int row = Find(serial);
  if (row < 0) return -1;
  pvManagedTask* task = tasks[size_t(row)];
  // A cancelled worker's report may come after it was joined already.
  if (task->thread && task->thread->GetTaskState() == pvTaskThread::State::ended) EndThread(task);
  return row;
}

bool pvTaskList::Remove(size_t row) {
  pvManagedTask* task = At(row);
  // A worker refers to its task until joined, so Cancel or Finish must come first.
  if (!task || task->thread) return false;
  tasks.erase(tasks.begin() + long(row));
  delete task;
  return true;
}

bool pvTaskList::MoveUp(size_t row) {
  if (row == 0 || row >= tasks.size()) return false;
  std::swap(tasks[row - 1], tasks[row]);
  return true;
}

bool pvTaskList::MoveDown(size_t row) {
  // Written as row + 1 because size() - 1 would wrap round on an empty list.
  if (row + 1 >= tasks.size()) return false;
  std::swap(tasks[row], tasks[row + 1]);
  return true;
}

void pvTaskList::Clear() {
  // All workers are joined before the first task is deleted.
  for (pvManagedTask* task : tasks) EndThread(task);
  for (pvManagedTask* task : tasks) delete task;
  tasks.clear();
}
