/*
 * Provides the engine tests with shared tools: it brings the image library up and down around the
 * run, builds JPEGs with handmade Exif data, reads pixels as colours, captures stderr and compares
 * bitmaps in depth. Exif data is packed by small byte writers into directories, which
 * pvJpegWithExif joins and splices into an existing JPEG. Quadrant names come from sampling pixels
 * and matching them to pure colours within a tolerance. Bitmaps passed in stay owned by the
 * caller; only temporary conversions are released here.
 */
#include "engine/pvEngineTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>

#include <cstdlib>
#include <vector>

#include "engine/pvImageEngine.h"

#if defined(__SANITIZE_ADDRESS__)
// Tests decode damaged samples in the test process too (to compare with the
// decoder's results); a picture that claims gigapixels makes the library ask
// for more memory than exists, and like the C library the sanitizer's
// allocator must then return null instead of ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

class EngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(InitImageLibrary()); }
  void TearDown() override { ShutdownImageLibrary(); }
};

// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may.
const testing::Environment* const engineEnvironment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Writes the low byte first, matching the "II" byte order declared in the TIFF header below.
void Put16(std::string& out, unsigned value) {
  out += char(value & 0xff);
  out += char((value >> 8) & 0xff);
}

void Put32(std::string& out, unsigned long value) {
  Put16(out, unsigned(value & 0xffff));
  Put16(out, unsigned((value >> 16) & 0xffff));
}

// The count is in units of the type, not bytes: three rationals have count 3 but take 24 bytes.
// The value must already be in little-endian order.
struct IfdEntry {
  unsigned tag, type;
  unsigned long count;
  std::string value;  // inline when at most 4 bytes, else stored after the IFD
};

// Lays out one IFD at `offset` (from the TIFF header) followed by its data.
std::string Ifd(const std::vector<IfdEntry>& entries, unsigned long offset) {
  std::string table, data;
  Put16(table, unsigned(entries.size()));
  // An IFD is a 2-byte entry count, 12 bytes per entry and a 4-byte link to the next IFD. At
  // offset 8 with two entries, the data starts at 8 + 2 + 24 + 4 = 38.
  const unsigned long dataStart = offset + 2 + 12 * entries.size() + 4;
  for (const IfdEntry& e : entries) {
    Put16(table, e.tag);
    Put16(table, e.type);
    Put32(table, e.count);
    if (e.value.size() <= 4) {
      // The value field is four bytes wide whatever the type, so shorter values are padded to keep
      // the entries at 12 bytes.
      std::string inlineValue = e.value;
      inlineValue.resize(4, '\0');
      table += inlineValue;
    } else {
      // The offset is taken before the value is appended, so it points at the value's first byte.
      Put32(table, dataStart + data.size());
      data += e.value;
    }
  }
  // A zero link marks this as the last IFD in its chain.
  Put32(table, 0);
  return table + data;
}

// Packs three numerator and denominator pairs, 24 bytes in all. The third is over 100, so 2950
// stands for 29.50 seconds.
std::string Rationals(unsigned a, unsigned b, unsigned c) {
  std::string out;
  Put32(out, a);
  Put32(out, 1);
  Put32(out, b);
  Put32(out, 1);
  Put32(out, c);
  Put32(out, 100);
  return out;
}

}  // namespace

unsigned long pvPixelColour(FIBITMAP* dib, int x, int y) {
  const unsigned bpp = FreeImage_GetBPP(dib);
  const bool direct = FreeImage_GetImageType(dib) == FIT_BITMAP && (bpp == 24 || bpp == 32);
  FIBITMAP* rgb = direct ? dib : FreeImage_ConvertTo24Bits(dib);
  // A colour fills only the low 24 bits, so this failure value equals none of them.
  if (!rgb) return 0xdeadbeef;
  const BYTE* p = FreeImage_GetScanLine(rgb, y) + (FreeImage_GetBPP(rgb) / 8) * x;
  const unsigned long colour =
      (unsigned long)p[FI_RGBA_RED] << 16 | (unsigned long)p[FI_RGBA_GREEN] << 8 | p[FI_RGBA_BLUE];
  if (rgb != dib) FreeImage_Unload(rgb);
  return colour;
}

bool pvColourNear(unsigned long a, unsigned long b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = int((a >> shift) & 0xff);
    const int cb = int((b >> shift) & 0xff);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// Samples the middle of each quarter in the order bottom left, bottom right, top left, top right.
// A 120x90 bitmap is read at (30, 22), (90, 22), (30, 67) and (90, 67).
std::string pvQuadrantNames(FIBITMAP* dib) {
  if (!dib) return "(null)";
  const int w = int(FreeImage_GetWidth(dib));
  const int h = int(FreeImage_GetHeight(dib));
  const int xs[] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4};
  const int ys[] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
  const struct {
    unsigned long colour;
    const char* name;
  } names[] = {{0xff0000, "red"},
               {0x00ff00, "green"},
               {0x0000ff, "blue"},
               {0xffffff, "white"},
               {0x000000, "black"}};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const unsigned long c = pvPixelColour(dib, xs[i], ys[i]);
    const char* found = "?";
    for (const auto& n : names) {
      // The listed colours differ by 255 in at least one channel, so with a tolerance of 64 no
      // pixel can match two of them.
      if (pvColourNear(c, n.colour, 64)) found = n.name;
    }
    if (!out.empty()) out += ' ';
    out += found;
  }
  return out;
}

