/*
 * Checks that icon and cursor names lead to usable images and that unknown names give invalid
 * objects instead of a substitute. Coverage turns an image into a share from 0 to 1, which catches
 * icons that load with the right size but show nothing.
 */
#include <wx/artprov.h>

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
    // Our own drawing must fill more: over 512 of its 1024 pixels.
    EXPECT_GT(Coverage(img), 0.5);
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
