// The quick decoder for JPEGs reduced to an eighth: whatever it accepts,
// libjpeg-turbo must decode without a warning, to a picture of the same size.

#include <turbojpeg.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/pvJpegDcDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tjhandle tj = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                          &colorspace) != 0 ||
      width > 4096 || height > 4096) {
    tjDestroy(tj);
    return 0;
  }
  const bool grey = colorspace == TJCS_GRAY;
  const int w = (width + 7) / 8, h = (height + 7) / 8, pitch = w * (grey ? 1 : 3);
  std::vector<unsigned char> ours(size_t(pitch) * size_t(h)), theirs(ours.size());
  for (const bool coarse : {false, true}) {
    if (!pvDecodeJpegDc(data, size, ours.data(), w, h, pitch, grey, coarse)) continue;
    // TurboJPEG picks a larger scale for pictures a pixel wide or high.
    if (width < 2 || height < 2) continue;
    if (tjDecompress2(tj, data, static_cast<unsigned long>(size), theirs.data(), w, pitch, h,
                      grey ? TJPF_GRAY : TJPF_BGR, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
      std::abort();  // accepted what libjpeg-turbo warns about or refuses
    }
  }
  tjDestroy(tj);
  return 0;
}
