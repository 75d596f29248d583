#include "engine/pvLoadThread.h"

#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "engine/pvImageEngine.h"
#include "engine/pvTrace.h"

wxDEFINE_EVENT(pvEVT_LOAD_FINISHED, wxCommandEvent);

namespace {

void Trace(const char* text) {
  if (pvIsTraceEnabled()) pvTrace(wxString::Format(text, ThreadTag()));
}

}  // namespace

pvDecoder pvLoadThread::LoadFiBitmapDecoder() { return &LoadFiBitmap; }

pvLoadThread::pvLoadThread(wxEvtHandler* target, pvLoaderHost* host, pvDecoder decoder)
    : wxThread(wxTHREAD_DETACHED),
      host(host),
      cache(host ? host->GetCacheCapacity() : 10, std::move(decoder)),
      target(target) {
  cache.SetQueuedCallback([this] { Wake(); });
  cache.SetLanes(2);
  Trace("%s pvLoadThread: created...");
}

pvLoadThread::~pvLoadThread() {
  cache.ClearBmpHash();
  // The handshake's last act: the main thread may go on to shut the image
  // library down as soon as it sees the flag cleared, so nothing here may
  // touch FreeImage or the host afterwards.
  if (host) host->SetLoaderStopRequest(false);
}

bool pvLoadThread::Start(unsigned int priority) {
  if (Create() != wxTHREAD_NO_ERROR) return false;
  SetPriority(priority);
  return Run() == wxTHREAD_NO_ERROR;
}

void pvLoadThread::Stop() {
  pvLoaderHost* const waitOn = host;
  DetachTarget();
  if (waitOn) waitOn->SetLoaderStopRequest(true);
  Delete();
  // The thread may have deleted itself by now: only waitOn is used below.
  while (waitOn && waitOn->IsLoaderStopRequested()) wxMilliSleep(100);
}

void pvLoadThread::Wake() {
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    ++wakeGeneration;
  }
  wakeUp.notify_all();
}

unsigned long pvLoadThread::WaitForWake(unsigned long seen) {
  std::unique_lock<std::mutex> lock(wakeLock);
  wakeUp.wait_for(lock, std::chrono::milliseconds(200), [&] { return wakeGeneration != seen; });
  return wakeGeneration;
}

void pvLoadThread::ShownLane() {
  unsigned long seen = 0;
  while (!shownLaneStop) {
    wxString location;
    switch (cache.LoadNext(&location, true)) {
      case pvLoadStep::QueueEmpty:
        seen = WaitForWake(seen);
        break;
      case pvLoadStep::AlreadyCached:
        break;
      case pvLoadStep::Loaded:
        PostLoadFinished(location);
        break;
    }
  }
}

void pvLoadThread::DetachTarget() {
  wxMutexLocker lock(targetLock);
  target = nullptr;
}

FIBITMAP* pvLoadThread::GetFiBitmap(const wxString& location, bool inArchive, int width, int height,
                                    int rotation, int fast, bool* fullQuality) {
  const int rotationSetting = host ? host->GetRotationSetting() : 0;
  return cache.GetFiBitmap(location, inArchive, width, height, rotation, fast, rotationSetting,
                           fullQuality);
}

bool pvLoadThread::Prepend(const wxString& location, bool inArchive, int width, int height,
                           int rotation) {
  return cache.Prepend(location, inArchive, width, height, rotation);
}

void pvLoadThread::Seed(const wxString& location, bool inArchive, int width, int height,
                        int rotation, FIBITMAP* bitmap) {
  cache.Seed(location, inArchive, width, height, rotation, bitmap);
}

bool pvLoadThread::Append(const wxString& location, bool inArchive, int width, int height,
                          int rotation) {
  return cache.Append(location, inArchive, width, height, rotation);
}

void pvLoadThread::ClearQueue(bool keepPrepended) { cache.ClearQueue(keepPrepended); }

bool pvLoadThread::Replace(const wxString& location, FIBITMAP* bitmap, bool relative,
                           int rotation) {
  return cache.Replace(location, bitmap, relative, rotation);
}

void pvLoadThread::ClearBmpHash() { cache.ClearBmpHash(); }

wxThread::ExitCode pvLoadThread::Entry() {
  std::thread shownLane([this] { ShownLane(); });
  unsigned long seen = 0;
  while (!TestDestroy()) {
    wxString location;
    switch (cache.LoadNext(&location)) {
      case pvLoadStep::QueueEmpty:
        // Look again after 200 ms at the latest, so an end request is seen.
        seen = WaitForWake(seen);
        break;
      case pvLoadStep::AlreadyCached:
        break;
      case pvLoadStep::Loaded:
        PostLoadFinished(location);
        break;
    }
  }
  // The other lane finishes a decode under way first, as this one did.
  shownLaneStop = true;
  Wake();
  shownLane.join();
  Trace("%s Entry: exiting");
  cache.ClearBmpHash();
  // A detached thread deletes itself as it ends; wait until Delete is done
  // with this object.
  while (!deleteCalled) wxMilliSleep(1);
  return nullptr;
}

void pvLoadThread::OnDelete() { deleteCalled = true; }

void pvLoadThread::PostLoadFinished(const wxString& location) {
  // Checked and posted under targetLock, so that DetachTarget returning means
  // no post to the old target is in flight.
  wxMutexLocker lock(targetLock);
  if (!target || (host && host->IsQuitting())) return;
  auto* event = new wxCommandEvent(pvEVT_LOAD_FINISHED);
  event->SetString(location.Clone());
  target->QueueEvent(event);
}
