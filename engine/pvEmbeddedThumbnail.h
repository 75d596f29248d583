#ifndef PV_ENGINE_PVEMBEDDEDTHUMBNAIL_H
#define PV_ENGINE_PVEMBEDDEDTHUMBNAIL_H

// The small preview that cameras store in a JPEG's Exif block. Reading it
// costs a fraction of a millisecond against tens for even a reduced decode
// of a large photograph, so thumbnails use it whenever it is good enough.

#include <wx/string.h>

#include "engine/pvFreeImage.h"

/// A new bitmap (top row first, owned by the caller) of the Exif thumbnail
/// embedded in the JPEG file at `path`, turned upright by the picture's Exif
/// orientation. Null when the file is no JPEG or has none, when its longer
/// side is shorter than `box`, or when its proportions differ from the
/// picture's (a padded preview). Any thread.
FIBITMAP* pvLoadEmbeddedThumbnail(const wxString& path, int box);

#endif
