#ifndef PV_TESTS_ENGINE_PVENGINETESTSUPPORT_H
#define PV_TESTS_ENGINE_PVENGINETESTSUPPORT_H

// Helpers shared by the image engine's tests. Linking this file into a test
// binary also initialises the image library once for the whole run.

#include <gtest/gtest.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/pvFreeImage.h"

struct pvUnloadBitmap {
  void operator()(FIBITMAP* dib) const {
    if (dib) FreeImage_Unload(dib);
  }
};
using pvBitmapPtr = std::unique_ptr<FIBITMAP, pvUnloadBitmap>;

/// Colour (0xRRGGBB) of the pixel at (x, y) counted from the top row of a
/// top-row-first bitmap of any standard type.
unsigned long pvPixelColour(FIBITMAP* dib, int x, int y);

/// True when every channel of the two colours differs by at most `tolerance`.
bool pvColourNear(unsigned long a, unsigned long b, int tolerance = 48);

/// The colours at the centres of the four quadrants, as "RRGGBB RRGGBB
/// RRGGBB RRGGBB" (top left, top right, bottom left, bottom right) with each
/// colour snapped to the nearest of red, green, blue, white, black or "?".
std::string pvQuadrantNames(FIBITMAP* dib);

/// Quadrant names of a picture written by pvWritePicture (top left red, top
/// right green, bottom left blue, bottom right white).
inline const char* pvWrittenQuadrants() { return "red green blue white"; }

struct pvGpsPosition {
  unsigned degrees, minutes, secondsTimes100;  ///< latitude
  char latitudeRef;                            ///< 'N' or 'S'
  unsigned lonDegrees, lonMinutes, lonSecondsTimes100;
  char longitudeRef;  ///< 'E' or 'W'
};

/// The JPEG file `jpeg` with an Exif block inserted after its start marker:
/// the orientation tag when `orientation` is 1..8 and a GPS block when `gps`
/// is given.
std::string pvJpegWithExif(const std::string& jpeg, int orientation,
                           const pvGpsPosition* gps = nullptr);

/// The file URL of a local path, as the archive tree builds locations.
wxString pvFileUrl(const wxString& path);

/// Success when the two bitmaps are the same in every respect the engine
/// hands over: type, size, bits per pixel, pitch, masks, palette,
/// transparency, background, resolution, colour profile, pixel rows, every
/// tag of every metadata model and the embedded thumbnail; otherwise a
/// failure naming the first difference.
testing::AssertionResult pvSameBitmap(FIBITMAP* expected, FIBITMAP* actual);

/// Runs `action` with the process's stderr redirected into a file and returns
/// what was written there.
std::string pvCaptureStderr(const std::function<void()>& action);

#endif
