#ifndef PV_ENGINE_PVBMPDECODER_H
#define PV_ENGINE_PVBMPDECODER_H

// Windows bitmaps whose info header is one of the later versions (52, 56,
// 108 or 124 bytes: the colour-space and profile headers that most programs
// write by default today). The image library reads only the 40-byte header
// and refuses the rest as an invalid file, so the engine decodes these
// itself. Pure functions over bytes in memory; any thread.

#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "engine/pvFreeImage.h"

/// True when `data` is a Windows bitmap with an info header of 52, 56, 108
/// or 124 bytes, which pvDecodeBmp is for.
bool pvIsLaterBmp(const unsigned char* data, size_t size);

/// The picture's size and bits per pixel as its header tells; false when
/// `data` is no bitmap pvDecodeBmp reads or its header is damaged.
bool pvReadBmpHeaderSize(const unsigned char* data, size_t size, unsigned& width, unsigned& height,
                         unsigned& bpp);

/// Decodes a bitmap of any of the Windows info-header versions (40 to 124
/// bytes) with uncompressed, run-length encoded (4 and 8 bits) or bit-field
/// pixels, top-down or bottom-up. Returns a new bitmap with its rows stored
/// top row first: 1, 4 and 8 bits per pixel keep their palette (run-length
/// pictures come back with 8 bits), 16 and 24 bits give 24, and 32 bits give
/// 24, or 32 when the picture uses its alpha channel. The resolution is kept.
/// Null, with a text in `messages`, for a damaged header or a compression it
/// does not read (embedded JPEG or PNG); a picture whose pixels end early
/// comes back with what arrived (the rest black) and a text saying so.
FIBITMAP* pvDecodeBmp(const unsigned char* data, size_t size, std::vector<wxString>& messages);

#endif
