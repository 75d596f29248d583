// The first picture decoded ahead of the view: the memo of what the view
// asked for, and the hand-over that only a matching request gets.

#include <gtest/gtest.h>

#include <string>

#include "app/pvFirstPicture.h"
#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Gives each test its own folder and memo path. The image library is initialised once for the
// suite, before any test decodes a picture.
class FirstPictureTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitImageLibrary(); }
  pvTempDir dir;
  // Initialised from `dir`, which must therefore stay declared above it. The fixture creates no
  // folders for this path, yet the first Remember has to succeed.
  const wxString memo = dir.Join("cache/pictova/first-view");
};

TEST_F(FirstPictureTest, TheMemoKeepsOneRequestPerWindowStateAndIgnoresGarbage) {
  pvFirstPicture first(memo);
  pvFirstRequest found;
  EXPECT_FALSE(first.Recall("show", found)) << "nothing before the first start";
  ASSERT_TRUE(first.Remember("show", {741, 529, 0}));
  ASSERT_TRUE(first.Remember("full", {1920, 1080, 0}));
  // Replaces the earlier "show" entry instead of adding a second; the file then holds one line per
  // state, "full" before "show" although "show" was remembered first.
  ASSERT_TRUE(first.Remember("show", {800, 600, 0}));
  ASSERT_TRUE(first.Recall("show", found));
  EXPECT_EQ((pvFirstRequest{800, 600, 0}), found);
  ASSERT_TRUE(first.Recall("full", found));
  EXPECT_EQ((pvFirstRequest{1920, 1080, 0}), found);
  EXPECT_EQ("full 1920 1080 0\nshow 800 600 0\n", pvReadFile(memo));

  // A negative width, letters for numbers and a missing third number each spoil only their own
  // line: "icon" is still found after them. The same object sees the rewritten file, so Recall
  // does not rely on what it remembered earlier.
  ASSERT_TRUE(pvWriteFile(memo, "show -5 600 0\nfull x y z\nhide 10 20\nicon 640 480 1\n"));
  EXPECT_FALSE(first.Recall("show", found));
  EXPECT_FALSE(first.Recall("full", found));
  EXPECT_FALSE(first.Recall("hide", found));
  ASSERT_TRUE(first.Recall("icon", found));
  EXPECT_EQ((pvFirstRequest{640, 480, 1}), found);

  // A plain file named "file" stands where a folder would be needed, so the memo cannot be written
  // and Remember reports it.
  pvFirstPicture unwritable(dir.Join("file/below/a/file"));
  ASSERT_TRUE(pvWriteFile(dir.Join("file"), "not a folder"));
  EXPECT_FALSE(unwritable.Remember("show", {1, 1, 0}));
}

TEST_F(FirstPictureTest, OnlyTheRequestTheViewMakesGetsThePictureDecodedAhead) {
  const wxString picture = dir.Join("photo.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 1600, 1200));
  // Start is given no size, only a window state, so the request must be in the memo before it
  // runs.
  ASSERT_TRUE(pvFirstPicture(memo).Remember("show", {400, 300, 0}));

  {
    pvFirstPicture first(memo);
    first.Start(picture, "show");
    // The bitmap handed over belongs to the caller, which unloads it below.
    FIBITMAP* bitmap = first.Take(picture, {400, 300, 0});
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(400u, FreeImage_GetWidth(bitmap));
    EXPECT_EQ(300u, FreeImage_GetHeight(bitmap));
    // The program keeps rows top first: the top left quarter is red.
    const BYTE* pixel = FreeImage_GetScanLine(bitmap, 75) + 100 * (FreeImage_GetBPP(bitmap) / 8);
    // Row 75, column 100 is the middle of the top left quarter of a 400 by 300 picture. Limits are
    // used rather than exact values because JPEG is lossy.
    EXPECT_GT(pixel[FI_RGBA_RED], 200);
    EXPECT_LT(pixel[FI_RGBA_GREEN], 60);
    FreeImage_Unload(bitmap);
    EXPECT_EQ(nullptr, first.Take(picture, {400, 300, 0})) << "handed over once";
  }
  const struct {
    const char* what;
    wxString state;
    wxString asked;
    pvFirstRequest request;
  } misses[] = {
      {"another size", "show", picture, {401, 300, 0}},
      {"another picture", "show", dir.Join("other.jpg"), {400, 300, 0}},
      {"a turned view", "show", picture, {400, 300, 1}},
      {"a state never remembered", "full", picture, {400, 300, 0}},
  };
  // Each case differs from the remembered request in one respect, and gets a fresh object so that
  // no earlier Take can be the reason for the null.
  for (const auto& miss : misses) {
    SCOPED_TRACE(miss.what);
    pvFirstPicture first(memo);
    first.Start(picture, miss.state);
    FIBITMAP* bitmap = first.Take(miss.asked, miss.request);
    EXPECT_EQ(nullptr, bitmap);
    if (bitmap) FreeImage_Unload(bitmap);
  }
}

TEST_F(FirstPictureTest, APictureThatDoesNotDecodeIsLeftToTheView) {
  ASSERT_TRUE(pvFirstPicture(memo).Remember("show", {400, 300, 0}));
  const wxString broken = dir.Join("broken.jpg");
  ASSERT_TRUE(pvWriteFile(broken, std::string("\xff\xd8\xff\xe0 not a picture at all", 25)));
  pvFirstPicture first(memo);
  first.Start(broken, "show");
  EXPECT_EQ(nullptr, first.Take(broken, {400, 300, 0}));
  // The same object is started again after a failed decode, this time with a file that does not
  // exist.
  first.Start(dir.Join("missing.jpg"), "show");
  EXPECT_EQ(nullptr, first.Take(dir.Join("missing.jpg"), {400, 300, 0}));
}

}  // namespace
