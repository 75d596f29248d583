/*
 * Keeps decoded pictures by location, in order of last use, and fills itself ahead of need from a
 * queue that LoadNext works off. `cacheLock` guards `cache` and `order`, `queueLock` guards
 * `queue` and `inFlight`; no method holds both at once, and decoding happens outside both.
 * GetFiBitmap answers from the cache, waits for the loader, or decodes by itself. The cache owns
 * its bitmaps and hands out copies, because another thread may unload the stored one as soon as
 * the lock is free.
 */
#include "engine/pvBitmapCache.h"

#include <wx/stopwatch.h>

#include <algorithm>
#include <utility>

#include "engine/pvImageEngine.h"
#include "engine/pvTrace.h"

namespace {

// Formats the trace line only when someone listens: the hit path runs on
// every repaint of the view.
template <typename... Args>
void Trace(const char* format, const Args&... args) {
  // ThreadTag() fills the "%s" that every format passed here begins with.
  if (!pvIsTraceEnabled()) return;
  pvTrace(wxString::Format(format, ThreadTag(), args...));
}

// Remainder of a division by 4 with the sign of the dividend: -1 stays -1.
int ReduceTurns(int quarterTurns) { return quarterTurns % 4; }

// The same load: `prepended` only says where it was queued.
bool SameLoad(const pvLoadRequest& a, const pvLoadRequest& b) {
  return a.location == b.location && a.inArchive == b.inArchive && a.width == b.width &&
         a.height == b.height && a.rotation == b.rotation;
}

}  // namespace

// Zero turns give back `bitmap` itself, any other number a new bitmap with the old one left alone,
// and failure gives null. A caller must therefore compare the pointers before unloading either.
FIBITMAP* pvRotateQuarterTurns(FIBITMAP* bitmap, int quarterTurns) {
  if (!bitmap) return nullptr;
  // Brings any count into 0 to 3: -1 becomes 3 (270 degrees), 5 becomes 1.
  const int turns = ((quarterTurns % 4) + 4) % 4;
  if (turns == 0) return bitmap;
  // Rows are stored top first, so FreeImage's counter-clockwise angle turns
  // the picture clockwise on screen.
  const double degrees = 90.0 * turns;
  if (FIBITMAP* turned = FreeImage_Rotate(bitmap, degrees)) return turned;
  // FreeImage cannot turn every bit depth (4-bit palettes, for one); a
  // viewer should still show such a picture turned.
  FIBITMAP* wide = FreeImage_IsTransparent(bitmap) ? FreeImage_ConvertTo32Bits(bitmap)
                                                   : FreeImage_ConvertTo24Bits(bitmap);
  if (!wide) return nullptr;
  FIBITMAP* turned = FreeImage_Rotate(wide, degrees);
  FreeImage_Unload(wide);
  return turned;
}

pvBitmapCache::pvBitmapCache(int capacity, pvDecoder decoder)
    : capacity(capacity < 1 ? 1 : capacity), decoder(std::move(decoder)) {}

// Takes no lock, so no other thread may still be using the cache here.
pvBitmapCache::~pvBitmapCache() {
  for (auto& item : cache)
    if (item.second.bitmap) FreeImage_Unload(item.second.bitmap);
}

// Runs without a lock and gives the caller a bitmap to own, or null when there is no decoder or it
// fails.
FIBITMAP* pvBitmapCache::DecodeTurned(const wxString& location, bool inArchive, int width,
                                      int height, int rotation, int fast) const {
  FIBITMAP* bitmap = decoder ? decoder(location, inArchive, width, height, fast) : nullptr;
  FIBITMAP* turned = pvRotateQuarterTurns(bitmap, rotation);
  // The same pointer means no turn was needed, and unloading it would destroy the result.
  if (turned && turned != bitmap) {
    FreeImage_Unload(bitmap);
    return turned;
  }
  // A turn that failed leaves the picture upright rather than losing it.
  return bitmap;
}

