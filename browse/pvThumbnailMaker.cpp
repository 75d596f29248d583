#include "browse/pvThumbnailMaker.h"

#include <algorithm>
#include <memory>

#include "browse/pvThumbnailCache.h"
#include "engine/pvEmbeddedThumbnail.h"
#include "engine/pvFileStamp.h"
#include "engine/pvImageEngine.h"
#include "engine/pvResample.h"

wxImage pvMakeThumbnailImage(const wxString& location, bool inArchive, int box,
                             const pvThumbnailCache* cache, pvThumbnailSource* source,
                             const std::function<void(std::function<void()> task)>& later) {
  if (source) *source = pvThumbnailSource::None;
  if (inArchive || !cache) {
    wxImage image = LoadThumbnailImage(location, inArchive, box, box);
    if (source && image.IsOk()) *source = pvThumbnailSource::Decoded;
    return image;
  }
  pvThumbnailSource from = pvThumbnailSource::Cache;
  FIBITMAP* dib = cache->Read(location, pvThumbnailCache::kNormal);
  const bool inNormal = dib != nullptr;
  // The version about to be read, so that a deferred store can tell it is
  // still the file's; nothing is stored for a thumbnail the cache gave.
  pvFileStamp readStamp;
  const bool stamped = !inNormal && later && pvReadFileStamp(location, readStamp);
  if (!dib) dib = cache->Read(location, pvThumbnailCache::kLarge);
  if (!dib) {
    from = pvThumbnailSource::Embedded;
    dib = pvLoadEmbeddedThumbnail(location, box);
  }
  if (!dib) {
    from = pvThumbnailSource::Decoded;
    dib = LoadFiBitmap(location, false, pvThumbnailCache::kNormal, pvThumbnailCache::kNormal, 0);
  }
  if (!dib) return wxImage();
  if (!inNormal && !later) {
    cache->Write(location, pvThumbnailCache::kNormal, dib);
  } else if (!inNormal && stamped) {
    std::shared_ptr<FIBITMAP> keep(FreeImage_Clone(dib), FreeImage_Unload);
    if (keep) {
      const pvThumbnailCache target = *cache;
      const wxString path(location.wc_str());
      later([target, path, keep, readStamp] {
        pvFileStamp now;
        // Rewritten since: this thumbnail would show the old picture.
        if (pvReadFileStamp(path, now) && now == readStamp)
          target.Write(path, pvThumbnailCache::kNormal, keep.get());
      });
    }
  }
  // The renditions above are larger than the box; like LoadFiBitmap's own
  // they are brought within it.
  if (box < int(std::max(FreeImage_GetWidth(dib), FreeImage_GetHeight(dib)))) {
    if (FIBITMAP* reduced = pvMakeThumbnail(dib, box)) {
      FreeImage_Unload(dib);
      dib = reduced;
    }
  }
  wxImage image;
  FiBitmapToImage(dib, image);
  FreeImage_Unload(dib);
  if (source && image.IsOk()) *source = from;
  return image;
}
