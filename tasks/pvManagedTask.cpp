/*
 * Numbers the tasks and derives the texts of their rows. While a task has a worker, its status
 * comes from the worker's state; afterwards it comes from the counters alone. pvParseProgressText
 * reads back what GetProgressText writes, so the two formats must change together.
 */
#include "tasks/pvManagedTask.h"

#include <wx/translation.h>

#include "tasks/pvTaskThread.h"

namespace {

std::atomic<long> gNextSerial{1};

}  // namespace

pvManagedTask::pvManagedTask() : serial(gNextSerial++) {}

pvManagedTask::~pvManagedTask() {
  // Whoever deletes a task ends its worker first (pvTaskList does); a
  // worker left here would write into freed memory.
  if (thread) {
    thread->EndTask();
    delete thread;
  }
}

wxString pvManagedTask::GetProgressText() const {
  return wxString::Format("%d / %d / %d", processed.load(), failures.load(), GetTotal());
}

const char* pvManagedTask::GetStatusKey() const {
  if (thread) {
    switch (thread->GetTaskState()) {
      case pvTaskThread::State::paused:
        return queued ? "Queuing" : "Paused";
      case pvTaskThread::State::notStarted:
        return "Queuing";
      case pvTaskThread::State::running:
      case pvTaskThread::State::ended:
        return "Running";
    }
  }
  // With no worker left, the counts tell whether the end was reached: 10 of 10 gives Completed or
  // Incomplete, 4 of 10 gives Cancelled or Failed, depending on errorType. The failures counter
  // has no say here.
  const bool reachedEnd = processed.load() >= GetTotal();
  const bool error = errorType.load() != kNoError;
  if (reachedEnd) return error ? "Incomplete" : "Completed";
  return error ? "Failed" : "Cancelled";
}

wxString pvManagedTask::GetStatusText() const {
  // The keys are the catalogue's; listed here so that they are extracted.
  static const char* const kWords[] = {wxTRANSLATE("Queuing"),    wxTRANSLATE("Paused"),
                                       wxTRANSLATE("Running"),    wxTRANSLATE("Completed"),
                                       wxTRANSLATE("Incomplete"), wxTRANSLATE("Cancelled"),
                                       wxTRANSLATE("Failed")};
  (void)kWords;
  return wxGetTranslation(GetStatusKey());
}

bool pvParseProgressText(const wxString& text, int* processed, int* failures, int* total) {
  int a = 0, b = 0, c = 0;
  // The outputs are written only once all three numbers were read, so on false the caller's values
  // stand.
  if (sscanf(text.utf8_str(), "%d / %d / %d", &a, &b, &c) != 3) return false;
  *processed = a;
  *failures = b;
  *total = c;
  return true;
}
