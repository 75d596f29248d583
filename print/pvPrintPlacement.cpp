/*
 * Does the arithmetic of print placement without a window or any stored state. An alignment id is
 * split into a column (remainder by 3) and a row (quotient by 3), which serve both the offsets and
 * the words. The size functions answer 0 x 0 for input they cannot use, and pvPlacePrintedPicture
 * turns such a size into an empty rectangle.
 */
#include "print/pvPrintPlacement.h"

#include <wx/cmndata.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

bool pvIsPrintAlignment(int alignment) {
  return alignment >= pvALIGN_LEFT_TOP && alignment <= pvALIGN_RIGHT_BOTTOM;
}

// `dx` and `dy` are single steps, half of the free space, so the three columns lie at 0, dx and 2
// * dx. An unknown id counts as left top.
wxPoint pvAlignmentOffset(int alignment, int dx, int dy) {
  if (!pvIsPrintAlignment(alignment)) return wxPoint(0, 0);
  const int index = alignment - pvALIGN_LEFT_TOP;
  return wxPoint(index % 3 * dx, index / 3 * dy);
}

bool pvAlignmentWords(int alignment, const char** horizontal, const char** vertical) {
  static const char* const across[] = {wxTRANSLATE("Left"), wxTRANSLATE("Center"),
                                       wxTRANSLATE("Right")};
  static const char* const down[] = {wxTRANSLATE("Top"), wxTRANSLATE("Center"),
                                     wxTRANSLATE("Bottom")};
  if (!pvIsPrintAlignment(alignment)) {
    if (horizontal) *horizontal = nullptr;
    if (vertical) *vertical = nullptr;
    return false;
  }
  const int index = alignment - pvALIGN_LEFT_TOP;
  if (horizontal) *horizontal = across[index % 3];
  if (vertical) *vertical = down[index / 3];
  return true;
}

// A square picture is printed in portrait.
int pvPrintOrientation(wxSize picture) {
  return picture.GetHeight() < picture.GetWidth() ? wxLANDSCAPE : wxPORTRAIT;
}

wxSize pvPrintedPixels(double widthMm, double heightMm, int ppiX, int ppiY, double scale) {
  // Written as a negated test so that a NaN is refused as well.
  if (!(widthMm > 0 && heightMm > 0 && ppiX > 0 && ppiY > 0 && scale > 0)) return wxSize(0, 0);
  // Rounded up: 100 mm at 300 ppi and scale 1 is 1181.1, which gives 1182 pixels.
  const double width = std::ceil(widthMm / 25.4 * ppiX * scale);
  const double height = std::ceil(heightMm / 25.4 * ppiY * scale);
  if (width > 100000 || height > 100000) return wxSize(0, 0);
  return wxSize(int(width), int(height));
}

wxSize pvScaledPrintSize(wxSize picture, float scale) {
  // The products are taken in double so that a large picture at a large
  // scale cannot overflow before the check.
  const double width = std::trunc(double(picture.GetWidth()) * scale);
  const double height = std::trunc(double(picture.GetHeight()) * scale);
  // A side that truncates to 0 voids the whole size: 3 x 2 at 0.4 gives 1 x 0 and so 0 x 0.
  if (!(width >= 1 && height >= 1) || width > 1e9 || height > 1e9) return wxSize(0, 0);
  return wxSize(int(width), int(height));
}

// Aligns `drawn` within the area the whole picture would fill when fitted and centred, not within
// the margins. With margins of 200 x 100, a picture of 100 x 100 and 50 x 50 drawn, fit is 1 and
// the origin (50, 0); right bottom adds (50, 50), so the result starts at (100, 50) from the
// margins' corner.
wxRect2DDouble pvPlacePrintedPicture(const wxRect2DDouble& margins, wxSize picture, wxSize drawn,
                                     int alignment) {
  const int w = picture.GetWidth();
  const int h = picture.GetHeight();
  if (w <= 0 || h <= 0 || drawn.GetWidth() <= 0 || drawn.GetHeight() <= 0 ||
      !(margins.m_width > 0) || !(margins.m_height > 0)) {
    return wxRect2DDouble();
  }
  // Margin units per picture pixel; the smaller ratio keeps both sides inside.
  const double fit = std::min(margins.m_width / w, margins.m_height / h);
  // The margin rectangle in picture pixels, and the centring within it.
  const int logicalWidth = int(margins.m_width / fit);
  const int logicalHeight = int(margins.m_height / fit);
  const int originX = (logicalWidth - w) / 2;
  const int originY = (logicalHeight - h) / 2;
  // The steps turn negative when `drawn` is larger than the picture; the chosen edges still meet,
  // and the excess runs over the opposite side.
  const wxPoint offset =
      pvAlignmentOffset(alignment, (w - drawn.GetWidth()) / 2, (h - drawn.GetHeight()) / 2);
  return wxRect2DDouble(margins.m_x + (originX + offset.x) * fit,
                        margins.m_y + (originY + offset.y) * fit, drawn.GetWidth() * fit,
                        drawn.GetHeight() * fit);
}
