#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "support/pvTempDir.h"
#include "tasks/pvManagedTask.h"
#include "tasks/pvTaskList.h"
#include "tasks/pvTaskThread.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the manager: keeps the workers' reports in order for the
// test thread, which plays the main thread.
class Reports : public pvTaskEventSink {
 public:
  void PostTaskEvent(int id, long serial) override {
    std::lock_guard<std::mutex> hold(lock);
    events.emplace_back(id, serial);
    changed.notify_all();
  }
  /// Waits for the next report; false after 10 s without one.
  bool Next(int* id, long* serial) {
    std::unique_lock<std::mutex> hold(lock);
    if (!changed.wait_for(hold, 10s, [this] { return !events.empty(); })) return false;
    *id = events.front().first;
    *serial = events.front().second;
    events.pop_front();
    return true;
  }
  /// Reads reports until the finished one of `serial`; counts progress ones.
  bool UntilFinished(long serial, int* progress = nullptr) {
    int id = 0;
    long from = 0;
    while (Next(&id, &from)) {
      if (from != serial) continue;
      if (id == pvTaskEventSink::kFinished) return true;
      if (progress) ++*progress;
    }
    return false;
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<int, long>> events;
};

// A worker whose items each wait until the test lets them through; items
// listed in `failing` fail with kind 4, `stopAt` fails with kind 5 and
// stops the task.
class GatedThread : public pvTaskThread {
 public:
  GatedThread(pvManagedTask& task, pvTaskEventSink* sink) : pvTaskThread(task, sink) {}
  void Allow(int items) {
    std::lock_guard<std::mutex> hold(lock);
    allowed += items;
    changed.notify_all();
  }
  int Handled() {
    std::lock_guard<std::mutex> hold(lock);
    return handled;
  }
  bool WaitHandled(int count) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, 10s, [&] { return handled >= count; });
  }
  int failingFrom = 1 << 30;
  int stopAt = -1;

 private:
  int HandleItem(int index, bool* stop) override {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return allowed > index; });
    ++handled;
    changed.notify_all();
    if (index == stopAt) {
      *stop = true;
      return pvManagedTask::kWriteFailed;
    }
    return index >= failingFrom ? 4 : 0;
  }
  std::mutex lock;
  std::condition_variable changed;
  int allowed = 0;
  int handled = 0;
};

class TaskThreadTest : public testing::Test {
 protected:
  GatedThread* AddTask(int items) {
    auto* task = new pvManagedTask;
    for (int i = 0; i < items; ++i) task->items.push_back(wxString::Format("%d", i));
    task->destinationText = dir.Join("not made yet/below");
    auto* thread = new GatedThread(*task, &reports);
    EXPECT_TRUE(list.Add(task, thread));
    return thread;
  }
  std::string Status(size_t row) { return list.At(row)->GetStatusKey(); }

  pvTempDir dir;
  Reports reports;
  pvTaskList list;
};

TEST_F(TaskThreadTest, AWorkerReportsBeforeEachItemAndOnceAtTheEnd) {
  GatedThread* worker = AddTask(4);
  worker->failingFrom = 2;
  worker->Allow(4);
  list.Schedule(2);
  const long serial = list.At(0)->serial;
  int progress = 0;
  ASSERT_TRUE(reports.UntilFinished(serial, &progress));
  EXPECT_EQ(5, progress) << "one before each item and one at the end";
  EXPECT_EQ(0, list.Finish(serial));
  EXPECT_EQ(nullptr, list.At(0)->thread);
  EXPECT_EQ("4 / 2 / 4", list.At(0)->GetProgressText().ToStdString());
  EXPECT_EQ("Incomplete", Status(0));
  EXPECT_EQ(4, list.At(0)->errorType.load());
}

TEST_F(TaskThreadTest, AStoppingFailureEndsTheTaskAsFailed) {
  GatedThread* worker = AddTask(5);
  worker->stopAt = 1;
  worker->Allow(5);
  list.Schedule(1);
  const long serial = list.At(0)->serial;
  ASSERT_TRUE(reports.UntilFinished(serial));
  list.Finish(serial);
  EXPECT_EQ(1, list.At(0)->processed.load());
  EXPECT_EQ("Failed", Status(0));
  EXPECT_EQ(pvManagedTask::kWriteFailed, list.At(0)->errorType.load());
}

TEST_F(TaskThreadTest, PauseHoldsTheWorkerBetweenItemsAndCancelEndsIt) {
  GatedThread* worker = AddTask(10);
  list.Schedule(1);
  worker->Allow(3);
  ASSERT_TRUE(worker->WaitHandled(3));
  ASSERT_EQ(pvTaskList::PauseResult::paused, list.PauseResume(0));
  worker->Allow(1);  // the fourth item may already have begun
  std::this_thread::sleep_for(50ms);
  const int held = worker->Handled();
  EXPECT_LE(held, 4);
  worker->Allow(10);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(held, worker->Handled()) << "a paused worker starts no item";
  EXPECT_EQ("Paused", Status(0));
  // Cancelling a paused worker wakes it and waits for it.
  EXPECT_TRUE(list.Cancel(0));
  // The count is of items finished before the one it would start next.
  EXPECT_EQ(held - 1, list.At(0)->processed.load());
  EXPECT_EQ("Cancelled", Status(0)) << "the destination's disk has room";
  EXPECT_TRUE(reports.UntilFinished(list.At(0)->serial));
}

TEST_F(TaskThreadTest, TheSchedulerStartsTheWaitingTaskWhenOneFinishes) {
  GatedThread* first = AddTask(2);
  GatedThread* second = AddTask(2);
  AddTask(3);  // never allowed to run: cancelled while waiting
  list.Schedule(1);
  EXPECT_EQ("Queuing", Status(1));
  first->Allow(2);
  ASSERT_TRUE(reports.UntilFinished(list.At(0)->serial));
  list.Finish(list.At(0)->serial);
  EXPECT_TRUE(list.Schedule(0));
  EXPECT_EQ("Running", Status(1));
  second->Allow(2);
  ASSERT_TRUE(reports.UntilFinished(list.At(1)->serial));
  list.Finish(list.At(1)->serial);
  EXPECT_EQ("Completed", Status(1));
  // The third is ended by the list itself, started or not.
  list.Clear();
}

}  // namespace