// The result is the caller's to unload. `fast` other than 0 asks for a quick answer: the request
// goes to the front of the queue, and a preview is decoded here only if the loader does not
// deliver. `fast` 0 decodes at full quality here and stores the picture.
FIBITMAP* pvBitmapCache::GetFiBitmap(wxString location, bool inArchive, int width, int height,
                                     int rotation, int fast, int rotationSetting,
                                     bool* fullQuality) {
  // Holds for a decode made here; the branches that answer from the cache set it to true.
  if (fullQuality) *fullQuality = fast == 0;
  Trace("%s GetFiBitmap: getting %s, size=%dx%d, fast=%d", location, width, height, fast);
  Trace("%s GetFiBitmap: getting lock for check");
  bool hit = false;
  FIBITMAP* copy = nullptr;
  std::vector<pvImageMessage> hitMessages;
  {
    wxMutexLocker lock(cacheLock);
    Trace("%s GetFiBitmap: got lock for check");
    auto it = cache.find(location);
    if (it != cache.end()) {
      pvCacheEntry& entry = it->second;
      if (entry.width == width && entry.height == height) {
        Trace("%s GetFiBitmap: hit! %s", location);
        Trace("%s GetFiBitmap: mRotate=%d, rotate=%d, Rotate=%d", entry.rotation, rotation,
              rotationSetting);
        // Stored with 1 turn and asked for with 0, the difference is -1: the bitmap is turned by
        // 270 degrees and the entry's rotation becomes 0. The stored bitmap itself is replaced, so
        // the next repaint needs no turn. If turning fails, bitmap and rotation both stay as they
        // were and still match.
        const int difference = rotation - entry.rotation;
        if (ReduceTurns(difference) != 0) {
          FIBITMAP* turned = pvRotateQuarterTurns(entry.bitmap, difference);
          if (turned) {
            FreeImage_Unload(entry.bitmap);
            entry.bitmap = turned;
            entry.rotation = ReduceTurns(entry.rotation + difference);
          }
        }
        // A hit counts as use and puts off this entry's removal by StoreLoaded.
        MoveToEnd(location);
        // Only full-quality pictures are ever stored.
        if (fullQuality) *fullQuality = true;
        // An entry without a bitmap records a decode that failed; it counts as a hit, so the file
        // is not tried again on every repaint.
        copy = entry.bitmap ? FreeImage_Clone(entry.bitmap) : nullptr;
        hit = true;
        // Taken out of the entry, so that no later hit finds them again.
        hitMessages.swap(entry.messages);
        Trace("%s GetFiBitmap: unlock");
      } else {
        // A location is held in one size only; the old one makes way for the size now wanted.
        EraseBmpHash(location);
      }
    }
    if (!hit) {
      Trace("%s GetFiBitmap: miss! hash_size=%d", int(cache.size()));
      Trace("%s GetFiBitmap: unlock");
    }
  }
  if (hit) {
    // The loader's messages about a picture it decoded ahead are shown when
    // the picture is first asked for by a new show (fast); a picture shown
    // again after its preview has already said them. Outside the lock: the
    // GUI's handler may show a message box.
    if (fast != 0) pvRouteImageMessages(hitMessages);
    return copy;
  }

  if (fast != 0) {
    Prepend(location, inArchive, width, height, rotation);
    // True says only that the loader is done with the request. The entry may have been replaced or
    // removed since, hence the second look under the lock.
    if (AwaitLoader(location, inArchive, width, height, rotation)) {
      bool stored = false;
      FIBITMAP* result = nullptr;
      std::vector<pvImageMessage> messages;
      {
        wxMutexLocker lock(cacheLock);
        auto it = cache.find(location);
        if (it != cache.end() && it->second.width == width && it->second.height == height) {
          Trace("%s GetFiBitmap: the loader's %s", location);
          stored = true;
          MoveToEnd(location);
          // What the loader's decode said is this caller's to show, once.
          messages.swap(it->second.messages);
          // Unlike on a hit above, the stored bitmap stays as it is and only the caller's copy is
          // turned. The difference is no multiple of 4 in that branch, so the turn gives a new
          // bitmap and never the cache's own.
          const int difference = rotation - it->second.rotation;
          FIBITMAP* bitmap = it->second.bitmap;
          if (bitmap) {
            if (fullQuality) *fullQuality = true;
            result = ReduceTurns(difference) == 0 ? FreeImage_Clone(bitmap)
                                                  : pvRotateQuarterTurns(bitmap, difference);
          }
        }
      }
      // Routed outside the lock: the GUI's handler may show a message box.
      pvRouteImageMessages(messages);
      // Also returns the null of a failed load, rather than decoding the same picture a second
      // time.
      if (stored) return result;
    }
  }

  FIBITMAP* bitmap = DecodeTurned(location, inArchive, width, height, rotation, fast);
  // A preview is never stored; it belongs to the caller alone.
  if (fast != 0) return bitmap;

  Trace("%s GetFiBitmap: getting lock for update");
  wxMutexLocker lock(cacheLock);
  Trace("%s GetFiBitmap: got lock for update");
  // From here the cache owns `bitmap`, and the caller gets the clone made below.
  AddBmpHash(location, pvCacheEntry{width, height, ReduceTurns(rotation), bitmap, {}});
  copy = bitmap ? FreeImage_Clone(bitmap) : nullptr;
  Trace("%s GetFiBitmap: unlock");
  return copy;
}

