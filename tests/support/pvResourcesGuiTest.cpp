#include <wx/frame.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

#include "frame/pvFrame.h"
#include "frame/pvMenuTable.h"
#include "resources/pvResources.h"
#include "support/pvGuiTest.h"

namespace {

// Share of pixels that are not fully transparent: an empty button shows 0.
double Coverage(const wxImage& img) {
  if (!img.IsOk()) return 0;
  const int n = img.GetWidth() * img.GetHeight();
  // Without an alpha channel no pixel can be transparent, so the image counts as fully covered;
  // GetAlpha would also have no data to read.
  if (!img.HasAlpha()) return 1;
  int opaque = 0;
  for (int i = 0; i < n; ++i) opaque += img.GetAlpha()[i] > 0;
  return double(opaque) / n;
}

// WCAG's contrast ratio of two colours, 1 (alike) to 21 (black on white).
double Contrast(const wxColour& a, const wxColour& b) {
  auto luminance = [](const wxColour& c) {
    auto channel = [](unsigned char v) {
      const double x = v / 255.0;
      return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of an icon's pixels (those it covers at least half) that stand
// out from `background` as text must (a contrast ratio of 3 at least): an
// outline is enough, as on a full colour icon; dark on dark is not.
double Standout(const wxImage& img, const wxColour& background) {
  long covered = 0, standing = 0;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) {
      if (img.HasAlpha() && img.GetAlpha(x, y) < 128) continue;
      ++covered;
      const wxColour c(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
      standing += Contrast(c, background) >= 3.0;
    }
  return covered ? double(standing) / covered : 0;
}

// Whether a picture is a smaller one with every pixel doubled: each 2 x 2
// block of one colour and opacity.
bool PixelDoubled(const wxImage& img) {
  auto same = [&img](int x0, int y0, int x1, int y1) {
    return img.GetRed(x0, y0) == img.GetRed(x1, y1) &&
           img.GetGreen(x0, y0) == img.GetGreen(x1, y1) &&
           img.GetBlue(x0, y0) == img.GetBlue(x1, y1) &&
           (!img.HasAlpha() || img.GetAlpha(x0, y0) == img.GetAlpha(x1, y1));
  };
  for (int y = 0; y + 1 < img.GetHeight(); y += 2)
    for (int x = 0; x + 1 < img.GetWidth(); x += 2)
      if (!same(x, y, x + 1, y) || !same(x, y, x, y + 1) || !same(x, y, x + 1, y + 1)) return false;
  return true;
}

// What the main window's toolbar shows, in the theme and at the screen
// scale the test runs with (the suite also runs with a dark theme at
// GDK_SCALE=2): every tool's icon stands out from the bar's background and
// is drawn at the window's content scale factor, not blown up.
TEST(Resources, ToolbarIconsStandOutFromTheBarAndAreDrawnAtItsScale) {
  pvFrame* frame = pvTestMakeFrame();
  wxToolBar* bar = frame->GetToolBar();
  ASSERT_TRUE(bar);
  frame->Show();
  pvPumpEvents();
  const double scale = bar->GetContentScaleFactor();
  const int size = bar->GetToolBitmapSize().GetWidth();
  const int pixels = int(std::lround(size * scale));
  const wxColour background = bar->GetBackgroundColour();
  ASSERT_TRUE(background.IsOk());
  for (const pvToolSpec& tool : pvToolBarTools()) {
    if (tool.id < 0) continue;
    SCOPED_TRACE(tool.icon);
    wxToolBarToolBase* item = bar->FindById(tool.id);
    ASSERT_TRUE(item);
    // The bitmap the toolkit draws the tool with on this window.
    const wxBitmap bmp = item->GetNormalBitmapBundle().GetBitmapFor(bar);
    ASSERT_TRUE(bmp.IsOk());
    EXPECT_EQ(pixels, bmp.GetWidth());
    EXPECT_EQ(pixels, bmp.GetHeight());
    EXPECT_DOUBLE_EQ(scale, bmp.GetScaleFactor());
    const wxImage img = bmp.ConvertToImage();
    EXPECT_GT(Coverage(img), 0.05);
    EXPECT_GE(Standout(img, background), 0.1) << "on " << background.GetAsString(wxC2S_HTML_SYNTAX);
    if (scale >= 2) {
      EXPECT_FALSE(PixelDoubled(img));
    }
  }
  pvTestDestroyFrame();
}

TEST(Resources, EveryIconExistsAtEveryToolbarSize) {
  ASSERT_EQ(pvResourceIconNames().size(), 31u);
  for (const wxString& name : pvResourceIconNames()) {
    for (int size = 16; size <= 32; ++size) {
      SCOPED_TRACE(name.utf8_str().data() + std::string(" at ") + std::to_string(size));
      wxBitmap bmp = pvGetResourceBitmap(name, size);
      ASSERT_TRUE(bmp.IsOk());
      EXPECT_EQ(bmp.GetWidth(), size);
      EXPECT_EQ(bmp.GetHeight(), size);
      // At size 16 there are 256 pixels and 5% is 12.8, so 13 visible ones are enough for a thin
      // icon.
      EXPECT_GT(Coverage(bmp.ConvertToImage()), 0.05);
    }
  }
}

TEST(Resources, OurOwnDrawingCoversEveryIconWithoutATheme) {
  for (const wxString& name : pvResourceIconNames()) {
    SCOPED_TRACE(name.utf8_str().data());
    wxImage img = pvDrawResourceImage(name, 32);
    ASSERT_TRUE(img.IsOk());
    EXPECT_GT(Coverage(img), 0.05);
  }
  EXPECT_FALSE(pvDrawResourceImage("ICON_NOSUCH", 32).IsOk());
  EXPECT_FALSE(pvGetResourceBitmap("ICON_NOSUCH").IsOk());
}

TEST(Resources, ThemeNamesAreFreedesktopNamesAndOursHaveNone) {
  EXPECT_EQ(pvResourceThemeNames("ICON_SAVE").front(), "document-save");
  EXPECT_EQ(pvResourceThemeNames("ICON_ZOOM_100").front(), "zoom-original");
  EXPECT_TRUE(pvResourceThemeNames("ICON_APP").empty());
  EXPECT_TRUE(pvResourceThemeNames("ICON_ORG").empty());
}

TEST(Resources, CursorsAndTheApplicationIcon) {
  EXPECT_TRUE(pvGetResourceCursor("CURSOR_MAGNIFIER").IsOk());
  EXPECT_TRUE(pvGetResourceCursor("CURSOR_BLANK").IsOk());
  EXPECT_FALSE(pvGetResourceCursor("CURSOR_NOSUCH").IsOk());
  EXPECT_TRUE(pvGetResourceIcon("ICON_APP").IsOk());
}

}  // namespace
