#include "browse/pvThumbnailLoader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

pvThumbnailLoader::pvThumbnailLoader(Maker maker, int workers)
    : maker(std::move(maker)),
      later([this](std::function<void()> task) { Defer(std::move(task)); }),
      workerCount(workers) {
  if (workerCount <= 0) workerCount = int(std::thread::hardware_concurrency());
  if (workerCount <= 0) workerCount = 2;
}

pvThumbnailLoader::~pvThumbnailLoader() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
    queue.clear();
    deferred.clear();
  }
  wake.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void pvThumbnailLoader::Enqueue(const wxString& location, bool inArchive) {
  {
    std::lock_guard<std::mutex> hold(lock);
    // wxString shares its buffer between copies; the worker gets its own.
    queue.push_back(Job{nextTicket++, generation, wxString(location.wc_str()), inArchive});
    AddWorkerLocked();
  }
  wake.notify_one();
}

void pvThumbnailLoader::Cancel() {
  {
    std::lock_guard<std::mutex> hold(lock);
    ++generation;
    queue.clear();
    done.clear();
    nextToTake = nextTicket;
  }
  wake.notify_all();
}

bool pvThumbnailLoader::TakeNext(Result& result) {
  bool last = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    auto first = done.find(nextToTake);
    if (first == done.end()) return false;
    result = std::move(first->second);
    done.erase(first);
    ++nextToTake;
    last = nextToTake == nextTicket && !deferred.empty();
  }
  if (last) wake.notify_all();
  return true;
}

size_t pvThumbnailLoader::Outstanding() const {
  std::lock_guard<std::mutex> hold(lock);
  return size_t(nextTicket - nextToTake);
}

void pvThumbnailLoader::Defer(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(lock);
    if (stopping) return;
    deferred.push_back(std::move(task));
    AddWorkerLocked();
  }
  wake.notify_one();
}

void pvThumbnailLoader::AddWorkerLocked() {
  if (int(workers.size()) < workerCount) workers.emplace_back([this] { Run(); });
}

void pvThumbnailLoader::Run() {
  // Below the GUI thread, so that input and painting go first when the
  // machine is busy; on Linux a thread has a nice value of its own.
  setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
  for (;;) {
    Job job;
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> hold(lock);
      // Deferred work waits until the panel has taken every thumbnail: the
      // last ones are still being added to the window when the workers are
      // done, and a worker storing thumbnails then takes the core the GUI
      // thread and the display server need.
      wake.wait(hold, [this] {
        return stopping || !queue.empty() || (!deferred.empty() && nextToTake == nextTicket);
      });
      if (stopping) return;
      if (queue.empty()) {
        task = std::move(deferred.front());
        deferred.pop_front();
      } else {
        job = std::move(queue.front());
        queue.pop_front();
      }
    }
    if (task) {
      task();
      continue;
    }
    Result result;
    result.image = maker(job.location, job.inArchive, later);
    result.location = job.location;
    result.inArchive = job.inArchive;
    std::lock_guard<std::mutex> hold(lock);
    if (job.generation == generation) done.emplace(job.ticket, std::move(result));
  }
}
