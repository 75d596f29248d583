/*
 * Flattens a FreeImage bitmap into one contiguous block of bytes and rebuilds it from such a
 * block. Besides the pixels, the block carries the palette, transparency, background colour,
 * resolution, ICC profile, metadata tags and one level of thumbnail. The size function and the
 * write function run the same walk, first only counting and then copying, so the bitmap must not
 * change between the two calls. The reading side takes the fields in exactly the order the writing
 * side emits them, so any change must be made to both. Running out of room or data sets a flag
 * that stays set, which lets callers handle several fields before checking once.
 */
#include "engine/pvBitmapWire.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Integers are copied in the machine's own byte order, so a block from a machine of the opposite
// order already fails the comparison with this value.
constexpr uint32_t kMagic = 0x57425650;  // "PVBW"
// The reader accepts this exact value only. Raise it whenever the order or meaning of the fields
// changes.
constexpr uint32_t kVersion = 1;
// FIMD_COMMENTS .. FIMD_EXIF_RAW: every model FreeImage knows.
constexpr int kFirstModel = FIMD_COMMENTS;
// The range is part of the format: one tag count is stored per model, in this order, without
// naming the model.
constexpr int kLastModel = FIMD_EXIF_RAW;
// Far beyond any picture the library can hold, small enough that no size
// computed from them overflows.
constexpr uint32_t kMaxSide = 1u << 20;

// Writes when `out` is set and only counts otherwise, so that one walk over
// the bitmap gives the size and another fills the block.
class Writer {
 public:
  // Without arguments the writer only counts, and capacity is not looked at.
  explicit Writer(unsigned char* out = nullptr, size_t capacity = 0)
      : out(out), capacity(capacity) {}

  // used never exceeds capacity while writing, so the subtraction cannot wrap. With capacity 10
  // and used 8, a size of 4 exceeds the 2 left: nothing is copied, and every later call fails too.
  // When counting, data is never read.
  void Bytes(const void* data, size_t size) {
    if (out) {
      if (failed || size > capacity - used) {
        failed = true;
        return;
      }
      // data may be null when size is 0, as for a picture without a palette, and memcpy must not
      // be given a null pointer.
      if (size != 0) std::memcpy(out + used, data, size);
    }
    used += size;
  }
  void U32(uint32_t value) { Bytes(&value, sizeof value); }
  void U64(uint64_t value) { Bytes(&value, sizeof value); }
  // Stored as a length and the characters without a terminator, so "abc" takes 4 + 3 bytes. A null
  // text becomes an empty one.
  void Text(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    U32(uint32_t(length));
    Bytes(text, length);
  }

  void Fail() { failed = true; }
  size_t Used() const { return used; }
  bool Failed() const { return failed; }

 private:
  unsigned char* out;
  size_t capacity;
  size_t used = 0;
  bool failed = false;
};

class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data(data), size(size) {}

  // Returns a pointer into the block itself, not a copy, so it is valid only as long as the block.
  // After one failure every further read gives null, and the integer readers built on this give 0.
  const unsigned char* Bytes(size_t count) {
    if (failed || count > size - used) {
      failed = true;
      return nullptr;
    }
    const unsigned char* at = data + used;
    used += count;
    return at;
  }
  uint32_t U32() {
    uint32_t value = 0;
    if (const unsigned char* at = Bytes(sizeof value)) std::memcpy(&value, at, sizeof value);
    return value;
  }
  uint64_t U64() {
    uint64_t value = 0;
    if (const unsigned char* at = Bytes(sizeof value)) std::memcpy(&value, at, sizeof value);
    return value;
  }
  // The length comes from the block, so it is checked against the bytes left before a string of
  // that size is built.
  std::string Text() {
    const uint32_t length = U32();
    const unsigned char* at = Bytes(length);
    return at ? std::string(reinterpret_cast<const char*>(at), length) : std::string();
  }

  bool Failed() const { return failed; }
  size_t Remaining() const { return failed ? 0 : size - used; }

 private:
  const unsigned char* data;
  size_t size;
  size_t used = 0;
  bool failed = false;
};

