#ifndef PV_BROWSE_PVTHUMBNAILLOADER_H
#define PV_BROWSE_PVTHUMBNAILLOADER_H

// Makes thumbnails on a few worker threads and hands them back in the order
// they were asked for, so that the panel's grid fills in a fixed order while
// the pictures decode side by side. The workers never touch a window: the
// GUI thread takes finished images with TakeNext and makes the buttons.

#include <wx/image.h>
#include <wx/string.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class pvThumbnailLoader {
 public:
  /// Work that may wait until every thumbnail is made and taken.
  using Later = std::function<void(std::function<void()> task)>;
  /// Turns a location into a thumbnail image (not IsOk() on failure). It
  /// runs on the workers, several at once; what it hands to `later` runs on
  /// a worker once every thumbnail asked for is made and taken (see Defer).
  using Maker =
      std::function<wxImage(const wxString& location, bool inArchive, const Later& later)>;

  struct Result {
    wxString location;
    bool inArchive = false;
    wxImage image;
  };

  /// `workers` threads (0: one per processor), started on the first request.
  explicit pvThumbnailLoader(Maker maker, int workers = 0);
  /// Drops what is queued and waits for the running thumbnails to end.
  ~pvThumbnailLoader();
  pvThumbnailLoader(const pvThumbnailLoader&) = delete;
  pvThumbnailLoader& operator=(const pvThumbnailLoader&) = delete;

  /// Queues a thumbnail after every other. Any thread.
  void Enqueue(const wxString& location, bool inArchive);
  /// Forgets every queued and unfinished thumbnail; those being made are
  /// thrown away when done. Any thread.
  void Cancel();
  /// The next thumbnail in request order when it is finished: true and
  /// `result` filled. False while it is still being made or none is left.
  /// The image passes to the caller's thread. Any one thread at a time.
  bool TakeNext(Result& result);
  /// Thumbnails asked for and not yet taken.
  size_t Outstanding() const;
  /// Runs `task` on a worker once every thumbnail asked for has been made
  /// and taken: work the panel does not wait for (storing thumbnails for the
  /// next visit) must not hold up the ones still to be shown. Cancel leaves
  /// such tasks; those not started when the loader goes are dropped. Any
  /// thread.
  void Defer(std::function<void()> task);

 private:
  struct Job {
    long ticket;
    long generation;
    wxString location;
    bool inArchive;
  };
  void Run();
  // Adds a worker while there are fewer than workerCount; the lock is held.
  void AddWorkerLocked();

  Maker maker;
  Later later;
  int workerCount;
  std::vector<std::thread> workers;
  mutable std::mutex lock;
  std::condition_variable wake;
  std::deque<Job> queue;
  std::deque<std::function<void()>> deferred;
  std::map<long, Result> done;
  long nextTicket = 0;
  long nextToTake = 0;
  long generation = 0;
  bool stopping = false;
};

#endif
