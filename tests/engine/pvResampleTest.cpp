/*
 * Compares pvRescale and pvMakeThumbnail with FreeImage's own functions by giving both the same
 * source and looking at the results byte by byte. Pattern builds sources that come out the same on
 * each run, and LargestDifference reduces a pair of results to its worst byte. A difference of 1
 * passes for grey, 24-bit and 32-bit sources under the bilinear and box filters, while the cases
 * meant to go to FreeImage must match exactly. Results are held in pvBitmapPtr, since each call
 * hands back a bitmap of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvResample.h"

namespace {

// A bitmap with smooth areas, sharp edges and noise in every channel.
FIBITMAP* Pattern(int width, int height, int bpp) {
  FIBITMAP* dib = FreeImage_Allocate(width, height, bpp);
  if (bpp == 8) {
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    // With this ramp a pixel's index is also its grey level, so a difference between index bytes
    // is a difference in brightness.
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  }
  const int channels = bpp / 8;
  unsigned seed = 7;
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(dib, y);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // The fixed seed makes the noise repeatable, and unsigned overflow simply wraps. The noise
        // is taken from bit 16 upwards because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        const int edge = ((x / 7 + y / 5 + c) % 3 == 0) ? 200 : 0;
        // The sum can pass 255, hence the clamp below: a ramp of 254 with an edge of 200 gives 454
        // / 2 = 227, and noise of up to 39 makes 266, which would wrap to 10 as a BYTE.
        const int value = (x * 255 / width + edge) / 2 + int((seed >> 16) % 40);
        line[x * channels + c] = BYTE(std::min(255, value));
      }
    }
  }
  return dib;
}

// Both bitmaps must have the same size and depth, because the loops take their limits from `a`
// alone. Only pixel bytes count, not the padding that fills a row to a multiple of four: 13 pixels
// of 24 bits are 39 bytes in a 40-byte row.
int LargestDifference(FIBITMAP* a, FIBITMAP* b) {
  const int bytes = int(FreeImage_GetWidth(a) * FreeImage_GetBPP(a) / 8);
  int largest = 0;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
    const BYTE* pa = FreeImage_GetScanLine(a, int(y));
    const BYTE* pb = FreeImage_GetScanLine(b, int(y));
    for (int i = 0; i < bytes; ++i) largest = std::max(largest, std::abs(pa[i] - pb[i]));
  }
  return largest;
}

TEST(Resample, MatchesFreeImageUpToRounding) {
  const struct {
    int fromWidth, fromHeight, toWidth, toHeight;
  } sizes[] = {
      {1500, 1000, 1000, 667},  // the viewer's usual reduction
      {750, 500, 100, 67},      // a thumbnail
      {500, 375, 1000, 750},    // a fast preview enlarged
      {97, 31, 13, 200},        // odd sizes, shrink one way and grow the other
      {4000, 8, 100, 1},        // a sliver
      {1, 1, 5, 3},
      {64, 48, 64, 48},
  };
  for (FREE_IMAGE_FILTER filter : {FILTER_BILINEAR, FILTER_BOX}) {
    for (int bpp : {8, 24, 32}) {
      for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message()
                     << "filter " << filter << ", " << bpp << " bits, " << s.fromWidth << "x"
                     << s.fromHeight << " -> " << s.toWidth << "x" << s.toHeight);
        pvBitmapPtr source(Pattern(s.fromWidth, s.fromHeight, bpp));
        // The comment and the resolution are set on the source only, so finding them on the result
        // shows that pvRescale carries them over.
        FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, source.get(), "Note", "kept");
        FreeImage_SetDotsPerMeterX(source.get(), 2835);
        pvBitmapPtr ours(pvRescale(source.get(), s.toWidth, s.toHeight, filter));
        pvBitmapPtr theirs(FreeImage_Rescale(source.get(), s.toWidth, s.toHeight, filter));
        ASSERT_TRUE(ours);
        ASSERT_TRUE(theirs);
        // These stop the test on a mismatch, as LargestDifference would otherwise read past the
        // smaller bitmap.
        ASSERT_EQ(FreeImage_GetWidth(theirs.get()), FreeImage_GetWidth(ours.get()));
        ASSERT_EQ(FreeImage_GetHeight(theirs.get()), FreeImage_GetHeight(ours.get()));
        ASSERT_EQ(FreeImage_GetBPP(theirs.get()), FreeImage_GetBPP(ours.get()));
        EXPECT_LE(LargestDifference(ours.get(), theirs.get()), 1);
        FITAG* tag = nullptr;
        EXPECT_TRUE(FreeImage_GetMetadata(FIMD_COMMENTS, ours.get(), "Note", &tag));
        EXPECT_EQ(2835u, FreeImage_GetDotsPerMeterX(ours.get()));
        if (bpp == 8) {
          // Equal index bytes mean equal greys only if the result's palette still runs from black
          // to white.
          EXPECT_EQ(FIC_MINISBLACK, FreeImage_GetColorType(ours.get()));
        }
      }
    }
  }
}

TEST(Resample, OtherBitmapsAndFiltersGoToFreeImage) {
  pvBitmapPtr colours(FreeImage_Allocate(40, 30, 8));
  // A red entry means the palette is no grey ramp, so indexes cannot be averaged as if they were
  // brightness.
  FreeImage_GetPalette(colours.get())[1] = RGBQUAD{0, 0, 255, 0};
  pvBitmapPtr deep(FreeImage_AllocateT(FIT_RGB16, 40, 30));
  pvBitmapPtr rgb(Pattern(40, 30, 24));
  const struct {
    FIBITMAP* dib;
    FREE_IMAGE_FILTER filter;
  } cases[] = {{colours.get(), FILTER_BILINEAR},
               {deep.get(), FILTER_BILINEAR},
               {rgb.get(), FILTER_LANCZOS3},
               {rgb.get(), FILTER_CATMULLROM}};
  for (const auto& c : cases) {
    pvBitmapPtr ours(pvRescale(c.dib, 20, 15, c.filter));
    pvBitmapPtr theirs(FreeImage_Rescale(c.dib, 20, 15, c.filter));
    ASSERT_TRUE(ours);
    EXPECT_EQ(FreeImage_GetImageType(theirs.get()), FreeImage_GetImageType(ours.get()));
    EXPECT_EQ(FreeImage_GetBPP(theirs.get()), FreeImage_GetBPP(ours.get()));
    // No rounding allowance here: a result of FreeImage's own code has to be identical.
    EXPECT_EQ(0, LargestDifference(ours.get(), theirs.get()));
  }
  // A null source and a zero or negative target size give null rather than a bitmap.
  EXPECT_EQ(nullptr, pvRescale(nullptr, 10, 10, FILTER_BOX));
  EXPECT_EQ(nullptr, pvRescale(rgb.get(), 0, 10, FILTER_BOX));
  EXPECT_EQ(nullptr, pvRescale(rgb.get(), 10, -1, FILTER_BILINEAR));
}

// The longer side is fitted to the box and the other follows in proportion: 160 x 120 into 100
// gives 100 x 75. For 1000 x 3 the short side would be 0.3, so it is held at 1.
TEST(Resample, ThumbnailsHaveFreeImagesSizeAndPixelsUpToRounding) {
  const struct {
    int width, height, bpp, box;
  } cases[] = {
      {160, 120, 24, 100},  // an embedded Exif thumbnail into the panel's box
      {120, 160, 32, 100},  // portrait
      {500, 375, 24, 128},  // a reduced decode into the desktop's cache size
      {300, 300, 8, 128},   // square grey
      {1000, 3, 24, 100},   // the short side rounds to one pixel
      {100, 80, 24, 100},   // as wide as the box: resampled to the same size
      {60, 40, 24, 100},    // within the box: copied
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " x " << c.bpp << " into " << c.box);
    pvBitmapPtr source(Pattern(c.width, c.height, c.bpp));
    pvBitmapPtr ours(pvMakeThumbnail(source.get(), c.box));
    pvBitmapPtr theirs(FreeImage_MakeThumbnail(source.get(), c.box, TRUE));
    ASSERT_TRUE(ours);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(FreeImage_GetWidth(ours.get()), FreeImage_GetWidth(theirs.get()));
    ASSERT_EQ(FreeImage_GetHeight(ours.get()), FreeImage_GetHeight(theirs.get()));
    ASSERT_EQ(FreeImage_GetBPP(ours.get()), FreeImage_GetBPP(theirs.get()));
    EXPECT_LE(LargestDifference(ours.get(), theirs.get()), 1);
  }
  EXPECT_EQ(nullptr, pvMakeThumbnail(nullptr, 100));
  pvBitmapPtr source(Pattern(10, 10, 24));
  EXPECT_EQ(nullptr, pvMakeThumbnail(source.get(), 0));
}

}  // namespace
