/*
 * Checks that a JPEG file is turned by a quarter without loss, in the direction in which the user
 * sees it. Each test writes a picture with four coloured quadrants, rotates the file in place and
 * decodes it again to compare size, colours or exact pixels. Other tests cover what must survive
 * the rewrite, such as the orientation tag, permissions and links, and the cases in which the file
 * has to stay byte for byte as it was.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/pvBitmapCache.h"
#include "engine/pvImageEngine.h"
#include "engine/pvJpegTransform.h"
#include "pvViewTestSupport.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// FreeImage is set up once for the whole program and shut down after the last test.
class ImageLibrary : public testing::Environment {
 public:
  void SetUp() override { InitImageLibrary(); }
  void TearDown() override { ShutdownImageLibrary(); }
};
// Initialising this variable registers the environment before main runs, which is early enough for
// the test run to pick it up. GoogleTest owns the object and deletes it.
const testing::Environment* const imageLibrary =
    testing::AddGlobalTestEnvironment(new ImageLibrary);

// Gives the picture as a viewer shows it, already turned upright by its tag. A failed load gives
// an empty holder, which the tests check as false.
pvViewBitmap Decode(const wxString& path) {
  return pvViewBitmap(LoadFiBitmap(path, false, 0, 0, 0));
}

// Reads the tag from the raw bytes, so it shows what is stored in the file and not the effect of
// it on the picture.
int FileOrientation(const wxString& path) {
  const std::string bytes = pvReadFile(path);
  return pvJpegOrientation(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Orientations 2, 4, 5 and 7 include a mirroring, which reverses the sense of a turn: the stored
// pixels must go counter-clockwise for the shown picture to go clockwise. The values 0 and 9 lie
// outside the Exif range and count as not mirrored.
TEST(pvJpegTransformTest, OperationFollowsTheMirrorOfTheOrientation) {
  for (int orientation = 0; orientation <= 9; ++orientation) {
    SCOPED_TRACE(orientation);
    const bool mirrored =
        orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    EXPECT_EQ(mirrored ? TJXOP_ROT270 : TJXOP_ROT90, pvLosslessRotationOp(orientation, true));
    EXPECT_EQ(mirrored ? TJXOP_ROT90 : TJXOP_ROT270, pvLosslessRotationOp(orientation, false));
  }
}

TEST(pvJpegTransformTest, FourQuarterTurnsGiveBackTheSamePixels) {
  pvTempDir dir;
  const wxString path = dir.Join("four.jpg");
  // Both sides are multiples of 16, so the picture consists of whole JPEG blocks. Partial blocks
  // at an edge could not be moved without loss, and the exact comparison below would fail.
  ASSERT_TRUE(pvWritePicture(path, 640, 480));
  pvViewBitmap before = Decode(path);
  ASSERT_TRUE(before);

  ASSERT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
  pvViewBitmap once = Decode(path);
  ASSERT_TRUE(once);
  EXPECT_EQ(480u, FreeImage_GetWidth(once.get()));
  EXPECT_EQ(640u, FreeImage_GetHeight(once.get()));
  // Clockwise: the top left (red) goes to the top right.
  EXPECT_EQ("blue red white green", pvViewQuadrants(once.get()));

  // Three more turns make four with the one above, a full circle.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
  pvViewBitmap after = Decode(path);
  EXPECT_TRUE(pvViewSamePixels(before.get(), after.get()));

  // A turn and its opposite cancel out as well.
  ASSERT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, false));
  // The quadrants are named from left to right, top row first. Counter-clockwise, red goes from
  // the top left to the bottom left.
  EXPECT_EQ("green white red blue", pvViewQuadrants(Decode(path).get()));
  ASSERT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
  EXPECT_TRUE(pvViewSamePixels(before.get(), Decode(path).get()));

  // Nothing is left behind in the folder.
  wxArrayString names;
  wxDir::GetAllFiles(dir.Path(), &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  EXPECT_EQ(1u, names.size());
}

// Every Exif orientation: the picture as any viewer shows it (turned upright
// by the tag, which stays) turns by exactly the quarter turn asked for.
class pvJpegOrientationTest : public testing::TestWithParam<int> {};

TEST_P(pvJpegOrientationTest, TurnsThePictureAsShown) {
  if (!pvViewHaveExiftool()) GTEST_SKIP() << "exiftool is not installed";
  const int orientation = GetParam();
  pvTempDir dir;
  const wxString fixture = dir.Join("fixture.jpg");
  ASSERT_TRUE(pvWritePicture(fixture, 640, 480));
  ASSERT_TRUE(pvViewSetOrientation(fixture, orientation));
  // Makes sure that the tag was really written; otherwise each orientation would pass as a plain
  // picture.
  ASSERT_EQ(orientation, FileOrientation(fixture));
  pvViewBitmap shown = Decode(fixture);
  ASSERT_TRUE(shown);

  for (const bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    const wxString path = dir.Join(clockwise ? "cw.jpg" : "ccw.jpg");
    // Each direction starts from a new copy of the fixture, so the second turn does not build on
    // the first.
    ASSERT_TRUE(pvWriteFile(path, pvReadFile(fixture)));
    // The expected picture comes from turning the decoded pixels, which does not depend on the
    // choice of the lossless operation.
    pvViewBitmap expected(pvRotateQuarterTurns(shown.get(), clockwise ? 1 : -1));
    ASSERT_TRUE(expected);

    ASSERT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, clockwise));
    // The tag must stay as it was. If it were reset while the pixels were turned for the old
    // value, viewers would show the picture wrongly.
    EXPECT_EQ(orientation, FileOrientation(path));
    pvViewBitmap reopened = Decode(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(FreeImage_GetWidth(expected.get()), FreeImage_GetWidth(reopened.get()));
    EXPECT_EQ(FreeImage_GetHeight(expected.get()), FreeImage_GetHeight(reopened.get()));
    EXPECT_EQ(pvViewQuadrants(expected.get()), pvViewQuadrants(reopened.get()));
  }
}

// The upper end is excluded, so this covers the orientations 1 to 8.
INSTANTIATE_TEST_SUITE_P(AllOrientations, pvJpegOrientationTest, testing::Range(1, 9));

TEST(pvJpegTransformTest, RefusesWithoutTouchingTheFile) {
  pvTempDir dir;
  struct Case {
    const char* name;
    int width, height;  // 0: the file holds no JPEG
    pvJpegRotateResult result;
  } cases[] = {
      {"picture.png", 64, 48, pvJpegRotateResult::NotJpeg},
      {"empty.jpg", 0, 0, pvJpegRotateResult::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join(c.name);
    // A width of 0 asks for an empty file, which has a JPEG name but no content to read.
    if (c.width)
      ASSERT_TRUE(pvWritePicture(path, c.width, c.height));
    else
      ASSERT_TRUE(pvWriteFile(path, ""));
    const std::string bytes = pvReadFile(path);
    EXPECT_EQ(c.result, pvRotateJpegFile(path, true));
    EXPECT_EQ(bytes, pvReadFile(path));
  }
  EXPECT_EQ(pvJpegRotateResult::Unreadable, pvRotateJpegFile(dir.Join("missing.jpg"), true));
  // A folder is refused in the same way as a missing file.
  EXPECT_EQ(pvJpegRotateResult::Unreadable, pvRotateJpegFile(dir.Path(), true));
  wxArrayString names;
  wxDir::GetAllFiles(dir.Path(), &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  // Only the two files written above may exist: the missing name was not created and no temporary
  // file was left.
  EXPECT_EQ(2u, names.size());
}

TEST(pvJpegTransformTest, KeepsPermissionsAndLinks) {
  pvTempDir dir;
  const wxString path = dir.Join("real name.jpg");
  const wxString link = dir.Join("link.jpg");
  ASSERT_TRUE(pvWritePicture(path, 320, 240));
  ASSERT_EQ(0, chmod(path.utf8_str(), 0640));
  // The target is relative and is resolved in the link's own folder.
  ASSERT_EQ(0, symlink("real name.jpg", link.utf8_str()));

  ASSERT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(link, true));
  struct stat info {};
  // Unlike stat, lstat looks at the link itself. It would find a regular file here if the rotation
  // had replaced the link instead of its target.
  ASSERT_EQ(0, lstat(link.utf8_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(0, stat(path.utf8_str(), &info));
  // The mask removes the file type and keeps the permission bits.
  EXPECT_EQ(0640u, info.st_mode & 07777);
  pvViewBitmap turned = Decode(path);
  ASSERT_TRUE(turned);
  EXPECT_EQ(240u, FreeImage_GetWidth(turned.get()));
}

// Locks a folder against new files: by its permission bits, or for root
// (whom permissions do not bind) with the immutable attribute.
class FolderLock {
 public:
  explicit FolderLock(const wxString& folder) : folder(folder) {
    if (geteuid() != 0) {
      locked = chmod(folder.utf8_str(), 0555) == 0;
    } else {
      immutable = true;
      // Not every file system supports this attribute. If the command fails, the flag stays false
      // and the test skips itself.
      locked = std::system(
                   ("chattr +i '" + std::string(folder.utf8_str()) + "' 2>/dev/null").c_str()) == 0;
    }
  }
  ~FolderLock() {
    // Undoes only a lock that was really set. Without this the temporary folder could not be
    // emptied after the test.
    if (!locked) return;
    if (immutable)
      std::system(("chattr -i '" + std::string(folder.utf8_str()) + "'").c_str());
    else
      chmod(folder.utf8_str(), 0755);
  }
  bool locked = false;

 private:
  wxString folder;
  bool immutable = false;
};

TEST(pvJpegTransformTest, UnwritableFolderLeavesTheFileAsItWas) {
  pvTempDir dir;
  const wxString folder = dir.MakeDir("locked");
  const wxString path = folder + "/p.jpg";
  ASSERT_TRUE(pvWritePicture(path, 320, 240));
  const std::string bytes = pvReadFile(path);
  {
    // The inner block ends the lock before the folder is checked and cleaned up. The lock is also
    // released when the test is skipped, because leaving the function runs the destructor.
    FolderLock lock(folder);
    if (!lock.locked) GTEST_SKIP() << "cannot lock a folder here";
    EXPECT_EQ(pvJpegRotateResult::ReadOnlyFolder, pvRotateJpegFile(path, true));
  }
  EXPECT_EQ(bytes, pvReadFile(path));
  wxArrayString names;
  wxDir::GetAllFiles(folder, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  EXPECT_EQ(1u, names.size());
}

}  // namespace
