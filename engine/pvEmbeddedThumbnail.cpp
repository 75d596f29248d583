#include "engine/pvEmbeddedThumbnail.h"
#include "engine/pvPathBytes.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The file's bytes are untrusted and this runs in the program itself, not in
// a decoder process: the markers and the Exif block are walked here with
// every offset checked, and only the small preview's own bytes go to
// TurboJPEG, never to the image library's metadata readers.

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct TiffReader {
  const std::string& data;
  bool bigEndian;

  bool Has(size_t at, size_t size) const { return at <= data.size() && size <= data.size() - at; }
  uint16_t U16(size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  }
  uint32_t U32(size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // The value of a SHORT or LONG entry (first of its values).
  uint32_t Value(size_t entry) const {
    return U16(entry + 2) == 3 ? U16(entry + 8) : U32(entry + 8);
  }
};

struct ExifFacts {
  int orientation = 1;
  uint32_t thumbOffset = 0;
  uint32_t thumbLength = 0;
};

// Reads IFD0's orientation and IFD1's JPEG preview position from the TIFF
// block `tiff` (the Exif segment after "Exif\0\0").
bool ParseExif(const std::string& tiff, ExifFacts& facts) {
  if (tiff.size() < 8) return false;
  TiffReader reader{tiff, tiff.compare(0, 2, "MM") == 0};
  if (!reader.bigEndian && tiff.compare(0, 2, "II") != 0) return false;
  if (reader.U16(2) != 42) return false;
  size_t ifd = reader.U32(4);
  for (int index = 0; index < 2; ++index) {
    if (!reader.Has(ifd, 2)) return false;
    const size_t count = reader.U16(ifd);
    if (!reader.Has(ifd + 2, count * 12 + 4)) return false;
    for (size_t i = 0; i < count; ++i) {
      const size_t entry = ifd + 2 + i * 12;
      const uint16_t tag = reader.U16(entry);
      if (index == 0 && tag == 0x0112) {
        const uint32_t value = reader.Value(entry);
        facts.orientation = value >= 1 && value <= 8 ? int(value) : 1;
      } else if (index == 1 && tag == 0x0201) {
        facts.thumbOffset = reader.Value(entry);
      } else if (index == 1 && tag == 0x0202) {
        facts.thumbLength = reader.Value(entry);
      }
    }
    const size_t next = reader.U32(ifd + 2 + count * 12);
    if (next == 0 || next == ifd) break;
    ifd = next;
  }
  return facts.thumbLength > 0 && reader.Has(facts.thumbOffset, facts.thumbLength);
}

// Walks the JPEG's markers up to its frame header: the Exif block's TIFF
// data into `tiff`, and the picture's size.
bool ReadMarkers(std::FILE* file, std::string& tiff, int& width, int& height) {
  unsigned char head[4];
  if (std::fread(head, 1, 2, file) != 2 || head[0] != 0xFF || head[1] != 0xD8) return false;
  for (int segments = 0; segments < 256; ++segments) {
    if (std::fread(head, 1, 4, file) != 4 || head[0] != 0xFF) return false;
    const int marker = head[1];
    const long length = head[2] << 8 | head[3];
    if (length < 2) return false;
    const bool frame =
        (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      unsigned char size[5];
      if (length < 7 || std::fread(size, 1, 5, file) != 5) return false;
      height = size[1] << 8 | size[2];
      width = size[3] << 8 | size[4];
      return width > 0 && height > 0;
    }
    if (marker == 0xDA || marker == 0xD9) return false;
    if (marker == 0xE1 && tiff.empty() && length > 8) {
      std::string segment(size_t(length - 2), '\0');
      if (std::fread(&segment[0], 1, segment.size(), file) != segment.size()) return false;
      if (segment.compare(0, 6, std::string("Exif\0\0", 6)) == 0) tiff = segment.substr(6);
      continue;
    }
    if (std::fseek(file, length - 2, SEEK_CUR) != 0) return false;
  }
  return false;
}

// A top-row-first 24-bit bitmap of a small JPEG held in memory.
FIBITMAP* DecodePreview(const unsigned char* data, unsigned long size) {
  tjhandle handle = tjInitDecompress();
  if (!handle) return nullptr;
  FIBITMAP* dib = nullptr;
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colorspace) == 0 &&
      width > 0 && height > 0 && width <= 2048 && height <= 2048) {
    dib = FreeImage_Allocate(width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                             FI_RGBA_BLUE_MASK);
    const int format = FI_RGBA_RED == 2 ? TJPF_BGR : TJPF_RGB;
    if (dib && tjDecompress2(handle, data, size, FreeImage_GetBits(dib), width,
                             int(FreeImage_GetPitch(dib)), height, format, 0) != 0) {
      FreeImage_Unload(dib);
      dib = nullptr;
    }
  }
  tjDestroy(handle);
  return dib;
}

// Turns a top-row-first bitmap by an Exif orientation. Seen top row first,
// FreeImage_Rotate's counter-clockwise angles turn clockwise.
FIBITMAP* Upright(FIBITMAP* dib, int orientation) {
  FIBITMAP* turned = nullptr;
  switch (orientation) {
    case 3:
      turned = FreeImage_Rotate(dib, 180);
      break;
    case 5:
    case 6:
    case 7:
      turned = FreeImage_Rotate(dib, 90);
      break;
    case 8:
      turned = FreeImage_Rotate(dib, -90);
      break;
    default:
      return dib;
  }
  FreeImage_Unload(dib);
  if (!turned) return nullptr;
  if (orientation == 5) FreeImage_FlipHorizontal(turned);
  if (orientation == 7) FreeImage_FlipVertical(turned);
  return turned;
}

}  // namespace

FIBITMAP* pvLoadEmbeddedThumbnail(const wxString& path, int box) {
  File file(std::fopen(pvPathBytes(path).c_str(), "rb"));
  if (!file) return nullptr;
  std::string tiff;
  int width = 0;
  int height = 0;
  ExifFacts facts;
  if (!ReadMarkers(file.get(), tiff, width, height) || !ParseExif(tiff, facts)) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(tiff.data()) + facts.thumbOffset;
  FIBITMAP* preview = DecodePreview(bytes, facts.thumbLength);
  if (!preview) return nullptr;
  // Both in the stored orientation; a preview padded to another shape would
  // show bars.
  const double thumbWidth = FreeImage_GetWidth(preview);
  const double thumbHeight = FreeImage_GetHeight(preview);
  const double aspect = double(width) / height;
  const bool bigEnough = std::max(thumbWidth, thumbHeight) >= box;
  const bool sameShape =
      std::fabs(thumbWidth / thumbHeight - aspect) <= 0.03 * aspect + 1.0 / thumbHeight;
  if (!bigEnough || !sameShape) {
    FreeImage_Unload(preview);
    return nullptr;
  }
  if (facts.orientation == 2) FreeImage_FlipHorizontal(preview);
  if (facts.orientation == 4) FreeImage_FlipVertical(preview);
  return Upright(preview, facts.orientation);
}
