// The hand-over of bitmaps between a decoder process and the program: every
// kind of bitmap comes back the same, and a damaged block never crashes the
// reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/pvBitmapWire.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// FreeImage_SetTagValue copies as many bytes as the tag's length says, so type, count and length
// are set first. The length is count times width: three rationals of 8 bytes make 24.
// FreeImage_SetMetadata stores a clone, so the tag made here still has to be deleted. A failed
// ASSERT leaves this helper, not the calling test.
void AddTag(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key, FREE_IMAGE_MDTYPE type,
            const void* value, unsigned count, unsigned width, const char* description = nullptr,
            WORD id = 0) {
  FITAG* tag = FreeImage_CreateTag();
  ASSERT_TRUE(tag);
  FreeImage_SetTagKey(tag, key);
  if (description) FreeImage_SetTagDescription(tag, description);
  FreeImage_SetTagID(tag, id);
  FreeImage_SetTagType(tag, type);
  FreeImage_SetTagCount(tag, count);
  FreeImage_SetTagLength(tag, count * width);
  FreeImage_SetTagValue(tag, value);
  EXPECT_TRUE(FreeImage_SetMetadata(model, dib, key, tag));
  FreeImage_DeleteTag(tag);
}

// A bitmap of the given kind with every part the hand-over carries filled in.
pvBitmapPtr Rich(FREE_IMAGE_TYPE type, int bpp, unsigned redMask = 0, unsigned greenMask = 0,
                 unsigned blueMask = 0) {
  // A width of 37 leaves padding at the row ends: at 24 bits a row has 111 bytes and a pitch of
  // 112.
  pvBitmapPtr dib(FreeImage_AllocateT(type, 37, 23, bpp, redMask, greenMask, blueMask));
  if (!dib) return dib;
  BYTE* bits = FreeImage_GetBits(dib.get());
  const size_t size = size_t(FreeImage_GetPitch(dib.get())) * FreeImage_GetHeight(dib.get());
  // Fills the padding too, since size counts whole pitches. Values wrap at 256: for i = 37, 262 is
  // stored as 6.
  for (size_t i = 0; i < size; ++i) bits[i] = BYTE(i * 7 + 3);
  if (RGBQUAD* palette = FreeImage_GetPalette(dib.get())) {
    for (unsigned i = 0; i < FreeImage_GetColorsUsed(dib.get()); ++i) {
      palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
    }
    // Five entries whatever the palette: more than the 2 colours at 1 bit, fewer than the 256 at 8
    // bits.
    BYTE table[5] = {0, 64, 128, 255, 7};
    FreeImage_SetTransparencyTable(dib.get(), table, 5);
  }
  RGBQUAD background{10, 20, 30, 0};
  FreeImage_SetBackgroundColor(dib.get(), &background);
  // The two values differ, so swapping the directions would change the bitmap.
  FreeImage_SetDotsPerMeterX(dib.get(), 2835);
  FreeImage_SetDotsPerMeterY(dib.get(), 3780);
  // FreeImage copies the profile data, so the local string may go; the flags are set on the
  // structure it returns.
  const std::string profile(300, 'p');
  FreeImage_CreateICCProfile(dib.get(), const_cast<char*>(profile.data()), long(profile.size()))
      ->flags = FIICC_COLOR_IS_CMYK;
  SetOriginalJpegSize(dib.get(), 4000, 3000);
  // sizeof counts the closing zero, so this tag holds 13 bytes.
  const char text[] = "Pictova test";
  AddTag(dib.get(), FIMD_EXIF_MAIN, "Make", FIDT_ASCII, text, sizeof text, 1, "Camera maker",
         0x010f);
  const WORD orientation = 6;
  AddTag(dib.get(), FIMD_EXIF_MAIN, "Orientation", FIDT_SHORT, &orientation, 1, 2);
  // Pairs of numerator and denominator: 52/1, 30/1 and 1234/100, which is 12.34.
  const DWORD rationals[6] = {52, 1, 30, 1, 1234, 100};
  AddTag(dib.get(), FIMD_EXIF_GPS, "GPSLatitude", FIDT_RATIONAL, rationals, 3, 8, nullptr, 2);
  // With zeros at both ends, the value can be carried whole by its length but not as a terminated
  // string.
  const BYTE undefined[4] = {0, 1, 2, 0};
  AddTag(dib.get(), FIMD_EXIF_RAW, "ExifRaw", FIDT_UNDEFINED, undefined, 4, 1);
  const char xmp[] = "<x:xmpmeta/>";
  AddTag(dib.get(), FIMD_XMP, "XMLPacket", FIDT_ASCII, xmp, sizeof xmp, 1);
  const double number = 2.5;
  AddTag(dib.get(), FIMD_CUSTOM, "Custom", FIDT_DOUBLE, &number, 1, 8);
  if (type == FIT_BITMAP && bpp >= 24) {
    // FreeImage_SetThumbnail clones the picture, so the local one need not outlive this block.
    pvBitmapPtr thumbnail(FreeImage_Allocate(8, 6, 24));
    FreeImage_SetThumbnail(dib.get(), thumbnail.get());
  }
  return dib;
}