struct BitmapDeleter {
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct TagDeleter {
  void operator()(FITAG* tag) const { FreeImage_DeleteTag(tag); }
};
using Tag = std::unique_ptr<FITAG, TagDeleter>;

// A tag without a value is stored with length 0, whatever length it reports, so the reader does
// not expect bytes that were never written.
void WriteTag(Writer& w, FITAG* tag) {
  w.Text(FreeImage_GetTagKey(tag));
  w.Text(FreeImage_GetTagDescription(tag));
  w.U32(FreeImage_GetTagID(tag));
  w.U32(uint32_t(FreeImage_GetTagType(tag)));
  w.U32(FreeImage_GetTagCount(tag));
  const uint32_t length = FreeImage_GetTagLength(tag);
  const void* value = FreeImage_GetTagValue(tag);
  w.U32(value ? length : 0);
  if (value) w.Bytes(value, length);
}

void WriteMetadata(Writer& w, FIBITMAP* dib) {
  for (int model = kFirstModel; model <= kLastModel; ++model) {
    const FREE_IMAGE_MDMODEL m = FREE_IMAGE_MDMODEL(model);
    const unsigned count = FreeImage_GetMetadataCount(m, dib);
    w.U32(count);
    if (count == 0) continue;
    FITAG* tag = nullptr;
    unsigned written = 0;
    if (FIMETADATA* find = FreeImage_FindFirstMetadata(m, dib, &tag)) {
      do {
        // Stops before writing more tags than the count already in the block announces; leaving by
        // break still reaches the call that closes the search.
        if (written == count) break;
        WriteTag(w, tag);
        ++written;
      } while (FreeImage_FindNextMetadata(find, &tag));
      FreeImage_FindCloseMetadata(find);
    }
    // The count said how many follow; a model that could not be walked
    // makes the whole block unusable rather than silently short.
    if (written != count) w.Fail();
  }
}

// The rows go out as they lie in memory, padding included, which is why the pitch is stored too.
// withThumbnail is false for the nested call, so a thumbnail of a thumbnail is dropped.
void WriteBitmap(Writer& w, FIBITMAP* dib, bool withThumbnail) {
  const uint32_t height = FreeImage_GetHeight(dib);
  const uint32_t pitch = FreeImage_GetPitch(dib);
  w.U32(uint32_t(FreeImage_GetImageType(dib)));
  w.U32(FreeImage_GetWidth(dib));
  w.U32(height);
  w.U32(FreeImage_GetBPP(dib));
  w.U32(pitch);
  w.U32(FreeImage_GetRedMask(dib));
  w.U32(FreeImage_GetGreenMask(dib));
  w.U32(FreeImage_GetBlueMask(dib));

  const RGBQUAD* palette = FreeImage_GetPalette(dib);
  const uint32_t colours = palette ? FreeImage_GetColorsUsed(dib) : 0;
  w.U32(colours);
  w.Bytes(palette, colours * sizeof(RGBQUAD));

  // Only palette pictures keep the flag; for the others the library works
  // it out from the pixels each time it is asked.
  const uint32_t bpp = FreeImage_GetBPP(dib);
  w.U32(bpp <= 8 && FreeImage_IsTransparent(dib) ? 1 : 0);
  const uint32_t transparencyCount =
      FreeImage_GetTransparencyTable(dib) ? FreeImage_GetTransparencyCount(dib) : 0;
  w.U32(transparencyCount);
  w.Bytes(FreeImage_GetTransparencyTable(dib), transparencyCount);

  RGBQUAD background{};
  const bool hasBackground = FreeImage_GetBackgroundColor(dib, &background);
  w.U32(hasBackground ? 1 : 0);
  // Written even without a background colour, as zeros, so the field has a fixed size.
  w.Bytes(&background, sizeof background);

  w.U32(FreeImage_GetDotsPerMeterX(dib));
  w.U32(FreeImage_GetDotsPerMeterY(dib));

  const FIICCPROFILE* profile = FreeImage_GetICCProfile(dib);
  const uint32_t profileSize = profile && profile->data ? profile->size : 0;
  w.U32(profileSize);
  w.U32(profile ? profile->flags : 0);
  if (profileSize != 0) w.Bytes(profile->data, profileSize);

  // Widened before multiplying: a pitch of 80000 and 60000 rows give 4.8 billion bytes, more than
  // 32 bits hold.
  const uint64_t pixelBytes = uint64_t(pitch) * height;
  w.U64(pixelBytes);
  w.Bytes(FreeImage_GetBits(dib), size_t(pixelBytes));

  WriteMetadata(w, dib);

  FIBITMAP* thumbnail = withThumbnail ? FreeImage_GetThumbnail(dib) : nullptr;
  // A thumbnail loaded as a header only has no pixels to copy and counts as absent.
  const bool thumbnailFits = thumbnail && FreeImage_HasPixels(thumbnail);
  w.U32(thumbnailFits ? 1 : 0);
  if (thumbnailFits) WriteBitmap(w, thumbnail, false);
}

// Takes all fields of the tag from the block before building anything, so the reader stands at the
// next tag even when this one is left out. False means that the picture must be given up.
bool ReadTag(Reader& r, FIBITMAP* dib, FREE_IMAGE_MDMODEL model) {
  const std::string key = r.Text();
  const std::string description = r.Text();
  const uint32_t id = r.U32();
  const uint32_t type = r.U32();
  const uint32_t count = r.U32();
  const uint32_t length = r.U32();
  const unsigned char* value = r.Bytes(length);
  if (r.Failed() || key.empty()) return false;
  Tag tag(FreeImage_CreateTag());
  if (!tag) return false;
  // Type, count and length first: the library checks the value against them.
  bool ok = FreeImage_SetTagKey(tag.get(), key.c_str()) &&
            FreeImage_SetTagID(tag.get(), WORD(id)) &&
            FreeImage_SetTagType(tag.get(), FREE_IMAGE_MDTYPE(type)) &&
            FreeImage_SetTagCount(tag.get(), count) && FreeImage_SetTagLength(tag.get(), length);
  if (ok && !description.empty()) {
    ok = FreeImage_SetTagDescription(tag.get(), description.c_str());
  }
  if (ok && length != 0) ok = FreeImage_SetTagValue(tag.get(), value);
  // A tag the library itself stored always passes its own checks again; one
  // that does not is left out rather than failing the whole picture.
  if (ok) FreeImage_SetMetadata(model, dib, key.c_str(), tag.get());
  return true;
}

// Returns null on the first inconsistency; the smart pointer then frees the half-filled bitmap.
Bitmap ReadBitmap(Reader& r, bool withThumbnail) {
  const uint32_t type = r.U32();
  const uint32_t width = r.U32();
  const uint32_t height = r.U32();
  const uint32_t bpp = r.U32();
  const uint32_t pitch = r.U32();
  const uint32_t redMask = r.U32();
  const uint32_t greenMask = r.U32();
  const uint32_t blueMask = r.U32();
  if (r.Failed() || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      bpp == 0 || bpp > 128) {
    return nullptr;
  }
  // The rows must be in the block before anything is allocated for them: a
  // damaged block must not make the program allocate what it claims.
  if (uint64_t(pitch) < (uint64_t(width) * bpp + 7) / 8 ||
      uint64_t(pitch) * height > r.Remaining()) {
    // Five pixels at 24 bits need (5 * 24 + 7) / 8 = 15 bytes, so a pitch of 16 passes while 12
    // ends here.
    return nullptr;
  }
  Bitmap dib(FreeImage_AllocateT(FREE_IMAGE_TYPE(type), int(width), int(height), int(bpp), redMask,
                                 greenMask, blueMask));
  // The pixels are later copied in one piece of pitch * height bytes, so the allocated bitmap must
  // have exactly the stored layout; a smaller pitch would let that copy run past its end.
  if (!dib || FreeImage_GetPitch(dib.get()) != pitch || FreeImage_GetBPP(dib.get()) != bpp) {
    return nullptr;
  }

  const uint32_t colours = r.U32();
  const unsigned char* palette = r.Bytes(size_t(colours) * sizeof(RGBQUAD));
  if (r.Failed()) return nullptr;
  if (colours != 0) {
    RGBQUAD* target = FreeImage_GetPalette(dib.get());
    // A bitmap without a palette, or with fewer entries than the block supplies, cannot take the
    // copy below.
    if (!target || colours > FreeImage_GetColorsUsed(dib.get())) return nullptr;
    std::memcpy(target, palette, colours * sizeof(RGBQUAD));
  }

  const bool transparent = r.U32() != 0;
  const uint32_t transparencyCount = r.U32();
  const unsigned char* table = r.Bytes(transparencyCount);
  if (r.Failed() || transparencyCount > 256) return nullptr;
  if (transparencyCount != 0) {
    FreeImage_SetTransparencyTable(dib.get(), const_cast<BYTE*>(table), int(transparencyCount));
  }
  // Must follow the table, because setting a table also changes this flag in the library; the
  // stored flag has to win.
  if (bpp <= 8) FreeImage_SetTransparent(dib.get(), transparent ? TRUE : FALSE);

  const bool hasBackground = r.U32() != 0;
  const unsigned char* background = r.Bytes(sizeof(RGBQUAD));
  if (r.Failed()) return nullptr;
  if (hasBackground) {
    RGBQUAD colour;
    std::memcpy(&colour, background, sizeof colour);
    FreeImage_SetBackgroundColor(dib.get(), &colour);
  }

  // Separate statements keep the two reads in order. A block ending here yields 0 for both, and
  // the check after the profile fields catches it.
  FreeImage_SetDotsPerMeterX(dib.get(), r.U32());
  FreeImage_SetDotsPerMeterY(dib.get(), r.U32());

  const uint32_t profileSize = r.U32();
  const uint32_t profileFlags = r.U32();
  const unsigned char* profileData = r.Bytes(profileSize);
  if (r.Failed()) return nullptr;
  if (profileSize != 0) {
    FIICCPROFILE* profile = FreeImage_CreateICCProfile(
        dib.get(), const_cast<unsigned char*>(profileData), long(profileSize));
    if (!profile) return nullptr;
    profile->flags = WORD(profileFlags);
  }

  const uint64_t pixelBytes = r.U64();
  // Equality ties the copy below to the size of the allocated bitmap. The earlier check against
  // the remaining bytes does not cover the fields read since, so Bytes checks again.
  if (r.Failed() || pixelBytes != uint64_t(pitch) * height) return nullptr;
  const unsigned char* pixels = r.Bytes(size_t(pixelBytes));
  if (r.Failed()) return nullptr;
  std::memcpy(FreeImage_GetBits(dib.get()), pixels, size_t(pixelBytes));

  for (int model = kFirstModel; model <= kLastModel; ++model) {
    const uint32_t count = r.U32();
    // A huge count cannot keep this loop running, since ReadTag returns false as soon as the block
    // is used up.
    for (uint32_t i = 0; i < count; ++i) {
      if (!ReadTag(r, dib.get(), FREE_IMAGE_MDMODEL(model))) return nullptr;
    }
    if (r.Failed()) return nullptr;
  }

  const bool hasThumbnail = r.U32() != 0;
  // A thumbnail that claims one of its own is refused, which limits the recursion to one nested
  // call.
  if (r.Failed() || (hasThumbnail && !withThumbnail)) return nullptr;
  if (hasThumbnail) {
    Bitmap thumbnail = ReadBitmap(r, false);
    if (!thumbnail) return nullptr;
    // The library stores a clone, so the local thumbnail is still freed at the end of this scope.
    FreeImage_SetThumbnail(dib.get(), thumbnail.get());
  }
  return dib;
}

}  // namespace

