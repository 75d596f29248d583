/*
 * Checks how a printed picture is turned, sized and placed. Alignment ids become offsets and
 * words, a picture size chooses the paper orientation, and a scale gives a drawn size. The last
 * two tests bring ids and drawn sizes together in the rectangle placed within the margins. The
 * tests share no state and compare return values with fixed tables.
 */
#include <gtest/gtest.h>
#include <wx/cmndata.h>

#include <cstring>

#include "print/pvPrintPlacement.h"

namespace {

struct AlignmentCase {
  int id;
  wxPoint offset;  // for dx = 10, dy = 7
  const char* across;
  const char* down;
};

TEST(pvPrintAlignment, EachIdPlacesByItsRowAndColumn) {
  // Ids run row by row, three columns to a row. 6112 is 5 past 6107, so its column is 5 % 3 = 2
  // and its row 5 / 3 = 1, which gives (2 * 10, 1 * 7) = (20, 7).
  const AlignmentCase cases[] = {
      {6107, {0, 0}, "Left", "Top"},       {6108, {10, 0}, "Center", "Top"},
      {6109, {20, 0}, "Right", "Top"},     {6110, {0, 7}, "Left", "Center"},
      {6111, {10, 7}, "Center", "Center"}, {6112, {20, 7}, "Right", "Center"},
      {6113, {0, 14}, "Left", "Bottom"},   {6114, {10, 14}, "Center", "Bottom"},
      {6115, {20, 14}, "Right", "Bottom"},
  };
  for (const AlignmentCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.offset, pvAlignmentOffset(c.id, 10, 7));
    // Negative half leftovers (a picture larger than its area) move it the
    // other way by the same rule.
    EXPECT_EQ(wxPoint(-c.offset.x, -c.offset.y), pvAlignmentOffset(c.id, -10, -7));
    const char* across = nullptr;
    const char* down = nullptr;
    ASSERT_TRUE(pvAlignmentWords(c.id, &across, &down));
    EXPECT_STREQ(c.across, across);
    EXPECT_STREQ(c.down, down);
  }
}

TEST(pvPrintAlignment, UnknownIdsPlaceAtTheTopLeftAndHaveNoWords) {
  // 6106 and 6116 lie just outside 6107 to 6115, so a range check that is off by one fails here.
  for (int id : {0, -1, 6106, 6116, 9}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(wxPoint(0, 0), pvAlignmentOffset(id, 10, 7));
    // Both start non-null to prove that a refused id clears them.
    const char* across = "x";
    const char* down = "y";
    EXPECT_FALSE(pvAlignmentWords(id, &across, &down));
    EXPECT_EQ(nullptr, across);
    EXPECT_EQ(nullptr, down);
  }
}

TEST(pvPrintOrientation, LandscapeOnlyWhenLessHighThanWide) {
  EXPECT_EQ(wxLANDSCAPE, pvPrintOrientation(wxSize(400, 300)));
  EXPECT_EQ(wxPORTRAIT, pvPrintOrientation(wxSize(300, 400)));
  EXPECT_EQ(wxPORTRAIT, pvPrintOrientation(wxSize(300, 300)));
  EXPECT_EQ(wxPORTRAIT, pvPrintOrientation(wxSize(0, 0)));
}

TEST(pvScaledPrintSize, TruncatesEachSideAndRefusesAnEmptyResult) {
  struct Case {
    wxSize picture;
    float scale;
    wxSize expected;
  } const cases[] = {
      {{400, 300}, 1.0f, {400, 300}}, {{400, 300}, 0.5f, {200, 150}},
      {{401, 301}, 0.5f, {200, 150}}, {{400, 300}, 2.0f, {800, 600}},
      {{3, 3}, 0.3f, {0, 0}},         {{400, 300}, 0.0f, {0, 0}},
      {{400, 300}, -1.0f, {0, 0}},    {{40000, 30000}, 1e6f, {0, 0}},
  };
  // 401 x 301 at 0.5 is 200.5 x 150.5 and loses the halves; 3 at 0.3 is 0.9 and drops to 0. 40000
  // at 1e6 is 4e10, past the int range, and must give the empty size too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(c.expected, pvScaledPrintSize(c.picture, c.scale));
  }
}

// Margins 100 x 50 at (10, 20); a 400 x 300 picture fits at 1/6 (height).
TEST(pvPlacePrintedPicture, FitsCentresThenAligns) {
  const wxRect2DDouble margins(10, 20, 100, 50);
  const double fit = 50.0 / 300;
  // The area is 600 x 300 picture pixels: the picture sits 100 in.
  struct Case {
    // Alignment works within the fitted picture's box, not the whole margins. A 200 x 150 drawing
    // has half leftovers of 100 and 75 there, so 6109 gives x = 100 + 2 * 100 = 300. For 800 x 600
    // they are -200 and -150, so 6115 gives (100 - 400, 0 - 300).
    int alignment;
    wxSize drawn;
    double x, y;  // in picture pixels from the margins' corner
  } const cases[] = {
      {6111, {400, 300}, 100, 0},     {6107, {400, 300}, 100, 0},  {6109, {200, 150}, 300, 0},
      {6113, {200, 150}, 100, 150},   {6111, {200, 150}, 200, 75}, {6111, {800, 600}, -100, -150},
      {6115, {800, 600}, -300, -300}, {1, {200, 150}, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alignment << " " << c.drawn.x);
    const wxRect2DDouble r = pvPlacePrintedPicture(margins, wxSize(400, 300), c.drawn, c.alignment);
    EXPECT_NEAR(10 + c.x * fit, r.m_x, 1e-9);
    EXPECT_NEAR(20 + c.y * fit, r.m_y, 1e-9);
    EXPECT_NEAR(c.drawn.x * fit, r.m_width, 1e-9);
    EXPECT_NEAR(c.drawn.y * fit, r.m_height, 1e-9);
  }
}

TEST(pvPlacePrintedPicture, NothingIsPlacedForAnEmptySize) {
  const wxRect2DDouble margins(0, 0, 100, 100);
  EXPECT_EQ(0, pvPlacePrintedPicture(margins, wxSize(0, 10), wxSize(5, 5), 6111).m_width);
  EXPECT_EQ(0, pvPlacePrintedPicture(margins, wxSize(10, 10), wxSize(0, 0), 6111).m_width);
  EXPECT_EQ(0,
            pvPlacePrintedPicture(wxRect2DDouble(0, 0, 0, 10), wxSize(10, 10), wxSize(5, 5), 6111)
                .m_width);
}

}  // namespace
