#include <gtest/gtest.h>

#include <string>

#include "view/pvViewMath.h"

namespace {

struct ZoomCase {
  // Becomes the suffix of the test's name, so each row needs a unique one made of letters, digits
  // or underscores.
  const char* name;
  // Zero and the values -1 to -4 each pick a rule; 1000 and -1000 are steps added to the current
  // scale, so 9000 becomes 8000. Mode -1 takes the smaller side ratio and -2 the larger: 1000 x
  // 500 in 800 x 600 has the ratios 0.8 and 1.2, hence 8000 and 12000.
  int mode;
  double current;
  double fixed;
  wxSize bitmap, original, client;
  // False for a bitmap with an empty side, and for modes -1, -2 and -3 when the client area has
  // one. Mode 0 does not depend on the client area and succeeds even at 0 x 0.
  bool ok;
  double scale;
};

class pvZoomScaleTest : public testing::TestWithParam<ZoomCase> {};

TEST_P(pvZoomScaleTest, ComputesTheScaleOfEachMode) {
  const ZoomCase& c = GetParam();
  pvZoomInput in;
  in.mode = c.mode;
  in.currentScale = c.current;
  in.fixedScale = c.fixed;
  in.bitmap = c.bitmap;
  in.original = c.original;
  in.client = c.client;
  // No row expects this value, so a call that reports success without storing a scale fails the
  // comparison below.
  double scale = -12345;
  ASSERT_EQ(c.ok, pvComputeZoomScale(in, &scale));
  // After a refusal the stored value is not looked at; the 0 in those rows is a filler.
  if (c.ok) {
    EXPECT_DOUBLE_EQ(c.scale, scale);
  }
}

// Sizes: bitmap, original (the bitmap's own size when there is no marker), client.
INSTANTIATE_TEST_SUITE_P(
    Modes, pvZoomScaleTest,
    testing::Values(
        // Auto fit of a small picture: its own size at 100 %.
        ZoomCase{"AutoFitSmall", -3, 5000, 7000, {300, 200}, {300, 200}, {800, 600}, true, 10000},
        // A reduced decode that fills the window exactly: 100 %.
        ZoomCase{"AutoFitReduced", -3, 1, 1, {800, 600}, {4000, 3000}, {800, 600}, true, 10000},
        // The window grew: the reduced decode is enlarged to the original
        // size and no further (1200 x 899 on screen).
        ZoomCase{"AutoFitGrown", -3, 1, 1, {667, 500}, {1200, 900}, {1300, 1000}, true, 17992},
        // Still larger than the window: fit.
        ZoomCase{"AutoFitLarge", -3, 1, 1, {2000, 1000}, {2000, 1000}, {800, 600}, true, 4000},
        ZoomCase{"AutoFitReducedSmallWindow",
                 -3,
                 1,
                 1,
                 {667, 500},
                 {1200, 900},
                 {700, 500},
                 true,
                 10000},
        ZoomCase{"Fit", -1, 1, 1, {1000, 500}, {1000, 500}, {800, 600}, true, 8000},
        ZoomCase{"FitEnlarges", -1, 1, 1, {400, 300}, {400, 300}, {800, 600}, true, 20000},
        ZoomCase{"Extend", -2, 1, 1, {1000, 500}, {1000, 500}, {800, 600}, true, 12000},
        ZoomCase{"Original", 0, 3000, 1, {1000, 500}, {1000, 500}, {800, 600}, true, 10000},
        ZoomCase{"Fixed", -4, 3000, 12345, {1000, 500}, {1000, 500}, {800, 600}, true, 12345},
        ZoomCase{"ZoomIn", 1000, 10000, 1, {10, 10}, {10, 10}, {800, 600}, true, 11000},
        ZoomCase{"ZoomOut", -1000, 9000, 1, {10, 10}, {10, 10}, {800, 600}, true, 8000},
        // Past zero the scale is computed; the display size refuses it.
        ZoomCase{"ZoomOutPastZero", -1000, 1000, 1, {10, 10}, {10, 10}, {800, 600}, true, 0},
        // A picture thousands of times smaller than the window does not
        // divide by zero.
        ZoomCase{"FitTiny", -1, 1, 1, {1, 1}, {1, 1}, {20000, 20000}, true, 100000000},
        ZoomCase{"NoBitmap", 0, 1, 1, {0, 10}, {0, 10}, {800, 600}, false, 0},
        ZoomCase{"AutoFitNoClient", -3, 1, 1, {10, 10}, {10, 10}, {0, 600}, false, 0},
        ZoomCase{"FitNoClient", -1, 1, 1, {10, 10}, {10, 10}, {800, 0}, false, 0},
        ZoomCase{"ExtendNoClient", -2, 1, 1, {10, 10}, {10, 10}, {0, 0}, false, 0},
        ZoomCase{"OriginalNoClient", 0, 1, 1, {10, 10}, {10, 10}, {0, 0}, true, 10000},
        // A reduced decode (a quarter of the original's sides): 100 %, the
        // fixed scale and the steps count against the original picture.
        ZoomCase{
            "OriginalReduced", 0, 5000, 1, {1500, 1000}, {6000, 4000}, {800, 600}, true, 40000},
        ZoomCase{
            "FixedReduced", -4, 5000, 4600, {1500, 1000}, {6000, 4000}, {800, 600}, true, 18400},
        ZoomCase{
            "ZoomInReduced", 1000, 5000, 1, {1500, 1000}, {6000, 4000}, {800, 600}, true, 9000},
        ZoomCase{
            "ZoomOutReduced", -1000, 9000, 1, {1000, 1500}, {4000, 6000}, {800, 600}, true, 5000}),
    [](const testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

TEST(pvViewMathTest, DisplaySizeTruncatesAndRefusesWhatCannotBeShown) {
  struct Case {
    wxSize bitmap;
    double scale;
    bool ok;
    wxSize display;
  } cases[] = {
      {{667, 500}, 17992, true, {1200, 899}},
      {{300, 200}, 11000, true, {330, 220}},
      {{300, 200}, 10000, true, {300, 200}},
      {{4000, 3000}, 1, false, {}},  // sides truncate to 0
      {{300, 200}, 0, false, {}},
      {{300, 200}, -1000, false, {}},
      {{40000, 10}, 10000, false, {}},     // a side beyond the limit
      {{20000, 20000}, 10000, false, {}},  // too many pixels
      {{8192, 8192}, 10000, true, {8192, 8192}},
      {{8193, 8192}, 10000, false, {}},
      {{4000, 3000}, 21000, true, {8400, 6300}},  // a 12 MP photograph at 210 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitmap.x << "x" << c.bitmap.y << " at " << c.scale);
    // A size no row expects: a refused call must leave it untouched, which the last comparison
    // checks.
    wxSize display(-1, -1);
    ASSERT_EQ(c.ok, pvDisplaySizeFor(c.bitmap, c.scale, &display));
    EXPECT_EQ(c.ok ? c.display : wxSize(-1, -1), display);
  }
}

// The offset is half the free space, cut to a whole pixel and never below 0: (800 - 301) / 2 gives
// 249, and a picture wider than the window gives 0.
TEST(pvViewMathTest, CentresWhatIsSmallerThanTheWindow) {
  EXPECT_EQ(wxPoint(250, 200), pvCentreOffset({300, 200}, {800, 600}));
  EXPECT_EQ(wxPoint(0, 200), pvCentreOffset({900, 200}, {800, 600}));
  EXPECT_EQ(wxPoint(249, 0), pvCentreOffset({301, 600}, {800, 600}));
  EXPECT_EQ(wxPoint(0, 0), pvCentreOffset({1200, 899}, {800, 600}));
  // The scroll position is the opposite difference, (1200 - 800) / 2 = 200, and is not held at 0:
  // a picture narrower than the window gives (300 - 800) / 2 = -250.
  EXPECT_EQ(wxPoint(200, 150), pvCentredScroll({1200, 900}, {800, 600}));
  EXPECT_EQ(wxPoint(-250, 0), pvCentredScroll({300, 600}, {800, 600}));
}

// The first viewport takes the smaller of picture and window on each axis. Clamping moves a
// viewport without resizing it: the largest x is 1200 - 800 = 400 and the largest y 900 - 600 =
// 300, so (500, 400) becomes (400, 300). An axis on which the whole picture fits goes back to 0.
TEST(pvViewMathTest, ViewportStartsAtTheOriginAndStaysOnThePicture) {
  EXPECT_EQ(wxRect(0, 0, 800, 600), pvInitialViewport({1200, 900}, {800, 600}));
  EXPECT_EQ(wxRect(0, 0, 300, 200), pvInitialViewport({300, 200}, {800, 600}));
  struct Case {
    wxRect in;
    wxSize display, client;
    wxRect out;
  } cases[] = {
      {{100, 50, 800, 600}, {1200, 900}, {800, 600}, {100, 50, 800, 600}},
      {{500, 400, 800, 600}, {1200, 900}, {800, 600}, {400, 300, 800, 600}},
      {{-20, -1, 800, 600}, {1200, 900}, {800, 600}, {0, 0, 800, 600}},
      {{50, 50, 300, 200}, {300, 200}, {800, 600}, {0, 0, 300, 200}},
      {{50, 50, 800, 200}, {1000, 200}, {800, 600}, {50, 0, 800, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y);
    EXPECT_EQ(c.out, pvClampViewport(c.in, c.display, c.client));
  }
}

TEST(pvViewMathTest, CropRectangleFollowsTheSelectionAndStaysOnThePicture) {
  struct Case {
    const char* name;
    // Position and size, not two corners, in ten-thousandths of the picture's sides. On 1000 x
    // 500, x 2500 becomes 250 and y 2000 becomes 100.
    wxRect selection;
    // Cut to the picture: a selection from 8000 to 13000 covers 800 to 1300, of which 200 pixels
    // remain. An empty rectangle means that nothing is left to crop.
    wxRect crop;
  } cases[] = {
      {"whole", {0, 0, 10000, 10000}, {0, 0, 1000, 500}},
      {"top left quarter", {0, 0, 5000, 5000}, {0, 0, 500, 250}},
      {"middle", {2500, 2000, 5000, 6000}, {250, 100, 500, 300}},
      {"zero width", {1000, 1000, 0, 5000}, {}},
      {"zero height", {1000, 1000, 5000, 0}, {}},
      {"tiny", {0, 0, 5, 5000}, {}},  // less than a pixel wide
      {"past the right edge", {8000, 0, 5000, 10000}, {800, 0, 200, 500}},
      {"left of the picture", {-2000, 0, 5000, 10000}, {0, 0, 300, 500}},
      {"wholly outside", {12000, 0, 5000, 10000}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxRect crop = pvCropRectangle({1000, 500}, c.selection);
    // Any empty rectangle will do here, whatever its position, so the rows without a crop do not
    // fix x and y.
    if (c.crop.IsEmpty())
      EXPECT_TRUE(crop.IsEmpty()) << crop.x << "," << crop.y << " " << crop.width << "x"
                                  << crop.height;
    else
      EXPECT_EQ(c.crop, crop);
  }
  EXPECT_TRUE(pvCropRectangle({0, 0}, {0, 0, 10000, 10000}).IsEmpty());
}

// The expected value is scale * bitmap side / original side: 31500 * 500 / 6000 = 2625, shown as
// 26 %. An original of 0 x 0 leaves the scale as it is instead of dividing by zero.
TEST(pvViewMathTest, TheZoomFieldMeasuresAgainstTheOriginalPicture) {
  struct Case {
    double scale;
    wxSize bitmap, original;
    const char* text;
  } cases[] = {
      // A 4000 x 3000 photograph decoded for an 800 x 600 window, at 100 %
      // of its working bitmap: a fifth of the picture.
      {10000, {800, 600}, {4000, 3000}, " 20%"},
      // A reduced decode blown up to the original size.
      {17992, {667, 500}, {1200, 900}, "100%"},
      // A coarse preview enlarged to fit: still a fraction of the original.
      {31500, {500, 375}, {6000, 4500}, " 26%"},
      // Portrait pictures measure along their height.
      {10000, {450, 600}, {3000, 4000}, " 15%"},
      // Without a reduced rendition the scale is the field.
      {11000, {300, 200}, {300, 200}, "110%"},
      {10000, {300, 200}, {0, 0}, "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, pvFormatScale(pvScaleAgainstOriginal(c.scale, c.bitmap, c.original)));
  }
}

// A window manager makes a window full screen, and lays a new window out,
// some time after it is asked: the decode must be made for the size the
// picture will be shown at, not for the 2 x 1 of a window not yet laid out.
TEST(pvViewMathTest, DecodesForTheScreenInFullScreenAndForTheLaidOutView) {
  const wxSize screen(1920, 1200), none;
  EXPECT_EQ(pvDecodeTarget(true, wxSize(2, 1), none, wxSize(2, 1), screen), screen);
  EXPECT_EQ(pvDecodeTarget(true, wxSize(985, 560), none, wxSize(1000, 560), screen), screen);
  EXPECT_EQ(pvDecodeTarget(false, wxSize(745, 600), wxSize(500, 400), wxSize(1000, 533), screen),
            wxSize(745, 600));
  // Laid out before: the size it had, which it gets back.
  EXPECT_EQ(pvDecodeTarget(false, wxSize(0, 0), wxSize(745, 600), wxSize(2, 1), screen),
            wxSize(745, 600));
  EXPECT_EQ(pvDecodeTarget(false, wxSize(0, 0), none, wxSize(998, 508), screen), wxSize(998, 508));
  EXPECT_EQ(pvDecodeTarget(false, wxSize(2, 1), none, wxSize(2, 1), screen), screen);
  // Nothing known at all: the view's own size, as before.
  EXPECT_EQ(pvDecodeTarget(false, wxSize(2, 1), none, none, none), wxSize(2, 1));
}

TEST(pvViewMathTest, DecodesAgainOnlyWhatWouldBeEnlarged) {
  struct Case {
    const char* name;
    wxSize target, bitmap, original;
    bool again;
  } cases[] = {
      {"the view grew past a reduced decode", {1920, 1200}, {745, 559}, {1600, 1200}, true},
      {"a 1 x 1 decode in a laid-out view", {1920, 1200}, {1, 1}, {1600, 1200}, true},
      {"the decode still fits", {739, 504}, {745, 559}, {1600, 1200}, false},
      {"one pixel more is not worth it", {747, 561}, {745, 559}, {1600, 1200}, false},
      {"decoded whole", {1920, 1200}, {800, 600}, {800, 600}, false},
      {"no picture", {1920, 1200}, {0, 0}, {1600, 1200}, false},
      {"no target", {0, 0}, {745, 559}, {1600, 1200}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pvNeedsLargerDecode(c.target, c.bitmap, c.original), c.again) << c.name;
}

TEST(pvViewMathTest, StatusTexts) {
  // This is not rounding to the nearest percent: 179.92 and 99.99 go up to the next whole number,
  // but 99.89 drops to 99. Numbers below 100 are padded with blanks to three places.
  const std::pair<double, const char*> scales[] = {
      {10000, "100%"}, {11000, "110%"}, {8000, " 80%"}, {17992, "180%"},
      {9999, "100%"},  {9989, " 99%"},  {500, "  5%"},  {1000000, "10000%"},
  };
  for (const auto& s : scales) {
    SCOPED_TRACE(s.first);
    EXPECT_EQ(s.second, pvFormatScale(s.first));
  }

  // Sizes round up, so 1025 bytes are 2 KB. The unit changes once the rounded count passes 9215
  // KB: 9436160 is exactly 9215 * 1024, and one byte more reads 9 MB. MB is the largest unit here,
  // even for 5000000000 bytes.
  const std::pair<unsigned long long, const char*> sizes[] = {
      {0, "0 B"},          {1023, "1023 B"},     {1024, "1 KB"},
      {1025, "2 KB"},      {9436160, "9215 KB"}, {9436161, "9 MB"},
      {10485760, "10 MB"}, {10485761, "11 MB"},  {5000000000ULL, "4769 MB"},
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.first);
    EXPECT_EQ(s.second, pvFormatByteCount(s.first));
  }

  // With false the text comes back unchanged. With true only the innermost entry's name is left,
  // including its folder inside the archive.
  EXPECT_EQ("/a/b c/x.jpg", pvLocationStatusText("/a/b c/x.jpg", false));
  EXPECT_EQ("dir\\x.jpg", pvLocationStatusText("file:///a/b.zip#zip:dir\\x.jpg", true));
  EXPECT_EQ("x.png", pvLocationStatusText("file:///a/b.tar.gz#gzip:#tar:x.png", true));
  // The gzip part names no entry, so the file name of the archive itself is shown.
  EXPECT_EQ("x.jpg.gz", pvLocationStatusText("file:///a/x.jpg.gz#gzip:", true));
}

TEST(pvViewMathTest, AZoomPastAReducedDecodeNeedsTheFullPicture) {
  struct Case {
    const char* name;
    double scale;
    wxSize bitmap, original;
    bool full;
  } cases[] = {
      {"reduced, enlarged", 10001, {1500, 1000}, {6000, 4000}, true},
      {"reduced, at its own pixels", 10000, {1500, 1000}, {6000, 4000}, false},
      {"reduced, made smaller", 4000, {1500, 1000}, {6000, 4000}, false},
      {"whole, enlarged", 30000, {1500, 1000}, {1500, 1000}, false},
      {"no bitmap", 30000, {0, 0}, {6000, 4000}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.full, pvZoomNeedsFullPicture(c.scale, c.bitmap, c.original)) << c.name;
  // Against the original and back.
  EXPECT_DOUBLE_EQ(40000, pvScaleForBitmap(10000, {1500, 1000}, {6000, 4000}));
  EXPECT_DOUBLE_EQ(4600, pvScaleAgainstOriginal(pvScaleForBitmap(4600, {1000, 1500}, {4000, 6000}),
                                                {1000, 1500}, {4000, 6000}));
}

TEST(pvViewMathTest, TheReadoutNamesTheOriginalPixel) {
  struct Case {
    const char* name;
    wxPoint point;
    double scale;
    wxSize bitmap, original;
    wxPoint pixel;
  } cases[] = {
      {"whole at 100 %", {10, 20}, 10000, {300, 200}, {300, 200}, {10, 20}},
      {"whole at 110 %", {110, 70}, 11000, {2000, 1500}, {2000, 1500}, {100, 63}},
      // A quarter-size decode fitted at 100 % of its own pixels: each is
      // four of the original's.
      {"reduced", {400, 300}, 10000, {1500, 1000}, {6000, 4000}, {1600, 1200}},
      {"reduced, enlarged", {400, 300}, 20000, {1500, 1000}, {6000, 4000}, {800, 600}},
      {"no marker", {5, 5}, 5000, {100, 100}, {0, 0}, {10, 10}},
      {"kept inside", {399, 299}, 20000, {100, 100}, {100, 100}, {99, 99}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pixel, pvOriginalPixelAt(c.point, c.scale, c.bitmap, c.original)) << c.name;
}

}  // namespace
