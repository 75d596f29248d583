#ifndef PV_ENGINE_PVBITMAPWIRE_H
#define PV_ENGINE_PVBITMAPWIRE_H

// A bitmap flattened into one block of bytes, so that a decoder process can
// hand it over through shared memory and the program can rebuild the same
// bitmap: type, size, bits per pixel, colour masks, palette, transparency
// table, background colour, resolution, colour profile, pixel rows, every
// tag of every metadata model and the embedded thumbnail. The block is made
// and read on the same machine by the same build, so numbers are stored in
// the machine's own byte order. Pure functions; any thread.

#include <cstddef>

#include "engine/pvFreeImage.h"

/// Bytes pvWriteBitmapWire needs for `dib`; 0 for a null bitmap or one
/// without pixels.
size_t pvBitmapWireSize(FIBITMAP* dib);

/// Writes `dib` into `out`, which holds `size` bytes and must hold at least
/// pvBitmapWireSize(dib). False when the bitmap cannot be written.
bool pvWriteBitmapWire(FIBITMAP* dib, unsigned char* out, size_t size);

/// A new bitmap rebuilt from a block written by pvWriteBitmapWire, owned by
/// the caller; null when the block is damaged, truncated or the bitmap
/// cannot be allocated. Never reads outside [data, data + size).
FIBITMAP* pvReadBitmapWire(const unsigned char* data, size_t size);

#endif
