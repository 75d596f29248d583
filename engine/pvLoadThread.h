#ifndef PV_ENGINE_PVLOADTHREAD_H
#define PV_ENGINE_PVLOADTHREAD_H

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/pvBitmapCache.h"
#include "engine/pvFreeImage.h"
#include "engine/pvLoaderHost.h"

/// Posted to the loader's target when a full-quality load is stored; the
/// event's string is the location. It arrives through the target's pending
/// events, on the thread that processes them (the GUI thread).
wxDECLARE_EVENT(pvEVT_LOAD_FINISHED, wxCommandEvent);

/// The background loader: a detached thread that works off the request queue
/// of its bitmap cache, decoding at full quality outside every lock, and tells
/// the target about each stored picture; a second lane of its own takes the
/// requests of pictures being shown while the first one decodes a prefetch.
/// One per run.
///
/// Life: construct on the heap on the main thread, Start, use, Stop. A
/// detached thread deletes itself when it ends, so after Stop the pointer is
/// dangling. When Start fails the thread never ran: delete the object.
///
/// GetFiBitmap, Prepend, Append, ClearQueue, Replace and ClearBmpHash may be
/// called from any thread (the program calls them on the main thread) until
/// Stop is called.
class pvLoadThread : public wxThread {
 public:
  /// target receives pvEVT_LOAD_FINISHED and may be null; it is not owned.
  /// host must outlive the thread (Stop waits for its end) and is read for
  /// the cache capacity here, once.
  pvLoadThread(wxEvtHandler* target, pvLoaderHost* host, pvDecoder decoder = LoadFiBitmapDecoder());
  ~pvLoadThread() override;

  /// Creates the system thread, lowers its priority (0..100, default 50) and
  /// runs it. False when the thread could not be created; the caller then
  /// deletes the object and goes on without background loading.
  bool Start(unsigned int priority = 30);

  /// The exit handshake, main thread only, after a successful Start: stops
  /// events to the target, sets loaderStopRequest, asks the thread to end and
  /// sleeps 100 ms at a time until the thread has cleared the flag as its
  /// last act. A decode under way is finished first; requests still queued
  /// are dropped and every cached bitmap is released. The object is gone when
  /// this returns.
  void Stop();

  /// No event reaches the old target once this returns. Any thread.
  void DetachTarget();

  /// See pvBitmapCache: a new bitmap owned by the caller, or null.
  FIBITMAP* GetFiBitmap(const wxString& location, bool inArchive, int width, int height,
                        int rotation, int fast, bool* fullQuality = nullptr);
  bool Prepend(const wxString& location, bool inArchive, int width, int height, int rotation);
  void Seed(const wxString& location, bool inArchive, int width, int height, int rotation,
            FIBITMAP* bitmap);
  bool Append(const wxString& location, bool inArchive, int width, int height, int rotation);
  void ClearQueue(bool keepPrepended);
  bool Replace(const wxString& location, FIBITMAP* bitmap, bool relative, int rotation);
  void ClearBmpHash();

  /// The cache and queue, for inspection.
  const pvBitmapCache& GetCache() const { return cache; }

  /// LoadFiBitmap as a decoder.
  static pvDecoder LoadFiBitmapDecoder();

 protected:
  ExitCode Entry() override;
  /// Called by Delete on the deleting thread.
  void OnDelete() override;

 private:
  void PostLoadFinished(const wxString& location);

  // Set by OnDelete. Delete calls OnDelete after it has let the thread see
  // the request, so the thread waits for it before ending and deleting itself.
  std::atomic<bool> deleteCalled{false};

  // Wakes both lanes when a request is queued, so a full-quality load starts
  // at once instead of after the idle poll; never held with the cache's locks.
  void Wake();
  // Waits for the next Wake after `seen` (at most 200 ms); returns the
  // generation now.
  unsigned long WaitForWake(unsigned long seen);
  std::mutex wakeLock;
  std::condition_variable wakeUp;
  unsigned long wakeGeneration = 0;

  // The lane for the pictures being shown: a thread of the loader's own that
  // takes only prepended requests, so that a shown picture's full-quality
  // load never waits behind a prefetch that decodes for long (a large
  // picture, or one whose decoder hangs until its time limit). Started and
  // joined by Entry.
  void ShownLane();
  std::atomic<bool> shownLaneStop{false};

  pvLoaderHost* const host;
  pvBitmapCache cache;

  wxMutex targetLock;  // guards target; never held with the cache's locks
  wxEvtHandler* target;
};

#endif
