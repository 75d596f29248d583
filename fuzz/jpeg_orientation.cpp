// The Exif orientation of a JPEG, read by the program itself before a
// lossless turn.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/pvJpegTransform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int orientation = pvJpegOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  return 0;
}