// True when the load was seen running or next in line and has since left both places. False at
// once when nothing listens for queued work or the request is not about to be taken, and false
// when the time limit runs out.
bool pvBitmapCache::AwaitLoader(const wxString& location, bool inArchive, int width, int height,
                                int rotation) {
  if (!onQueued) return false;
  const pvLoadRequest wanted{location, inArchive, width, height, rotation, true};
  auto isThis = [&](const pvLoadRequest& request) { return SameLoad(request, wanted); };
  wxStopWatch waited;
  wxMutexLocker lock(queueLock);
  bool waitedForIt = false;
  for (;;) {
    const bool loadingThis = std::any_of(inFlight.begin(), inFlight.end(), isThis);
    // With 2 lanes and one load running, the front request is taken next and is worth waiting for.
    // With both lanes busy it is not, and the caller is better served by a preview.
    const bool takenNext = int(inFlight.size()) < lanes && !queue.empty() && isThis(queue.front());
    if (!loadingThis && !takenNext) return waitedForIt;
    // The limit covers the whole wait, not each slice.
    const long left = kLoaderWaitLimitMs - waited.Time();
    if (left <= 0) return false;
    waitedForIt = true;
    // In slices: a cleared queue or a stopped loader must not leave the
    // caller waiting for a signal that never comes.
    loadEnded.WaitTimeout(static_cast<unsigned long>(std::min(left, 50L)));
  }
}

bool pvBitmapCache::Prepend(wxString location, bool inArchive, int width, int height,
                            int rotation) {
  // Traced first, because `location` is moved into the queue below.
  if (pvIsTraceEnabled())
    pvTrace(ThreadTag() + wxString::Format("Prepend: %s, size=%dx%d", location, width, height));
  {
    wxMutexLocker lock(queueLock);
    queue.push_front(pvLoadRequest{std::move(location), inArchive, width, height, rotation, true});
  }
  // Called after the lock is released, so the handler may use the queue itself.
  if (onQueued) onQueued();
  return true;
}

bool pvBitmapCache::Append(wxString location, bool inArchive, int width, int height, int rotation) {
  Trace("%s Append: %s, size=%dx%d", location, width, height);
  {
    wxMutexLocker lock(queueLock);
    queue.push_back(pvLoadRequest{std::move(location), inArchive, width, height, rotation, false});
  }
  if (onQueued) onQueued();
  return true;
}

// Loads already in flight are not touched; they finish and are stored.
void pvBitmapCache::ClearQueue(bool keepPrepended) {
  wxMutexLocker lock(queueLock);
  if (!keepPrepended) {
    queue.clear();
    return;
  }
  std::deque<pvLoadRequest> kept;
  for (pvLoadRequest& request : queue)
    if (request.prepended) kept.push_back(std::move(request));
  queue.swap(kept);
}

// Clones `bitmap`, which stays the caller's. Only an entry already cached is changed, and its
// size, messages and place in the order remain. With `relative`, an entry at 3 turned by 2 ends at
// 1.
bool pvBitmapCache::Replace(wxString location, FIBITMAP* bitmap, bool relative, int rotation) {
  Trace("%s Replace: getting lock");
  wxMutexLocker lock(cacheLock);
  Trace("%s Replace: got lock");
  auto it = cache.find(location);
  if (it == cache.end()) {
    Trace("%s Replace: unlock");
    return false;
  }
  pvCacheEntry& entry = it->second;
  if (entry.bitmap) FreeImage_Unload(entry.bitmap);
  entry.bitmap = bitmap ? FreeImage_Clone(bitmap) : nullptr;
  entry.rotation = ReduceTurns(relative ? entry.rotation + rotation : rotation);
  Trace("%s Replace: unlock");
  return true;
}