// Returns 0 for a null bitmap, one without pixels, or one whose metadata could not be walked
// completely.
size_t pvBitmapWireSize(FIBITMAP* dib) {
  if (!dib || !FreeImage_HasPixels(dib)) return 0;
  Writer counter;
  counter.U32(kMagic);
  counter.U32(kVersion);
  WriteBitmap(counter, dib, true);
  return counter.Failed() ? 0 : counter.Used();
}

// A larger size than needed is accepted. When the result is false, out may already be partly
// filled.
bool pvWriteBitmapWire(FIBITMAP* dib, unsigned char* out, size_t size) {
  if (!dib || !out || !FreeImage_HasPixels(dib)) return false;
  Writer writer(out, size);
  writer.U32(kMagic);
  writer.U32(kVersion);
  WriteBitmap(writer, dib, true);
  return !writer.Failed();
}

// Everything is copied out of the block, which may be released afterwards. The caller owns the
// returned bitmap, and bytes after the picture are ignored.
FIBITMAP* pvReadBitmapWire(const unsigned char* data, size_t size) {
  if (!data) return nullptr;
  Reader reader(data, size);
  if (reader.U32() != kMagic || reader.U32() != kVersion || reader.Failed()) return nullptr;
  return ReadBitmap(reader, true).release();
}
