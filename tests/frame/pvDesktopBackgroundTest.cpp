// The wallpaper and background colour in the desktop's settings, written
// through the keyfile backend of a temporary home and read back by another
// process, as the desktop would read them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <wx/filefn.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/pvPathBytes.h"
#include "frame/pvDesktopBackground.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// What `gsettings get SCHEMA KEY` prints, without its line end.
std::string ReadBack(const std::string& schema, const std::string& key) {
  // Error output is merged into the text, so a failing command shows its message in the failed
  // comparison.
  const std::string command = "gsettings get " + schema + " " + key + " 2>&1";
  // The deleter closes the pipe on every way out. If popen fails the pointer is null, the deleter
  // is not run and the function returns an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  std::string text;
  // Output longer than the buffer is no problem, because fgets then delivers it in pieces of up to
  // 511 characters that are joined again.
  char buffer[512];
  while (out && fgets(buffer, sizeof buffer, out.get())) text += buffer;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class DesktopBackgroundTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before the first use of GSettings in this process: a backend that
    // keeps its values in a file under the (temporary) home, which another
    // process reads the same way.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
  }
  const std::string gnome = "org.gnome.desktop.background";
};

TEST_F(DesktopBackgroundTest, EachLayoutSetsThePictureAndItsOption) {
  pvDesktopBackground background;
  if (!background.IsSupported()) GTEST_SKIP() << "no background schema installed";
  pvTempDir dir;
  // The space and the # are deliberate: in a file URI they must become %20 and %23, or the # would
  // start a fragment and cut the path short.
  const wxString picture = dir.Join("wall paper#1.bmp");
  const struct {
    int layout;
    const char* option;
  } layouts[] = {{pvDesktopBackground::Center, "'centered'"},
                 {pvDesktopBackground::Tile, "'wallpaper'"},
                 {pvDesktopBackground::Stretch, "'stretched'"},
                 {pvDesktopBackground::ScaleToFit, "'centered'"},
                 {pvDesktopBackground::ScaleToExtend, "'centered'"}};
  // Three layouts share 'centered', so the option alone does not tell them apart when read back.
  // The same picture is set on each turn.
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.option);
    wxString error;
    ASSERT_TRUE(background.SetWallpaper(picture, layout.layout, error)) << error;
    // The single quotes belong to the expected text, because gsettings prints string values in
    // quotes.
    EXPECT_EQ(layout.option, ReadBack(gnome, "picture-options"));
    const std::string uri = "'file://" + pvPathBytes(dir.Path()) + "/wall%20paper%231.bmp'";
    EXPECT_EQ(uri, ReadBack(gnome, "picture-uri"));
    // The dark variant has a key of its own and must get the same picture, or a desktop in dark
    // style would keep showing the old one.
    EXPECT_EQ(uri, ReadBack(gnome, "picture-uri-dark"));
  }
  wxString error;
  ASSERT_TRUE(background.RemoveWallpaper(error)) << error;
  EXPECT_EQ("''", ReadBack(gnome, "picture-uri"));
  EXPECT_EQ("'none'", ReadBack(gnome, "picture-options"));
}

TEST_F(DesktopBackgroundTest, TheColourIsASolidColourReadBackAsWritten) {
  pvDesktopBackground background;
  if (!background.IsSupported()) GTEST_SKIP() << "no background schema installed";
  wxString error;
  // Three different bytes reveal swapped channels: 0x12, 0xab and 0xef must come out in that
  // order, as two hex digits each, in #12abef.
  ASSERT_TRUE(background.SetColour(0x12, 0xab, 0xef, error)) << error;
  EXPECT_EQ("'#12abef'", ReadBack(gnome, "primary-color"));
  EXPECT_EQ("'solid'", ReadBack(gnome, "color-shading-type"));
  // Starting from zero, which matches none of the expected channels, proves that the call filled
  // in all three.
  unsigned char r = 0, g = 0, b = 0;
  ASSERT_TRUE(background.GetColour(r, g, b));
  EXPECT_EQ(0x12, r);
  EXPECT_EQ(0xab, g);
  EXPECT_EQ(0xef, b);
}

TEST_F(DesktopBackgroundTest, ADesktopWithoutBackgroundSettingsSaysSoAndChangesNothing) {
  pvDesktopBackground none(nullptr, false);
  EXPECT_FALSE(none.IsSupported());
  wxString error;
  EXPECT_FALSE(none.SetWallpaper("/p/a.bmp", pvDesktopBackground::Center, error));
  EXPECT_TRUE(error.Contains("this desktop keeps no background settings")) << error;
  // The text is emptied before each further call, so a message left by the previous one cannot
  // satisfy the next check.
  error.clear();
  EXPECT_FALSE(none.RemoveWallpaper(error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(none.SetColour(1, 2, 3, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(DesktopBackgroundTest, EachPictureGetsANewFileAndTheOldOnesGo) {
  pvTempDir dir;
  const wxString first = pvDesktopBackground::NextWallpaperFile(dir.Path());
  ASSERT_TRUE(pvWriteFile(first, "one"));
  ASSERT_TRUE(pvWriteFile(dir.Join("keep-me.bmp"), "not ours"));
  wxString second;
  // The removal check needs two distinct files, so the name is asked for again until it differs
  // from the first.
  do second = pvDesktopBackground::NextWallpaperFile(dir.Path());
  while (second == first);
  ASSERT_TRUE(pvWriteFile(second, "two"));
  // The file to keep is passed by its full path. keep-me.bmp lies in the same folder and has to
  // survive, so neither the folder nor the .bmp ending is enough to get a file deleted.
  pvDesktopBackground::RemoveOtherWallpaperFiles(dir.Path(), second);
  EXPECT_FALSE(wxFileExists(first));
  EXPECT_TRUE(wxFileExists(second));
  EXPECT_TRUE(wxFileExists(dir.Join("keep-me.bmp")));
}

}  // namespace
