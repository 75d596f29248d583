#ifndef PV_ENGINE_PVJPEGDECODER_H
#define PV_ENGINE_PVJPEGDECODER_H

// JPEG decoding straight through TurboJPEG, for speed: FreeImage's JPEG
// reader feeds libjpeg 4 KB at a time and stores rows bottom up, which costs
// 10-15 % over a direct decode that the engine then has to flip. The result
// is the bitmap FreeImage's reader would give for the same flags
// (JPEG_EXIFROTATE and a size hint), pixels, metadata and original-size
// marker alike, except that its rows are already top row first.

#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "engine/pvFreeImage.h"

/// Decodes the JPEG picture held in `data` at the scale the size hint asks
/// for (1/2, 1/4 or 1/8 when the longer side divided by `sizeHint` reaches
/// 2, 4 or 8; the original-size marker is set whenever the scale was
/// reduced) and turns it upright by its Exif orientation. Returns a new
/// top-row-first bitmap that carries the picture's metadata, colour profile
/// and resolution, and puts into `messages` the library's texts about damage
/// it decoded around (for the caller to route). Returns null for anything it
/// does not handle in the same way as FreeImage (CMYK pictures, 12-bit
/// samples, damage that stops the decoder, no memory); the caller then loads
/// the picture through FreeImage, which reports its own messages. Any thread.
FIBITMAP* pvDecodeJpeg(const unsigned char* data, size_t size, int sizeHint,
                       std::vector<wxString>& messages);

#endif
