/*
 * Checks the decisions of the task list without any real threads. Each task gets a fake worker
 * that only remembers its state, and the test plays the manager: it adds tasks, schedules, presses
 * pause, and reports a worker as finished. Rows have precedence from top to bottom, and a schedule
 * call with 0 applies the limit already set. Most calls on the list only note a wish, so the tests
 * schedule afterwards and then compare the status keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/pvManagedTask.h"
#include "tasks/pvTaskList.h"
#include "tasks/pvTaskThread.h"

namespace {

// A worker that never runs: the scheduler's decisions show in its state.
class FakeThread : public pvTaskThread {
 public:
  // The null sink means that no reports are posted; the test tells the list itself when a worker
  // is done. The flag lets a test make the creation of the thread fail.
  explicit FakeThread(pvManagedTask& task, bool creatable = true)
      : pvTaskThread(task, nullptr), creatable(creatable) {}
  State GetTaskState() const override { return state; }
  bool CreateTask() override { return creatable; }
  bool StartTask(bool paused) override {
    // A worker can be started only once, though it may start out paused. The guards here and in
    // pause and resume keep an ended worker ended.
    if (state != State::notStarted) return false;
    state = paused ? State::paused : State::running;
    return true;
  }
  void PauseTask() override {
    if (state == State::running) state = State::paused;
  }
  void ResumeTask() override {
    if (state == State::paused) state = State::running;
  }
  void EndTask() override { state = State::ended; }
  /// The worker reached its end on its own.
  void Finish(int processed, int failures, int errorType) {
    // Leaves the counters on the task as a real worker would, because the final status is worked
    // out from them after the thread is gone.
    task.processed = processed;
    task.failures = failures;
    task.errorType = errorType;
    state = State::ended;
  }

 private:
  int HandleItem(int, bool*) override { return 0; }
  State state = State::notStarted;
  bool creatable;
};

class TaskListTest : public testing::Test {
 protected:
  // Adds a task of `items` items; returns its row.
  size_t AddTask(int items = 10) {
    auto* task = new pvManagedTask;
    for (int i = 0; i < items; ++i) task->items.push_back(wxString::Format("item%d", i));
    task->destinationText = "/tmp";
    // The list takes over both objects; no test deletes either of them after this call.
    EXPECT_TRUE(list.Add(task, new FakeThread(*task)));
    return list.Count() - 1;
  }
  // The cast holds because the fixture adds only fake workers. After a finish or a cancel the
  // task's thread is null, so this must be called before.
  FakeThread* Thread(size_t row) { return static_cast<FakeThread*>(list.At(row)->thread); }
  std::string Status(size_t row) { return list.At(row)->GetStatusKey(); }
  std::vector<std::string> Statuses() {
    std::vector<std::string> all;
    for (size_t i = 0; i < list.Count(); ++i) all.push_back(Status(i));
    return all;
  }
  // What the manager does when a worker's finished report arrives.
  void Finished(size_t row, int processed, int failures = 0, int errorType = 0) {
    Thread(row)->Finish(processed, failures, errorType);
    // Reports carry a serial number rather than a row, since rows shift when tasks are moved or
    // removed. The list answers with the current row.
    EXPECT_EQ(int(row), list.Finish(list.At(row)->serial));
    list.Schedule(0);
  }

  pvTaskList list;
};

using V = std::vector<std::string>;

TEST_F(TaskListTest, LimitOfTwoRunsTwoAndStartsTheThirdWhenOneFinishes) {
  // The limit can be set while the list is still empty and applies to the tasks added later.
  list.Schedule(2);
  for (int i = 0; i < 3; ++i) AddTask();
  EXPECT_TRUE(list.Schedule(0));
  EXPECT_EQ(V({"Running", "Running", "Queuing"}), Statuses());
  Finished(0, 10);
  EXPECT_EQ(V({"Completed", "Running", "Running"}), Statuses());
}

TEST_F(TaskListTest, TheWalkStopsAtTheFirstTaskWithoutASlot) {
  AddTask();
  AddTask();
  AddTask();
  list.Schedule(1);
  // The user releases the third early; it must still wait behind the second.
  ASSERT_EQ(pvTaskList::PauseResult::paused, list.PauseResume(2));
  ASSERT_EQ(pvTaskList::PauseResult::queued, list.PauseResume(2));
  list.Schedule(0);
  EXPECT_EQ(V({"Running", "Queuing", "Queuing"}), Statuses());
  // The second task was never started. It waits for the slot, and its place above the third is
  // enough to hold the third back.
  EXPECT_EQ(pvTaskThread::State::notStarted, Thread(1)->GetTaskState());
}

TEST_F(TaskListTest, LoweringTheLimitQueuesAndRaisingItResumes) {
  AddTask();
  AddTask();
  list.Schedule(2);
  std::vector<size_t> changed;
  // Returns false here, where a worker is only put back in the queue, and true in the calls that
  // start or resume one. The optional vector receives the rows whose state changed, which is just
  // row 1.
  EXPECT_FALSE(list.Schedule(1, &changed));
  EXPECT_EQ(V({"Running", "Queuing"}), Statuses());
  EXPECT_EQ(std::vector<size_t>{1}, changed);
  EXPECT_TRUE(list.Schedule(2));
  EXPECT_EQ(V({"Running", "Running"}), Statuses());
  // A limit of 0 or below keeps the one in force.
  list.Schedule(-3);
  EXPECT_EQ(2, list.GetMaxConcurrent());
}

TEST_F(TaskListTest, PausingAQueuedTaskHoldsItUntilPressedAgain) {
  AddTask();
  AddTask();
  list.Schedule(1);
  ASSERT_EQ("Queuing", Status(1));
  EXPECT_EQ(pvTaskList::PauseResult::paused, list.PauseResume(1));
  EXPECT_TRUE(list.ShowsResume(1));
  // This frees the only slot and schedules again, so the second task would start now if it were
  // merely queued.
  Finished(0, 10);
  EXPECT_EQ("Paused", Status(1)) << "the scheduler leaves a held task alone";
  EXPECT_EQ(pvTaskList::PauseResult::queued, list.PauseResume(1));
  EXPECT_FALSE(list.ShowsResume(1));
  EXPECT_TRUE(list.Schedule(0));
  EXPECT_EQ("Running", Status(1));
}

TEST_F(TaskListTest, PausingARunningTaskLetsTheNextOneRun) {
  AddTask();
  AddTask();
  list.Schedule(1);
  EXPECT_EQ(pvTaskList::PauseResult::paused, list.PauseResume(0));
  list.Schedule(0);
  EXPECT_EQ(V({"Paused", "Running"}), Statuses());
  // Released again, it waits for the slot the other holds.
  EXPECT_EQ(pvTaskList::PauseResult::queued, list.PauseResume(0));
  // With one slot, the released upper row is resumed and the lower one goes back to the queue
  // although it was running.
  list.Schedule(0);
  EXPECT_EQ(V({"Running", "Queuing"}), Statuses()) << "the upper row has precedence";
}

TEST_F(TaskListTest, PausingATaskNotStartedYetHoldsItAndReleasingQueuesIt) {
  AddTask();
  AddTask();
  list.Schedule(1);
  ASSERT_EQ(pvTaskThread::State::notStarted, Thread(1)->GetTaskState());
  EXPECT_EQ(pvTaskList::PauseResult::paused, list.PauseResume(1));
  EXPECT_EQ("Paused", Status(1));
  list.Schedule(0);
  EXPECT_EQ("Paused", Status(1));
  EXPECT_EQ(pvTaskList::PauseResult::queued, list.PauseResume(1));
  // The release alone changes the status to queuing, before any scheduling. The task still has to
  // wait, because the first one holds the slot.
  EXPECT_EQ("Queuing", Status(1));
  list.Schedule(0);
  EXPECT_EQ("Queuing", Status(1));
  Finished(0, 10);
  EXPECT_EQ("Running", Status(1));
}

TEST_F(TaskListTest, MovingAQueuedTaskAboveARunningOneSwapsThem) {
  AddTask();
  AddTask();
  list.Schedule(1);
  ASSERT_EQ(V({"Running", "Queuing"}), Statuses());
  // The serial number follows the task through the moves, while the row number does not.
  const long moved = list.At(1)->serial;
  EXPECT_TRUE(list.MoveUp(1));
  EXPECT_EQ(moved, list.At(0)->serial);
  // Moving only changes the order; this call is what pauses one worker and starts the other.
  list.Schedule(0);
  EXPECT_EQ(V({"Running", "Queuing"}), Statuses());
  EXPECT_EQ(pvTaskThread::State::running, Thread(0)->GetTaskState());
  EXPECT_EQ(pvTaskThread::State::paused, Thread(1)->GetTaskState());
  // The displaced worker is paused just like one held by the user. The queued flag tells them
  // apart, so the scheduler may resume this one.
  EXPECT_TRUE(list.At(1)->queued);
  EXPECT_FALSE(list.MoveUp(0));
  EXPECT_FALSE(list.MoveDown(1));
  EXPECT_TRUE(list.MoveDown(0));
  EXPECT_EQ(moved, list.At(1)->serial);
}

TEST_F(TaskListTest, OnlyTasksWithoutAWorkerAreRemoved) {
  AddTask();
  // The different number of items identifies this task once it has moved up to row 0.
  AddTask(4);
  list.Schedule(1);
  EXPECT_FALSE(list.Remove(0)) << "running";
  EXPECT_FALSE(list.Remove(1)) << "not started";
  // A row beyond the end is refused rather than read.
  EXPECT_FALSE(list.Remove(7));
  Finished(0, 10);
  EXPECT_TRUE(list.Remove(0));
  ASSERT_EQ(1u, list.Count());
  EXPECT_EQ(4, list.At(0)->GetTotal());
  EXPECT_EQ("Running", Status(0));
}

TEST_F(TaskListTest, CancelKeepsTheRowAndTheProgress) {
  AddTask();
  AddTask();
  list.Schedule(2);
  // Set directly on the task, as the fake worker handles no items. The progress text shows
  // processed, failed and total in that order.
  list.At(0)->processed = 3;
  EXPECT_TRUE(list.Cancel(0));
  EXPECT_EQ(nullptr, list.At(0)->thread);
  EXPECT_EQ("Cancelled", Status(0));
  EXPECT_EQ("3 / 0 / 10", list.At(0)->GetProgressText().ToStdString());
  EXPECT_FALSE(list.Cancel(0));
  // Its finished report may still arrive; it changes nothing.
  EXPECT_EQ(0, list.Finish(list.At(0)->serial));
  EXPECT_EQ("Cancelled", Status(0));
  // A task cancelled before it ever ran.
  list.Schedule(1);
  AddTask();
  list.Schedule(0);
  ASSERT_EQ("Queuing", Status(2));
  EXPECT_TRUE(list.Cancel(2));
  EXPECT_EQ("Cancelled", Status(2));
  EXPECT_TRUE(list.Remove(2));
}

TEST_F(TaskListTest, StatusOfFinishedTasks) {
  struct Case {
    int processed, failures, errorType;
    const char* status;
  };
  // Each task has 10 items. When all were processed, failures decide between completed and
  // incomplete, even if every item failed. When the count stops short, a failure means failed and
  // none means cancelled.
  const Case cases[] = {
      {10, 0, 0, "Completed"},
      {10, 10, 4, "Incomplete"},
      {3, 0, 0, "Cancelled"},
      {3, 1, 2, "Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const size_t row = AddTask();
    // The limit is high enough for each new task to start at once beside the finished rows.
    list.Schedule(10);
    Finished(row, c.processed, c.failures, c.errorType);
    EXPECT_EQ(c.status, Status(row));
  }
}

TEST_F(TaskListTest, ReportsOfRemovedTasksAreIgnored) {
  AddTask();
  list.Schedule(1);
  // Must be read before the removal, as the row is gone when the late report arrives.
  const long serial = list.At(0)->serial;
  Finished(0, 10);
  ASSERT_TRUE(list.Remove(0));
  EXPECT_EQ(-1, list.Finish(serial));
}

TEST_F(TaskListTest, ATaskWhoseThreadCannotBeMadeIsDropped) {
  auto* task = new pvManagedTask;
  // Ownership passes even when the list refuses the task, so nothing is deleted here.
  EXPECT_FALSE(list.Add(task, new FakeThread(*task, false)));
  EXPECT_EQ(0u, list.Count());
}

TEST(ProgressText, ReadsBackWhatItWrites) {
  int a = 0, b = 0, c = 0;
  EXPECT_TRUE(pvParseProgressText("3 / 1 / 10", &a, &b, &c));
  EXPECT_EQ(3, a);
  EXPECT_EQ(1, b);
  EXPECT_EQ(10, c);
  // A count of -1 is valid text and must be read back with its sign.
  EXPECT_TRUE(pvParseProgressText("-1 / 0 / 5", &a, &b, &c));
  EXPECT_EQ(-1, a);
  EXPECT_FALSE(pvParseProgressText("x", &a, &b, &c));
}

}  // namespace
