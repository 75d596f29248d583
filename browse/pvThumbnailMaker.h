#ifndef PV_BROWSE_PVTHUMBNAILMAKER_H
#define PV_BROWSE_PVTHUMBNAILMAKER_H

#include <wx/image.h>
#include <wx/string.h>

#include <functional>

class pvThumbnailCache;

/// Where a thumbnail came from, for tests and benchmarks.
enum class pvThumbnailSource { None, Cache, Embedded, Decoded };

/// The picture at `location` reduced to fit a box x box square;
/// not IsOk() when it cannot be read. Files are looked up in `cache` first,
/// then their embedded Exif thumbnail is tried, and only then the picture is
/// decoded (in a decoder process); what was not found in the cache is
/// stored there — at once, or, when `later` is given, by the task handed to
/// it (skipped if the file has changed meanwhile). Archive members, and
/// everything when `cache` is null, go straight to LoadThumbnailImage. Any
/// thread; `source` may be null.
wxImage pvMakeThumbnailImage(
    const wxString& location, bool inArchive, int box, const pvThumbnailCache* cache,
    pvThumbnailSource* source = nullptr,
    const std::function<void(std::function<void()> task)>& later = nullptr);

#endif
