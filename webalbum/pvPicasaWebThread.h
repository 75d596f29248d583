#ifndef PV_WEBALBUM_PVPICASAWEBTHREAD_H
#define PV_WEBALBUM_PVPICASAWEBTHREAD_H

#include <atomic>

#include "tasks/pvTaskThread.h"
#include "webalbum/pvPicasaWebTask.h"

/// The worker of a web album task: uploads, downloads or deletes its items
/// one by one through the web album client. A failed item is counted and
/// the next one tried; a download that finds the disk full ends the task.
///
/// A transfer in progress watches for the main thread's requests through
/// the client's progress callback, which runs at least once a second: a
/// cancel abandons it and ends the task (the item is neither done nor
/// failed); a pause abandons it too, and the item is tried again from its
/// start once the task is resumed, so a paused task holds no connection.
class pvPicasaWebThread : public pvTaskThread {
 public:
  pvPicasaWebThread(pvPicasaWebTask& task, pvTaskEventSink* sink);

  /// One try at item `index` of `task`; true when it was done. Any thread.
  static bool Transfer(const pvPicasaWebTask& task, int index);

 private:
  int HandleItem(int index, bool* stop) override;
  void OnEndRequested() override;

  std::atomic<bool> endRequested{false};
};

#endif