// Adds an Exif segment with an orientation tag, a GPS directory or both. An orientation outside 1
// to 8 writes no tag, and a null gps writes no directory.
std::string pvJpegWithExif(const std::string& jpeg, int orientation, const pvGpsPosition* gps) {
  std::vector<IfdEntry> main;
  if (orientation >= 1 && orientation <= 8) {
    std::string v;
    Put16(v, unsigned(orientation));
    main.push_back({0x0112, 3, 1, v});
  }
  const unsigned long mainOffset = 8;
  std::string gpsIfd;
  if (gps) {
    // The four zero bytes hold the place of the GPS offset. They are as long as the final value,
    // so the size measured next stays right once the offset is filled in. With an orientation tag
    // too, the main IFD takes 30 bytes and the GPS one starts at 38.
    main.push_back({0x8825, 4, 1, std::string(4, '\0')});
    const unsigned long gpsOffset = mainOffset + Ifd(main, mainOffset).size();
    std::string v;
    Put32(v, gpsOffset);
    main.back().value = v;
    // The references are two bytes with their NUL and sit inline. The rationals go behind the
    // 54-byte table, so with the directory at 38 they land at 92 and 116.
    gpsIfd =
        Ifd({{0x0001, 2, 2, std::string(1, gps->latitudeRef) + '\0'},
             {0x0002, 5, 3, Rationals(gps->degrees, gps->minutes, gps->secondsTimes100)},
             {0x0003, 2, 2, std::string(1, gps->longitudeRef) + '\0'},
             {0x0004, 5, 3, Rationals(gps->lonDegrees, gps->lonMinutes, gps->lonSecondsTimes100)}},
            gpsOffset);
  }
  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, mainOffset);
  tiff += Ifd(main, mainOffset) + gpsIfd;
  // The explicit length of 6 keeps both NUL bytes, which a plain C string would lose.
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xff\xe1";
  // The JPEG segment length counts its own two bytes but not the marker, and is written high byte
  // first, unlike the TIFF data. It has to fit in 16 bits.
  const size_t length = payload.size() + 2;
  segment += char((length >> 8) & 0xff);
  segment += char(length & 0xff);
  segment += payload;
  // The segment goes right after the two-byte start-of-image marker, so the input must have at
  // least those two bytes.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

wxString pvFileUrl(const wxString& path) { return wxFileSystem::FileNameToURL(wxFileName(path)); }

// Redirects descriptor 2 itself rather than the stream, so output from C libraries and from child
// processes started during the action is caught too.
std::string pvCaptureStderr(const std::function<void()>& action) {
  pvTempDir dir;
  const wxString path = dir.Join("stderr.txt");
  // Text buffered earlier is pushed out first, or it would end up in the capture file.
  fflush(stderr);
  const int saved = dup(2);
  FILE* capture = fopen(path.utf8_str(), "w");
  dup2(fileno(capture), 2);
  action();
  // Flushing must come before descriptor 2 is restored, or the action's last output would go to
  // the real stderr.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(capture);
  return pvReadFile(path);
}

