#include "tasks/pvTaskThread.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include "tasks/pvManagedTask.h"

pvTaskThread::pvTaskThread(pvManagedTask& task, pvTaskEventSink* sink)
    : wxThread(wxTHREAD_JOINABLE), task(task), sink(sink) {}

pvTaskThread::~pvTaskThread() = default;

pvTaskThread::State pvTaskThread::GetTaskState() const {
  std::lock_guard<std::mutex> hold(lock);
  return state;
}

bool pvTaskThread::CreateTask() {
  created = Create() == wxTHREAD_NO_ERROR;
  return created;
}

bool pvTaskThread::StartTask(bool paused) {
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!created || state != State::notStarted) return false;
    state = paused ? State::paused : State::running;
  }
  SetPriority(30);
  if (Run() == wxTHREAD_NO_ERROR) return true;
  std::lock_guard<std::mutex> hold(lock);
  state = State::ended;
  return false;
}

void pvTaskThread::PauseTask() {
  std::lock_guard<std::mutex> hold(lock);
  if (state == State::running) state = State::paused;
}

void pvTaskThread::ResumeTask() {
  std::lock_guard<std::mutex> hold(lock);
  if (state != State::paused) return;
  state = State::running;
  changed.notify_all();
}

void pvTaskThread::EndTask() {
  State was;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!created || joined) return;
    joined = true;
    endRequested = true;
    was = state;
    changed.notify_all();
  }
  OnEndRequested();
  // A system thread made but never run is run to see the request and end
  // at once: only a thread that ran can be joined, and the toolkit's own
  // way of dropping one does not wait for it.
  if (was == State::notStarted) Run();
  Wait(wxTHREAD_WAIT_BLOCK);
}

bool pvTaskThread::ShouldEnd() {
  std::unique_lock<std::mutex> hold(lock);
  changed.wait(hold, [this] { return endRequested || state != State::paused; });
  return endRequested;
}

wxThread::ExitCode pvTaskThread::Entry() {
  {
    std::lock_guard<std::mutex> hold(lock);
    // Ended before it ever started: the task stays as it was.
    if (endRequested && state == State::notStarted) return nullptr;
  }
  const int total = task.GetTotal();
  task.processed = -1;
  task.failures = 0;
  while (!ShouldEnd()) {
    const int index = ++task.processed;
    if (sink) sink->PostTaskEvent(pvTaskEventSink::kProgress, task.serial);
    if (index >= total) break;
    bool stop = false;
    const int kind = HandleItem(index, &stop);
    if (kind != pvManagedTask::kNoError) {
      ++task.failures;
      task.errorType = kind;
    }
    if (stop) break;
  }
  CheckEarlyStop();
  {
    std::lock_guard<std::mutex> hold(lock);
    state = State::ended;
  }
  // The last act: once the main thread sees this, it joins the thread and
  // owns the task's counters again.
  if (sink) sink->PostTaskEvent(pvTaskEventSink::kFinished, task.serial);
  return nullptr;
}

void pvTaskThread::CheckEarlyStop() {
  if (task.processed.load() >= task.GetTotal() || task.errorType.load() != pvManagedTask::kNoError)
    return;
  // A web album is no local folder: there is no free space to ask about.
  if (!wxIsAbsolutePath(task.destinationText)) return;
  // A destination not made yet lies on the disk of its nearest existing
  // folder; asking about the missing folder itself would always fail.
  wxFileName folder = wxFileName::DirName(task.destinationText);
  while (folder.GetDirCount() > 0 && !folder.DirExists()) folder.RemoveLastDir();
  wxLongLong free = 0;
  if (!wxGetDiskSpace(folder.GetPath(), nullptr, &free) || free == 0)
    task.errorType = pvManagedTask::kNoSpace;
}
