#ifndef PV_TESTS_VIEW_PVVIEWTESTSUPPORT_H
#define PV_TESTS_VIEW_PVVIEWTESTSUPPORT_H

// Helpers shared by the picture view's tests: owning bitmap handles, pixel
// reads on top-row-first bitmaps and Exif orientation fixtures.

#include <wx/string.h>

#include <memory>
#include <string>

#include "engine/pvFreeImage.h"

struct pvViewUnloadBitmap {
  void operator()(FIBITMAP* dib) const {
    if (dib) FreeImage_Unload(dib);
  }
};
using pvViewBitmap = std::unique_ptr<FIBITMAP, pvViewUnloadBitmap>;

/// 0xRRGGBB of the pixel at (x, y) counted from the top row of a
/// top-row-first bitmap; 0 outside it.
unsigned long pvViewPixel(FIBITMAP* dib, int x, int y);

/// The colours at the centres of the four quadrants (top left, top right,
/// bottom left, bottom right), each snapped to "red", "green", "blue",
/// "white", "black" or "?", joined by blanks. A picture written by
/// pvWritePicture reads "red green blue white".
std::string pvViewQuadrants(FIBITMAP* dib);

/// True when both bitmaps have the same size and identical pixels (as
/// 24-bit colours).
bool pvViewSamePixels(FIBITMAP* a, FIBITMAP* b);

/// Sets the Exif orientation of a JPEG file with exiftool; false when
/// exiftool is missing or fails.
bool pvViewSetOrientation(const wxString& path, int orientation);
/// True when exiftool can be run.
bool pvViewHaveExiftool();

#endif
