// The block a decoder process hands back: a decoder that misbehaves (or was
// subverted by a picture) must not be able to crash the program with it.

#include <cstddef>
#include <cstdint>

#include "engine/pvBitmapWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = (FreeImage_Initialise(FALSE), true);
  (void)initialised;
  FIBITMAP* dib = pvReadBitmapWire(data, size);
  if (dib) {
    // What comes back can be handed over again.
    const size_t again = pvBitmapWireSize(dib);
    FreeImage_Unload(dib);
    if (again == 0) return 0;
  }
  return 0;
}
