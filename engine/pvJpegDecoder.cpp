#include "engine/pvJpegDecoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/pvImageEngine.h"
#include "engine/pvJpegDcDecoder.h"

namespace {

struct TurboDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, TurboDeleter>;

struct BitmapDeleter {
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// FreeImage's choice of scale for a size hint.
int ScaleDenominator(int width, int height, int sizeHint) {
  if (sizeHint <= 0) return 1;
  const int quotient = std::max(width, height) / sizeHint;
  return quotient >= 8 ? 8 : quotient >= 4 ? 4 : quotient >= 2 ? 2 : 1;
}

int ExifOrientation(FIBITMAP* header) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, header, "Orientation", &tag) || !tag) return 1;
  if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1) return 1;
  const auto* value = static_cast<const WORD*>(FreeImage_GetTagValue(tag));
  return value ? int(*value) : 1;
}

bool Replace(Bitmap& dib, FIBITMAP* turned) {
  if (!turned) return false;
  dib.reset(turned);
  return true;
}

// Turns a top-row-first bitmap upright. FreeImage's rotation counts angles
// counter-clockwise for bottom-up rows, so on top-row-first rows a positive
// angle turns clockwise.
bool TurnUpright(Bitmap& dib, int orientation) {
  switch (orientation) {
    case 2:
      return FreeImage_FlipHorizontal(dib.get());
    case 3:
      return Replace(dib, FreeImage_Rotate(dib.get(), 180));
    case 4:
      return FreeImage_FlipVertical(dib.get());
    case 5:
      return Replace(dib, FreeImage_Rotate(dib.get(), 90)) && FreeImage_FlipHorizontal(dib.get());
    case 6:
      return Replace(dib, FreeImage_Rotate(dib.get(), 90));
    case 7:
      return Replace(dib, FreeImage_Rotate(dib.get(), 90)) && FreeImage_FlipVertical(dib.get());
    case 8:
      return Replace(dib, FreeImage_Rotate(dib.get(), -90));
    default:
      return true;
  }
}

void CopyDescription(FIBITMAP* from, FIBITMAP* to) {
  FreeImage_CloneMetadata(to, from);
  FreeImage_SetDotsPerMeterX(to, FreeImage_GetDotsPerMeterX(from));
  FreeImage_SetDotsPerMeterY(to, FreeImage_GetDotsPerMeterY(from));
  if (FIICCPROFILE* profile = FreeImage_GetICCProfile(from)) {
    if (profile->data && profile->size > 0) {
      FreeImage_CreateICCProfile(to, profile->data, profile->size);
    }
  }
  if (FIBITMAP* thumbnail = FreeImage_GetThumbnail(from)) FreeImage_SetThumbnail(to, thumbnail);
}

}  // namespace

FIBITMAP* pvDecodeJpeg(const unsigned char* data, size_t size, int sizeHint,
                       std::vector<wxString>& messages) {
  messages.clear();
  if (!data || size < 4 || size >= UINT_MAX) return nullptr;
  TurboHandle tj(tjInitDecompress());
  if (!tj) return nullptr;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) != 0 ||
      width <= 0 || height <= 0) {
    return nullptr;
  }
  // FreeImage turns CMYK and YCCK pictures into RGB by rules of its own.
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) return nullptr;
  const bool grey = colorspace == TJCS_GRAY;

  // The picture's description (Exif, IPTC, XMP, comments, profile,
  // resolution) as FreeImage reads it, without decoding any pixel.
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
  if (!memory) return nullptr;
  Bitmap header(FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS));
  FreeImage_CloseMemory(memory);
  if (!header) return nullptr;

  const int denominator = ScaleDenominator(width, height, sizeHint);
  const tjscalingfactor factor{1, denominator};
  const int scaledWidth = TJSCALED(width, factor);
  const int scaledHeight = TJSCALED(height, factor);
  Bitmap dib(FreeImage_Allocate(scaledWidth, scaledHeight, grey ? 8 : 24));
  if (!dib) return nullptr;
  // FreeImage decodes with the fast DCT and plain upsampling unless asked
  // for accuracy; the same settings give the same pixels.
  const int flags = TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE;
  const int pitch = int(FreeImage_GetPitch(dib.get()));
  // Reduced twice or more after the decode (thumbnails), coarser colour
  // cannot be told apart.
  const bool coarseColour = std::max(width, height) / std::max(sizeHint, 1) >= 16;
  const bool quick =
      denominator == 8 && pvDecodeJpegDc(data, size, FreeImage_GetBits(dib.get()), scaledWidth,
                                         scaledHeight, pitch, grey, coarseColour);
  if (!quick && tjDecompress2(tj.get(), data, size, FreeImage_GetBits(dib.get()), scaledWidth,
                              pitch, scaledHeight, grey ? TJPF_GRAY : TJPF_BGR, flags) != 0) {
    if (tjGetErrorCode(tj.get()) != TJERR_WARNING) return nullptr;
    messages.push_back(wxString::FromUTF8(tjGetErrorStr2(tj.get())));
  }
  if (!TurnUpright(dib, ExifOrientation(header.get()))) return nullptr;
  CopyDescription(header.get(), dib.get());
  if (denominator > 1) SetOriginalJpegSize(dib.get(), width, height);
  return dib.release();
}