void pvBitmapCache::ClearBmpHash() {
  {
    wxMutexLocker lock(cacheLock);
    // Nothing to clear ends here without a trace. The lock is given up in between, so the second
    // part clears whatever is there by then.
    if (cache.empty() && order.IsEmpty()) return;
  }
  Trace("%s ClearBmpHash: getting lock");
  wxMutexLocker lock(cacheLock);
  Trace("%s ClearBmpHash: got lock");
  for (auto& item : cache)
    if (item.second.bitmap) FreeImage_Unload(item.second.bitmap);
  cache.clear();
  order.Clear();
  Trace("%s ClearBmpHash: unlock");
}

// Does one request from start to end on the calling thread: take it, check the cache, decode,
// store, report it finished. Up to `lanes` such calls are what AwaitLoader reckons with.
pvLoadStep pvBitmapCache::LoadNext(wxString* location, bool prependedOnly) {
  pvLoadRequest request;
  {
    wxMutexLocker lock(queueLock);
    // Looking at the front is enough: Prepend adds only in front and Append only behind, so no
    // prepended request can stand after an appended one.
    if (queue.empty() || (prependedOnly && !queue.front().prepended)) return pvLoadStep::QueueEmpty;
    request = std::move(queue.front());
    queue.pop_front();
    // In flight from the moment it leaves the queue: a caller of
    // GetFiBitmap waiting for this request must never find it in neither
    // place, or it would decode a preview beside the loader.
    inFlight.push_back(request);
  }
  if (location) *location = request.location;

  bool cached = false;
  Trace("%s Entry: getting lock for check");
  {
    wxMutexLocker lock(cacheLock);
    Trace("%s Entry: got lock for check");
    auto it = cache.find(request.location);
    if (it != cache.end()) {
      if (it->second.width == request.width && it->second.height == request.height)
        cached = true;
      else
        EraseBmpHash(request.location);
    }
    Trace("%s Entry: unlock");
  }

  // Neither lock is held while decoding, so hits on other pictures go on meanwhile.
  if (!cached) {
    Trace("%s Entry: %s, size=%dx%d", request.location, request.width, request.height);
    FIBITMAP* bitmap = nullptr;
    std::vector<pvImageMessage> messages;
    {
      // The picture's messages must not be lost on this thread: the entry
      // keeps them for whoever first asks for the picture (GetFiBitmap).
      pvImageMessageCollector collector;
      bitmap = DecodeTurned(request.location, request.inArchive, request.width, request.height,
                            request.rotation, 0);
      messages = collector.Take();
    }
    // Must come before the request leaves `inFlight`: a waiting GetFiBitmap looks into the cache
    // as soon as it is gone from there, and would find nothing.
    StoreLoaded(request, bitmap, std::move(messages));
  }
  wxMutexLocker lock(queueLock);
  // Removes one match only, as the same load may be in flight in two lanes and each takes out its
  // own.
  auto done = std::find_if(inFlight.begin(), inFlight.end(),
                           [&](const pvLoadRequest& taken) { return SameLoad(taken, request); });
  if (done != inFlight.end()) inFlight.erase(done);
  // Wakes all waiters, since they may be waiting for different loads; each checks again for its
  // own.
  loadEnded.Broadcast();
  return cached ? pvLoadStep::AlreadyCached : pvLoadStep::Loaded;
}

// Puts in a picture decoded elsewhere, as if the loader had made it. The cache takes over
// `bitmap`, which the caller must not unload; null is ignored.
void pvBitmapCache::Seed(const wxString& location, bool inArchive, int width, int height,
                         int rotation, FIBITMAP* bitmap) {
  if (!bitmap) return;
  StoreLoaded(pvLoadRequest{location, inArchive, width, height, rotation, false}, bitmap);
}

