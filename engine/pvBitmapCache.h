#ifndef PV_ENGINE_PVBITMAPCACHE_H
#define PV_ENGINE_PVBITMAPCACHE_H

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <deque>
#include <functional>
#include <vector>

#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"

/// A decoded picture kept by the cache. width and height are the size the
/// entry was requested at (0 x 0: full size), not the bitmap's own size.
/// rotation is in quarter turns, clockwise positive, kept within -3..3.
/// The entry owns bitmap, which is null for a location that failed to decode.
struct pvCacheEntry {
  int width = 0;
  int height = 0;
  int rotation = 0;
  FIBITMAP* bitmap = nullptr;
  /// The messages of the loader's decode of a prepended request, kept for
  /// the caller that waits for it instead of decoding a preview itself.
  std::vector<pvImageMessage> messages;
};

/// What the cache reports about an entry without handing out its bitmap.
struct pvCacheEntryState {
  int width = 0;
  int height = 0;
  int rotation = 0;
  bool hasBitmap = false;
  int bitmapWidth = 0;
  int bitmapHeight = 0;
};

/// A pending load. prepended marks the full-quality loads asked for by a
/// cache miss or a crop, which a new prefetch leaves in place.
struct pvLoadRequest {
  wxString location;
  bool inArchive = false;
  int width = 0;
  int height = 0;
  int rotation = 0;
  bool prepended = false;
};

/// Decodes a location the way LoadFiBitmap does: (location, inArchive, width,
/// height, fast) -> a new bitmap owned by the caller, or null. Called from
/// the main thread and the loader thread at the same time.
using pvDecoder = std::function<FIBITMAP*(const wxString&, bool, int, int, int)>;

/// What one step of the loader did.
enum class pvLoadStep {
  QueueEmpty,     ///< nothing was queued
  AlreadyCached,  ///< the front request was already cached at its size
  Loaded,         ///< the front request was decoded and stored (maybe as null)
};

WX_DECLARE_STRING_HASH_MAP(pvCacheEntry, pvCacheEntryMap);

/// `bitmap` turned by a number of quarter turns, clockwise on screen for
/// positive counts (rows stored top first). A count that is a multiple of 4
/// returns `bitmap` itself; otherwise a new bitmap that the caller owns, the
/// original staying with its owner. Null in, or a failed turn, gives null.
FIBITMAP* pvRotateQuarterTurns(FIBITMAP* bitmap, int quarterTurns);

/// The cache of decoded pictures and the queue of load requests behind the
/// background loader. Needs no display and no running thread: the loader
/// thread calls LoadNext in a loop, tests call it directly.
///
/// Two locks: cacheLock guards the entries and their order of use, queueLock
/// guards the queue. No member ever holds both at once, and decoding always
/// runs with neither held, so every public member may be called from any
/// thread, including from inside the decoder. Bitmaps going out are copies
/// the caller owns; bitmaps coming in are copied.
class pvBitmapCache {
 public:
  /// capacity: how many entries LoadNext keeps at most (values below 1 count
  /// as 1). decoder: LoadFiBitmap in the program, a wrapper of it in tests.
  explicit pvBitmapCache(int capacity, pvDecoder decoder);
  ~pvBitmapCache();
  pvBitmapCache(const pvBitmapCache&) = delete;
  pvBitmapCache& operator=(const pvBitmapCache&) = delete;

  /// The picture at `location` for a view of width x height (0 x 0: full
  /// size), turned by `rotation` quarter turns. A hit (an entry of that size)
  /// turns the entry in place when its rotation differs, makes it the most
  /// recently used and returns a copy. A miss decodes on the calling thread:
  /// with fast 0 at full quality, stored and returned as a copy; with any
  /// other fast factor as a coarse preview that is returned without being
  /// stored, after queueing the full-quality load at the front.
  /// Returns a new bitmap owned by the caller, or null when the location does
  /// not decode (such a location is cached as null and not decoded again
  /// until its entry goes). rotationSetting only appears in the trace.
  ///
  /// A preview is not decoded when a loader serves the queue (a queued
  /// callback is set) and is idle or already decoding this very request: the
  /// preview would only compete with that decode for the processor, or wait
  /// for it in the decoder, so the caller waits for the full-quality picture
  /// instead (at most kLoaderWaitLimit) and `fullQuality`, when given, is set.
  FIBITMAP* GetFiBitmap(wxString location, bool inArchive, int width, int height, int rotation,
                        int fast, int rotationSetting = 0, bool* fullQuality = nullptr);
  static constexpr long kLoaderWaitLimitMs = 15000;

