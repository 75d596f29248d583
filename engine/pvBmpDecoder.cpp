/*
 * Turns the bytes of a Windows bitmap into a FreeImage bitmap, or just reports its dimensions.
 * Both public readers start with ParseHeader, which checks the fields and settles the channel
 * masks and offsets that the later steps rely on. The decoder then picks an output depth,
 * allocates, fills the palette and writes the rows, with run-length data first unpacked to one
 * index per pixel. A bad header ends the work with no bitmap, while pixel data that stops early
 * still gives a picture and a message.
 */
#include "engine/pvBmpDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionAlphaBitFields = 6;
// Sides beyond this are damage, not pictures (the format's own signed
// 32-bit fields allow nonsense such as -2^31).
constexpr int64_t kMaxSide = int64_t(1) << 20;

struct BitmapDeleter {
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Built from single bytes, lowest first, so the result depends neither on the machine's byte order
// nor on the alignment of `p`.
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const unsigned char* p) { return int32_t(U32(p)); }

// Filled by ParseHeader, and to be relied on only when that returned true. Both offsets count from
// the start of the file.
struct Header {
  uint32_t pixelOffset = 0;
  uint32_t infoSize = 0;
  int width = 0;
  int height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  int bpp = 0;
  uint32_t compression = 0;
  int32_t dotsPerMeterX = 0;
  int32_t dotsPerMeterY = 0;
  uint32_t coloursUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t paletteOffset = 0;
};

bool IsBmp(const unsigned char* data, size_t size) {
  // The 4 extra bytes cover the info header's own size field at offset 14, so callers may read it
  // straight after this check.
  return data && size >= kFileHeaderSize + 4 && data[0] == 'B' && data[1] == 'M';
}