void pvBitmapCache::StoreLoaded(const pvLoadRequest& request, FIBITMAP* bitmap,
                                std::vector<pvImageMessage> messages) {
  Trace("%s Entry: getting lock for update");
  wxMutexLocker lock(cacheLock);
  Trace("%s Entry: got lock for update");
  // The main thread may have stored this location while we decoded; ours
  // replaces it, so it must not count against the room made below.
  if (cache.find(request.location) != cache.end()) EraseBmpHash(request.location);
  // Leaves at least one place free: with a capacity of 3 and 3 entries, the longest unused one
  // goes. A loop, because GetFiBitmap adds entries without making room.
  while (!order.IsEmpty() && int(order.GetCount()) >= capacity) {
    // A copy, since EraseBmpHash removes this very element from `order` while still using the
    // name.
    const wxString oldest = order[0];
    Trace("%s Entry: remove %s", oldest);
    EraseBmpHash(oldest);
  }
  AddBmpHash(request.location,
             pvCacheEntry{request.width, request.height, ReduceTurns(request.rotation), bitmap,
                          std::move(messages)});
  Trace("%s Entry: unlock");
}

// Needs `cacheLock` held, and takes over the entry's bitmap. A different bitmap stored before is
// unloaded. A location already in `order` keeps its place.
void pvBitmapCache::AddBmpHash(const wxString& location, const pvCacheEntry& entry) {
  auto it = cache.find(location);
  if (it != cache.end()) {
    Trace("%s AddBmpHash: has it in cache already?!");
    if (it->second.bitmap && it->second.bitmap != entry.bitmap) FreeImage_Unload(it->second.bitmap);
    it->second = entry;
  } else {
    cache[location] = entry;
  }
  if (order.Index(location) == wxNOT_FOUND) order.Add(location);
  Trace("%s AddBmpHash: added! #hash=%d, #cache=%d", int(cache.size()), int(order.GetCount()));
}

// Needs `cacheLock` held. Unloads the bitmap and takes the location out of both `cache` and
// `order`, which must name the same pictures for the trimming in StoreLoaded to work.
void pvBitmapCache::EraseBmpHash(const wxString& location) {
  auto it = cache.find(location);
  if (it == cache.end()) {
    Trace("%s EraseBmpHash: not in cache?!");
    return;
  }
  if (it->second.bitmap)
    FreeImage_Unload(it->second.bitmap);
  else
    Trace("%s EraseBmpHash: is null?!");
  cache.erase(it);
  for (int at = order.Index(location); at != wxNOT_FOUND; at = order.Index(location))
    order.RemoveAt(size_t(at));
  if (cache.find(location) != cache.end()) Trace("%s EraseBmpHash: is not removed from cache?!");
  Trace("%s EraseBmpHash: erased! #hash=%d, #cache=%d", int(cache.size()), int(order.GetCount()));
}

// The end of `order` is the most recently used, the front the next to be removed. Needs
// `cacheLock` held.
void pvBitmapCache::MoveToEnd(const wxString& location) {
  for (int at = order.Index(location); at != wxNOT_FOUND; at = order.Index(location))
    order.RemoveAt(size_t(at));
  order.Add(location);
}

wxArrayString pvBitmapCache::GetOrder() const {
  wxMutexLocker lock(cacheLock);
  wxArrayString copy;
  // Clone gives each string a buffer of its own, so the caller's list shares none with the cache
  // once the lock is free.
  for (const wxString& location : order) copy.Add(location.Clone());
  return copy;
}

bool pvBitmapCache::GetEntryState(wxString location, pvCacheEntryState& state) const {
  wxMutexLocker lock(cacheLock);
  auto it = cache.find(location);
  if (it == cache.end()) return false;
  const pvCacheEntry& entry = it->second;
  // Width and height are the size the picture was asked for; the bitmap's own size, which may
  // differ, is given separately and is 0 without a bitmap.
  state.width = entry.width;
  state.height = entry.height;
  state.rotation = entry.rotation;
  state.hasBitmap = entry.bitmap != nullptr;
  state.bitmapWidth = entry.bitmap ? int(FreeImage_GetWidth(entry.bitmap)) : 0;
  state.bitmapHeight = entry.bitmap ? int(FreeImage_GetHeight(entry.bitmap)) : 0;
  return true;
}

// A snapshot of what still waits; requests already in flight are not in it.
std::vector<pvLoadRequest> pvBitmapCache::GetQueue() const {
  wxMutexLocker lock(queueLock);
  std::vector<pvLoadRequest> copy;
  for (const pvLoadRequest& request : queue) {
    copy.push_back(request);
    copy.back().location = request.location.Clone();
  }
  return copy;
}
