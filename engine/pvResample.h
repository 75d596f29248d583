#ifndef PV_ENGINE_PVRESAMPLE_H
#define PV_ENGINE_PVRESAMPLE_H

#include "engine/pvFreeImage.h"

/// FreeImage_Rescale, faster where the engine spends its time: for 8-bit
/// grey, 24-bit and 32-bit bitmaps with the box or bilinear filter the
/// picture is resampled here with FreeImage's own filter weights in fixed
/// point (a result differs from FreeImage's by rounding only, at most one
/// level per channel); every other bitmap or filter goes to
/// FreeImage_Rescale. The source stays the caller's; the result is a new
/// bitmap carrying the source's metadata, resolution and colour profile, or
/// null when the size is not positive or memory runs out. Any thread.
FIBITMAP* pvRescale(FIBITMAP* source, int width, int height, FREE_IMAGE_FILTER filter);

/// FreeImage_MakeThumbnail(source, box, TRUE) through pvRescale: the same
/// size (the longer side `box`, the other in proportion) and bilinear
/// filter, about six times faster for the bitmaps pvRescale handles itself.
/// A picture within the box both ways is copied. Null when `box` is not
/// positive or memory runs out. Any thread.
FIBITMAP* pvMakeThumbnail(FIBITMAP* source, int box);

#endif