// Asks for the size first and fills a buffer of exactly that length. A size of 0 means there is
// nothing to write. The checks are EXPECT because ASSERT needs a function returning void.
std::vector<unsigned char> Flatten(FIBITMAP* dib) {
  std::vector<unsigned char> block(pvBitmapWireSize(dib));
  EXPECT_FALSE(block.empty());
  EXPECT_TRUE(pvWriteBitmapWire(dib, block.data(), block.size()));
  return block;
}

// One row of the parameter table. The masks are nonzero just for the 16-bit FIT_BITMAP row.
struct Kind {
  const char* name;
  FREE_IMAGE_TYPE type;
  int bpp;
  unsigned red, green, blue;
};

class BitmapWireTest : public testing::TestWithParam<Kind> {};

TEST_P(BitmapWireTest, ComesBackTheSameInEveryRespect) {
  const Kind& kind = GetParam();
  pvBitmapPtr original = Rich(kind.type, kind.bpp, kind.red, kind.green, kind.blue);
  ASSERT_TRUE(original);
  const std::vector<unsigned char> block = Flatten(original.get());
  pvBitmapPtr copy(pvReadBitmapWire(block.data(), block.size()));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(pvSameBitmap(original.get(), copy.get()));
  EXPECT_EQ(wxSize(4000, 3000), GetOriginalJpegSize(copy.get()));
  // Nothing is shared: the copy lives on when the original is gone.
  original.reset();
  EXPECT_EQ(37u, FreeImage_GetWidth(copy.get()));
}

// The lambda makes each row's name part of the test name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BitmapWireTest,
    testing::Values(Kind{"palette1", FIT_BITMAP, 1, 0, 0, 0},
                    Kind{"palette4", FIT_BITMAP, 4, 0, 0, 0},
                    Kind{"palette8", FIT_BITMAP, 8, 0, 0, 0},
                    Kind{"rgb565", FIT_BITMAP, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK,
                         FI16_565_BLUE_MASK},
                    Kind{"rgb24", FIT_BITMAP, 24, 0, 0, 0}, Kind{"rgba32", FIT_BITMAP, 32, 0, 0, 0},
                    Kind{"uint16", FIT_UINT16, 16, 0, 0, 0}, Kind{"float", FIT_FLOAT, 32, 0, 0, 0},
                    Kind{"rgb16", FIT_RGB16, 48, 0, 0, 0}, Kind{"rgba16", FIT_RGBA16, 64, 0, 0, 0},
                    Kind{"rgbf", FIT_RGBF, 96, 0, 0, 0}, Kind{"rgbaf", FIT_RGBAF, 128, 0, 0, 0},
                    Kind{"complex", FIT_COMPLEX, 128, 0, 0, 0}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

TEST(BitmapWire, DamagedOrShortBlocksAreRefusedWithoutReadingBeyondThem) {
  pvBitmapPtr original = Rich(FIT_BITMAP, 8);
  ASSERT_TRUE(original);
  const std::vector<unsigned char> block = Flatten(original.get());
  // Every cut short of the whole block is refused; each copy sits in a
  // buffer of its own size so that the sanitizer sees any read beyond it.
  for (size_t size = 0; size < block.size(); size += 1 + size / 16) {
    // Sizes rise by one up to 16 and then in growing steps (16, 18, 20), so short cuts are tried
    // densely and the whole block is left out. The trace names the size that failed.
    SCOPED_TRACE(size);
    std::vector<unsigned char> cut(block.begin(), block.begin() + long(size));
    EXPECT_EQ(nullptr, pvReadBitmapWire(cut.data(), cut.size()));
  }
  EXPECT_EQ(nullptr, pvReadBitmapWire(nullptr, 0));
  // Single damaged words anywhere in the header region: refused or rebuilt,
  // never a crash.
  for (size_t at = 0; at + 4 <= std::min<size_t>(block.size(), 400); at += 4) {
    for (uint32_t value : {0u, 0xffffffffu, 0x7fffffffu}) {
      // A fresh copy each time, so just one word is damaged: up to 100 words with 3 values each.
      std::vector<unsigned char> damaged(block);
      std::memcpy(&damaged[at], &value, sizeof value);
      // Either outcome passes, as FreeImage_Unload accepts null.
      FreeImage_Unload(pvReadBitmapWire(damaged.data(), damaged.size()));
    }
  }
}

TEST(BitmapWire, NothingToWriteForMissingOrHeaderOnlyBitmaps) {
  EXPECT_EQ(0u, pvBitmapWireSize(nullptr));
  // A header-only bitmap, as a load without pixels gives.
  pvTempDir dir;
  ASSERT_TRUE(pvWritePicture(dir.Join("p.png"), 10, 10));
  pvBitmapPtr header(FreeImage_Load(FIF_PNG, dir.Join("p.png").utf8_str(), FIF_LOAD_NOPIXELS));
  ASSERT_TRUE(header);
  // Makes sure the bitmap really lacks pixels; otherwise the size check below would test something
  // else.
  ASSERT_FALSE(FreeImage_HasPixels(header.get()));
  EXPECT_EQ(0u, pvBitmapWireSize(header.get()));
  unsigned char small[8];
  // Rows of 30 bytes padded to 32 make 320 bytes of pixels, which cannot fit in the 8 offered, so
  // the writer has to refuse.
  pvBitmapPtr dib(FreeImage_Allocate(10, 10, 24));
  EXPECT_FALSE(pvWriteBitmapWire(dib.get(), small, sizeof small));
}

}  // namespace