namespace {

struct TagFields {
  std::string key, description, value;
  unsigned id = 0, type = 0, count = 0, length = 0;
  bool operator==(const TagFields& o) const {
    return key == o.key && description == o.description && value == o.value && id == o.id &&
           type == o.type && count == o.count && length == o.length;
  }
};

std::vector<TagFields> Tags(FIBITMAP* dib, FREE_IMAGE_MDMODEL model) {
  std::vector<TagFields> tags;
  // The library hands out a stale first tag for a model that exists but is
  // empty, so an empty model is never walked.
  if (FreeImage_GetMetadataCount(model, dib) == 0) return tags;
  FITAG* tag = nullptr;
  if (FIMETADATA* find = FreeImage_FindFirstMetadata(model, dib, &tag)) {
    do {
      TagFields t;
      const char* key = FreeImage_GetTagKey(tag);
      const char* description = FreeImage_GetTagDescription(tag);
      t.key = key ? key : "";
      t.description = description ? description : "";
      t.id = FreeImage_GetTagID(tag);
      t.type = FreeImage_GetTagType(tag);
      t.count = FreeImage_GetTagCount(tag);
      t.length = FreeImage_GetTagLength(tag);
      if (const void* value = FreeImage_GetTagValue(tag)) {
        // Copied by length, not up to a NUL, because tag values can be binary.
        t.value.assign(static_cast<const char*>(value), t.length);
      }
      tags.push_back(t);
    } while (FreeImage_FindNextMetadata(find, &tag));
    FreeImage_FindCloseMetadata(find);
  }
  return tags;
}

// Stops at the first difference and names it. The order matters: sizes, pitch and table counts are
// proved equal first, so the later memory comparisons can use a's sizes for both bitmaps. Two null
// bitmaps count as the same.
testing::AssertionResult SameBitmap(FIBITMAP* a, FIBITMAP* b, bool thumbnails) {
  if (!a || !b) {
    return (!a && !b) ? testing::AssertionSuccess()
                      : testing::AssertionFailure() << (a ? "second" : "first") << " is null";
  }
#define PV_SAME(what)         \
  if ((what(a)) != (what(b))) \
    return testing::AssertionFailure() << #what << ": " << (what(a)) << " != " << (what(b));
  PV_SAME(FreeImage_GetImageType)
  PV_SAME(FreeImage_GetWidth)
  PV_SAME(FreeImage_GetHeight)
  PV_SAME(FreeImage_GetBPP)
  PV_SAME(FreeImage_GetPitch)
  PV_SAME(FreeImage_GetRedMask)
  PV_SAME(FreeImage_GetGreenMask)
  PV_SAME(FreeImage_GetBlueMask)
  PV_SAME(FreeImage_GetColorsUsed)
  PV_SAME(FreeImage_GetTransparencyCount)
  PV_SAME(FreeImage_GetDotsPerMeterX)
  PV_SAME(FreeImage_GetDotsPerMeterY)
  PV_SAME(FreeImage_HasBackgroundColor)
#undef PV_SAME
  if (FreeImage_GetBPP(a) <= 8 && FreeImage_IsTransparent(a) != FreeImage_IsTransparent(b)) {
    return testing::AssertionFailure() << "transparency flag differs";
  }
  const RGBQUAD* pa = FreeImage_GetPalette(a);
  const RGBQUAD* pb = FreeImage_GetPalette(b);
  if ((pa == nullptr) != (pb == nullptr) ||
      (pa && std::memcmp(pa, pb, FreeImage_GetColorsUsed(a) * sizeof(RGBQUAD)) != 0)) {
    return testing::AssertionFailure() << "palettes differ";
  }
  if (FreeImage_GetTransparencyCount(a) != 0 &&
      std::memcmp(FreeImage_GetTransparencyTable(a), FreeImage_GetTransparencyTable(b),
                  FreeImage_GetTransparencyCount(a)) != 0) {
    const BYTE* ta = FreeImage_GetTransparencyTable(a);
    const BYTE* tb = FreeImage_GetTransparencyTable(b);
    // The comparison above already found a difference, so the search ends within the table.
    unsigned at = 0;
    while (ta[at] == tb[at]) ++at;
    return testing::AssertionFailure() << "transparency tables differ at " << at << ": "
                                       << unsigned(ta[at]) << " != " << unsigned(tb[at]);
  }
  RGBQUAD ba{}, bb{};
  if (FreeImage_GetBackgroundColor(a, &ba) && FreeImage_GetBackgroundColor(b, &bb) &&
      std::memcmp(&ba, &bb, sizeof ba) != 0) {
    return testing::AssertionFailure() << "background colours differ";
  }
  const FIICCPROFILE* ia = FreeImage_GetICCProfile(a);
  const FIICCPROFILE* ib = FreeImage_GetICCProfile(b);
  // A missing profile and one without data both count as size 0, and then only the flags can
  // differ.
  const long sa = ia && ia->data ? ia->size : 0;
  const long sb = ib && ib->data ? ib->size : 0;
  if (sa != sb || (sa && std::memcmp(ia->data, ib->data, size_t(sa)) != 0) ||
      (ia ? ia->flags : 0) != (ib ? ib->flags : 0)) {
    return testing::AssertionFailure()
           << "colour profiles differ (" << sa << " / " << sb << " bytes)";
  }
  // Covers whole rows by pitch, so the padding bytes at the row ends must match as well.
  const size_t rows = size_t(FreeImage_GetPitch(a)) * FreeImage_GetHeight(a);
  if (std::memcmp(FreeImage_GetBits(a), FreeImage_GetBits(b), rows) != 0) {
    return testing::AssertionFailure() << "pixels differ";
  }
  for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model) {
    const std::vector<TagFields> ta = Tags(a, FREE_IMAGE_MDMODEL(model));
    const std::vector<TagFields> tb = Tags(b, FREE_IMAGE_MDMODEL(model));
    if (ta.size() != tb.size()) {
      return testing::AssertionFailure()
             << "model " << model << ": " << ta.size() << " tags != " << tb.size();
    }
    // Tags are paired by position, so the same tags in another order count as a difference.
    for (size_t i = 0; i < ta.size(); ++i) {
      if (!(ta[i] == tb[i])) {
        return testing::AssertionFailure()
               << "model " << model << ", tag " << ta[i].key << " differs from " << tb[i].key;
      }
    }
  }
  // The thumbnails belong to their bitmaps and are not unloaded here. Passing false ends the
  // recursion after one level.
  if (thumbnails) {
    testing::AssertionResult thumbnail =
        SameBitmap(FreeImage_GetThumbnail(a), FreeImage_GetThumbnail(b), false);
    if (!thumbnail) return testing::AssertionFailure() << "thumbnail: " << thumbnail.message();
  }
  return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult pvSameBitmap(FIBITMAP* expected, FIBITMAP* actual) {
  return SameBitmap(expected, actual, true);
}