// False, with the reason in `why`, when the header cannot be read.
bool ParseHeader(const unsigned char* data, size_t size, Header& h, wxString& why) {
  // Set up front so that each plain `return false` below carries a reason; success clears it and
  // an unknown compression replaces it.
  why = "Invalid BMP header";
  if (!IsBmp(data, size)) return false;
  h.pixelOffset = U32(data + 10);
  h.infoSize = U32(data + kFileHeaderSize);
  if (h.infoSize < 40 || h.infoSize > 124 || kFileHeaderSize + h.infoSize > size) return false;
  const unsigned char* info = data + kFileHeaderSize;
  const int64_t width = I32(info + 4);
  const int64_t height = I32(info + 8);
  h.bpp = U16(info + 14);
  h.compression = U32(info + 16);
  h.dotsPerMeterX = I32(info + 24);
  h.dotsPerMeterY = I32(info + 28);
  h.coloursUsed = U32(info + 32);
  // The sides are held in 64 bits, so negating a height of -2^31 cannot overflow here. The
  // narrowing to int below relies on this check.
  if (width <= 0 || width > kMaxSide || height == 0 || height > kMaxSide || -height > kMaxSide)
    return false;
  h.width = int(width);
  h.topDown = height < 0;
  h.height = int(height < 0 ? -height : height);

  size_t afterInfo = kFileHeaderSize + h.infoSize;
  const bool bitFields =
      h.compression == kCompressionBitFields || h.compression == kCompressionAlphaBitFields;
  if (bitFields) {
    const size_t maskCount = h.compression == kCompressionAlphaBitFields ? 4 : 3;
    // Three masks fit inside a header of 52 bytes or more, four inside one of 56 or more.
    if (h.infoSize >= 40 + 4 * maskCount) {
      for (size_t i = 0; i < maskCount; ++i) h.masks[i] = U32(info + 40 + 4 * i);
    } else {
      // The 40-byte header keeps its masks right after itself.
      if (afterInfo + 4 * maskCount > size) return false;
      for (size_t i = 0; i < maskCount; ++i) h.masks[i] = U32(data + afterInfo + 4 * i);
      // The masks take up room between header and palette, so the palette starts 12 or 16 bytes
      // later.
      afterInfo += 4 * maskCount;
    }
    // This compression counts three masks, but a header of 56 bytes or more has room for a fourth,
    // the alpha mask, at offset 52.
    if (h.compression == kCompressionBitFields && h.infoSize >= 56) h.masks[3] = U32(info + 52);
  } else if (h.bpp == 16) {
    h.masks[0] = 0x7c00;
    h.masks[1] = 0x03e0;
    h.masks[2] = 0x001f;
  } else if (h.bpp == 32) {
    h.masks[0] = 0x00ff0000;
    h.masks[1] = 0x0000ff00;
    h.masks[2] = 0x000000ff;
    // Uncompressed 32-bit pixels have no alpha unless the header names one.
    if (h.infoSize >= 56) h.masks[3] = U32(info + 52);
  }
  h.paletteOffset = afterInfo;

  switch (h.compression) {
    case kCompressionRgb:
      if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        return false;
      break;
    case kCompressionRle8:
      // Run-length rows are accepted bottom-up only, and the depth must match the code size.
      if (h.bpp != 8 || h.topDown) return false;
      break;
    case kCompressionRle4:
      if (h.bpp != 4 || h.topDown) return false;
      break;
    case kCompressionBitFields:
    case kCompressionAlphaBitFields:
      if (h.bpp != 16 && h.bpp != 32) return false;
      if (h.masks[0] == 0 && h.masks[1] == 0 && h.masks[2] == 0) return false;
      break;
    default:
      why = "Unsupported BMP compression";
      return false;
  }
  // Pixels may not start inside the header or masks. An offset equal to the file size passes, and
  // the decoder then finds the pixel data missing.
  if (h.pixelOffset < h.paletteOffset || h.pixelOffset > size) return false;
  why.clear();
  return true;
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // Finds the lowest set bit and the largest value above it: mask 0x7c00 gives shift 10 and max
  // 31. An empty mask returns first, since the search for a set bit would never end.
  explicit Channel(uint32_t m) : mask(m) {
    if (!mask) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    max = mask >> shift;
  }
  BYTE Get(uint32_t pixel) const {
    if (!mask) return 0;
    // Adding half of max rounds to the nearest value: 16 of 31 gives (4080 + 15) / 31 = 132, and
    // 31 gives 255. The 64-bit product keeps a full 32-bit mask from overflowing.
    return BYTE((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

// Run-length data unpacked into one index per pixel, bottom row first as
// the file stores them. Pixels a delta skips stay index 0. False when the
// data ends before its end-of-bitmap mark (what arrived is kept).
bool UnpackRle(const unsigned char* p, const unsigned char* end, const Header& h,
               std::vector<BYTE>& indices) {
  const bool four = h.compression == kCompressionRle4;
  const size_t width = size_t(h.width);
  indices.assign(width * size_t(h.height), 0);
  size_t x = 0;
  size_t y = 0;
  // Pixels outside the picture are dropped but x still advances, so a run that is too long is cut
  // at the right edge and does not wrap into the next row.
  auto put = [&](BYTE index) {
    if (x < width && y < size_t(h.height)) indices[y * width + x] = index;
    ++x;
  };
  while (p + 2 <= end) {
    const BYTE count = p[0];
    const BYTE value = p[1];
    p += 2;
    if (count != 0) {
      // With 4 bits the two halves of the byte alternate, high half first: count 3 with value 0x5a
      // gives 5, 10, 5.
      for (int i = 0; i < count; ++i) put(four ? BYTE((i & 1) ? value & 0x0f : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (p + 2 > end) return false;
      x += p[0];
      y += p[1];
      p += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes, and one padding byte follows them.
      const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      if (size_t(end - p) < bytes) return false;
      for (int i = 0; i < value; ++i)
        put(four ? BYTE((i & 1) ? p[i / 2] & 0x0f : p[i / 2] >> 4) : p[i]);
      p += bytes + (bytes & 1);
    }
    // Once the last row has been passed the picture counts as complete, even without an end mark.
    if (y >= size_t(h.height)) return true;
  }
  return false;
}

}  // namespace

// Looks at the signature and header size only, so a true result does not promise that ParseHeader
// will accept the file.
bool pvIsLaterBmp(const unsigned char* data, size_t size) {
  if (!IsBmp(data, size)) return false;
  const uint32_t infoSize = U32(data + kFileHeaderSize);
  return infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
}

bool pvReadBmpHeaderSize(const unsigned char* data, size_t size, unsigned& width, unsigned& height,
                         unsigned& bpp) {
  Header h;
  wxString why;
  if (!ParseHeader(data, size, h, why)) return false;
  width = unsigned(h.width);
  height = unsigned(h.height);
  bpp = h.bpp <= 8 ? unsigned(h.bpp) : 32;
  return true;
}

FIBITMAP* pvDecodeBmp(const unsigned char* data, size_t size, std::vector<wxString>& messages) {
  Header h;
  wxString why;
  if (!ParseHeader(data, size, h, why)) {
    messages.push_back(why);
    return nullptr;
  }
  const unsigned char* const end = data + size;
  const unsigned char* const pixels = data + h.pixelOffset;
  const bool rle = h.compression == kCompressionRle8 || h.compression == kCompressionRle4;
  const bool indexed = h.bpp <= 8;
  const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);

  // 32-bit pixels whose alpha is 0 throughout come from writers that leave
  // the channel unused: they are opaque.
  const size_t stride = (size_t(h.width) * size_t(h.bpp) + 31) / 32 * 4;
  bool usesAlpha = false;
  if (!indexed && alpha.mask) {
    for (int row = 0; row < h.height && !usesAlpha; ++row) {
      const unsigned char* line = pixels + stride * size_t(row);
      // Only whole rows are examined, so a truncated file is judged by the rows that arrived.
      if (line + stride > end) break;
      for (int x = 0; x < h.width; ++x) {
        const uint32_t pixel = h.bpp == 16 ? U16(line + 2 * x) : U32(line + 4 * x);
        if (pixel & alpha.mask) {
          usesAlpha = true;
          break;
        }
      }
    }
  }
  // Run-length pictures get 8 bits because UnpackRle yields one byte per pixel, even for 4-bit
  // codes.
  const int outBpp = rle ? 8 : indexed ? h.bpp : usesAlpha ? 32 : 24;
  Bitmap dib(FreeImage_Allocate(h.width, h.height, outBpp));
  if (!dib) {
    messages.push_back("Not enough memory for the BMP picture");
    return nullptr;
  }
  if (h.dotsPerMeterX > 0) FreeImage_SetDotsPerMeterX(dib.get(), unsigned(h.dotsPerMeterX));
  if (h.dotsPerMeterY > 0) FreeImage_SetDotsPerMeterY(dib.get(), unsigned(h.dotsPerMeterY));

  if (indexed) {
    RGBQUAD* palette = FreeImage_GetPalette(dib.get());
    const unsigned entries = 1u << unsigned(h.bpp);
    // Zero colours used means a full palette. The cap stops a false count from writing past it:
    // 300 in a 4-bit file becomes 16.
    const size_t given = std::min<size_t>(h.coloursUsed ? h.coloursUsed : entries, entries);
    for (size_t i = 0; i < given; ++i) {
      const unsigned char* entry = data + h.paletteOffset + 4 * i;
      // The palette ends where the pixels begin, which ParseHeader has checked lies within the
      // data.
      if (entry + 4 > pixels) break;
      palette[i].rgbBlue = entry[0];
      palette[i].rgbGreen = entry[1];
      palette[i].rgbRed = entry[2];
      palette[i].rgbReserved = 0;
    }
  }

  // Output rows are top row first; the file's row `fileRow` is picture row
  // fileRow, or height - 1 - fileRow when stored bottom up.
  auto outputLine = [&](int fileRow) {
    return FreeImage_GetScanLine(dib.get(), h.topDown ? fileRow : h.height - 1 - fileRow);
  };
  bool complete = true;
  if (rle) {
    std::vector<BYTE> indices;
    complete = UnpackRle(pixels, end, h, indices);
    for (int row = 0; row < h.height; ++row)
      std::memcpy(outputLine(row), indices.data() + size_t(row) * size_t(h.width), size_t(h.width));
  } else {
    const size_t outBytes = size_t(outBpp / 8);
    for (int row = 0; row < h.height; ++row) {
      const unsigned char* line = pixels + stride * size_t(row);
      BYTE* out = outputLine(row);
      // Compares sizes before the row is read. A row that arrived only in part is cleared as a
      // whole, and the loop goes on so that the remaining rows are cleared too.
      if (size_t(end - pixels) < stride * size_t(row + 1)) {
        complete = false;
        std::memset(out, 0, FreeImage_GetPitch(dib.get()));
        continue;
      }
      if (indexed) {
        // Copies the packed bytes without the file's padding: 10 pixels of 4 bits need 5 bytes.
        std::memcpy(out, line, (size_t(h.width) * size_t(h.bpp) + 7) / 8);
        continue;
      }
      // ParseHeader sets no masks for 24-bit pixels, so the channels are empty here and the bytes
      // are copied as they are.
      if (h.bpp == 24) {
        std::memcpy(out, line, size_t(h.width) * 3);
        continue;
      }
      for (int x = 0; x < h.width; ++x, out += outBytes) {
        const uint32_t pixel = h.bpp == 16 ? U16(line + 2 * x) : U32(line + 4 * x);
        out[FI_RGBA_RED] = red.Get(pixel);
        out[FI_RGBA_GREEN] = green.Get(pixel);
        out[FI_RGBA_BLUE] = blue.Get(pixel);
        if (outBytes == 4) out[FI_RGBA_ALPHA] = alpha.Get(pixel);
      }
    }
  }
  if (!complete) messages.push_back("Premature end of BMP file");
  // Ownership passes to the caller only here; an earlier exit unloads the bitmap through its
  // deleter.
  return dib.release();
}
