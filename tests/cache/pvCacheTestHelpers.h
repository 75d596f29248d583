#ifndef PV_TESTS_CACHE_PVCACHETESTHELPERS_H
#define PV_TESTS_CACHE_PVCACHETESTHELPERS_H

#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <memory>

#include "engine/pvBitmapCache.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"

/// Counts the decodes that go through a cache, per thread, and hands each to
/// the real LoadFiBitmap. Shared by the decoder copies the cache keeps.
struct pvDecodeCounter {
  std::atomic<int> onMain{0};
  std::atomic<int> onWorker{0};
  int Total() const { return onMain + onWorker; }
};

inline pvDecoder pvCountingDecoder(std::shared_ptr<pvDecodeCounter> counter) {
  return [counter](const wxString& location, bool inArchive, int width, int height, int fast) {
    ++(wxThread::IsMain() ? counter->onMain : counter->onWorker);
    return LoadFiBitmap(location, inArchive, width, height, fast);
  };
}

/// The test picture quadrant (0xRRGGBB, as pvPictureQuadrantColour gives)
/// nearest to the pixel at a quarter of the width and height from the top
/// left, reading rows top first as every bitmap of the program stores them.
inline unsigned long pvTopLeftQuadrant(FIBITMAP* bitmap) {
  const int width = int(FreeImage_GetWidth(bitmap));
  const int height = int(FreeImage_GetHeight(bitmap));
  const int bytes = int(FreeImage_GetBPP(bitmap) / 8);
  const BYTE* pixel = FreeImage_GetScanLine(bitmap, height / 4) + (width / 4) * bytes;
  const int r = pixel[FI_RGBA_RED], g = pixel[FI_RGBA_GREEN], b = pixel[FI_RGBA_BLUE];
  const unsigned long colours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
  unsigned long best = 0;
  long bestDistance = -1;
  for (unsigned long c : colours) {
    const long dr = r - long((c >> 16) & 0xff), dg = g - long((c >> 8) & 0xff),
               db = b - long(c & 0xff);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = c;
    }
  }
  return best;
}

/// Which quadrant of the upright test picture shows at the top left after a
/// number of clockwise quarter turns.
inline unsigned long pvTopLeftAfterTurns(int quarterTurns) {
  switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
      return 0x0000ff;  // the bottom left comes up
    case 2:
      return 0xffffff;
    case 3:
      return 0x00ff00;
    default:
      return 0xff0000;
  }
}

#endif