  /// Queue a load at the front (marked prepended) or at the back. Return true.
  /// Called, outside both locks, after every request is queued; set once
  /// before any other thread uses the cache. The loader wakes up on it.
  void SetQueuedCallback(std::function<void()> callback) { onQueued = std::move(callback); }
  bool Prepend(wxString location, bool inArchive, int width, int height, int rotation);
  bool Append(wxString location, bool inArchive, int width, int height, int rotation);
  /// Stores `bitmap` (taken over, not null) as the entry of `location` at
  /// that request, as LoadNext stores what it decodes: for a picture decoded
  /// before the cache existed.
  void Seed(const wxString& location, bool inArchive, int width, int height, int rotation,
            FIBITMAP* bitmap);
  /// Drop every request when keepPrepended is false; otherwise only the
  /// appended ones, so queued full-quality loads survive a new prefetch.
  void ClearQueue(bool keepPrepended);

  /// Put a copy of `bitmap` (not taken over; may be null) in place of the
  /// cached entry of `location`, keeping the entry's size. Its rotation
  /// becomes `rotation`, or the entry's plus `rotation` when relative.
  /// False when the location is not cached.
  bool Replace(wxString location, FIBITMAP* bitmap, bool relative, int rotation);

  /// Release every entry; does nothing (and traces nothing) when empty.
  void ClearBmpHash();

  /// One step of the loader: take the front request; unless it is cached at
  /// its size, decode it at full quality, make room by evicting the least
  /// recently used entries down to capacity - 1 and store it (null when it
  /// did not decode). `location` receives the request's location unless the
  /// queue was empty.
  /// With `prependedOnly`, the front request is taken only when it is
  /// prepended (a picture being shown); otherwise QueueEmpty. Several
  /// threads may call this at once (see SetLanes).
  pvLoadStep LoadNext(wxString* location, bool prependedOnly = false);

  /// How many threads call LoadNext (default 1). A caller of GetFiBitmap
  /// waits for the loader rather than decoding a preview only while one of
  /// them is free to take its request. Set before the threads start.
  void SetLanes(int count) { lanes = count < 1 ? 1 : count; }

  /// Introspection, each a snapshot taken under its lock.
  wxArrayString GetOrder() const;
  bool GetEntryState(wxString location, pvCacheEntryState& state) const;
  std::vector<pvLoadRequest> GetQueue() const;
  int GetCapacity() const { return capacity; }

 private:
  std::function<void()> onQueued;
  // Both need cacheLock held by the caller.
  void AddBmpHash(const wxString& location, const pvCacheEntry& entry);
  void EraseBmpHash(const wxString& location);
  void MoveToEnd(const wxString& location);
  // Takes cacheLock itself.
  void StoreLoaded(const pvLoadRequest& request, FIBITMAP* bitmap,
                   std::vector<pvImageMessage> messages = {});

  FIBITMAP* DecodeTurned(const wxString& location, bool inArchive, int width, int height,
                         int rotation, int fast) const;

  const int capacity;
  const pvDecoder decoder;

  mutable wxMutex cacheLock;
  wxArrayString order;  // least recently used first
  pvCacheEntryMap cache;

  mutable wxMutex queueLock;
  std::deque<pvLoadRequest> queue;  // front first
  // The requests LoadNext decodes, while it does; under queueLock.
  std::vector<pvLoadRequest> inFlight;
  int lanes = 1;
  wxCondition loadEnded{queueLock};
  /// Waits, outside cacheLock, while the loader decodes or is about to take
  /// this request; true when it stored it.
  bool AwaitLoader(const wxString& location, bool inArchive, int width, int height, int rotation);
};

#endif
