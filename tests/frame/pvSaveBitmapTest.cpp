// Saving a picture through a temporary file, on real files, with full and
// read-only disks where the test may mount them.

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"
#include "view/pvSaveBitmap.h"

namespace {

// Lets unique_ptr release a FreeImage bitmap, also when a failed assertion leaves a test early.
struct FreeBitmap {
  void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, FreeBitmap>;

// A 24-bit picture whose every pixel differs from its neighbours.
Bitmap Pattern(int width, int height, unsigned bpp = 24) {
  // With 32 bits the fourth byte varies like the others, which gives a picture with a real alpha
  // channel. Values wrap at 256: x 36, y 22, c 2 gives 252 + 286 + 100 = 638, stored as 126.
  Bitmap bitmap(FreeImage_Allocate(width, height, int(bpp)));
  for (int y = 0; y < height; ++y) {
    // Rows are fetched one by one because FreeImage pads them to four bytes: 37 pixels of 24 bits
    // take 111 bytes in a row of 112.
    BYTE* row = FreeImage_GetScanLine(bitmap.get(), y);
    for (int x = 0; x < width; ++x)
      for (unsigned c = 0; c < bpp / 8; ++c)
        row[x * int(bpp / 8) + int(c)] = BYTE(x * 7 + y * 13 + c * 50);
  }
  return bitmap;
}

// A null bitmap counts as different, so a failed load fails the expectation instead of crashing.
// Size and depth must agree before rows are compared.
bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (!a || !b || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
      FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
      FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
    return false;
  // Pixel bytes only; the padding at the end of a row may differ between equal pictures.
  const unsigned bytes = FreeImage_GetWidth(a) * FreeImage_GetBPP(a) / 8;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), bytes) != 0)
      return false;
  return true;
}

// The format is taken from the file's content, not its name. The result is null when the file
// cannot be read as a picture.
Bitmap Load(const wxString& path) {
  const std::string bytes = pvPathBytes(path);
  return Bitmap(FreeImage_Load(FreeImage_GetFileType(bytes.c_str(), 0), bytes.c_str(), 0));
}

bool HasTemporary(const wxString& folder) {
  DIR* dir = opendir(pvPathBytes(folder).c_str());
  bool found = false;
  // A folder that could not be opened ends the loop at once and gives false. rfind from position 0
  // matches only at the start of the name.
  while (dirent* entry = dir ? readdir(dir) : nullptr)
    if (std::string(entry->d_name).rfind(kPvTempFilePrefix, 0) == 0) found = true;
  if (dir) closedir(dir);
  return found;
}

// Needs only the name, so it can be asked before the file is written.
int FormatOf(const wxString& path) { return pvFormatFromFileName(pvPathBytes(path).c_str()); }

}  // namespace

TEST(pvSaveBitmapTest, WritesEveryWritableFormatThatReadsBackWithTheSamePixels) {
  pvTempDir dir;
  Bitmap picture = Pattern(37, 23);
  for (const char* name : {"a.png", "a.bmp", "a.tif", "a.ppm", "a.tga", "a.webp"}) {
    SCOPED_TRACE(name);
    const wxString path = dir.Join(name);
    int error = -1;
    ASSERT_EQ(pvSaveResult::done,
              pvSaveBitmapFile(picture.get(), FormatOf(path), path, wxString(), &error));
    Bitmap back = Load(path);
    ASSERT_TRUE(back);
    // A reader may return another depth than was saved; converting makes the pixels comparable.
    Bitmap back24(FreeImage_ConvertTo24Bits(back.get()));
    // For WebP it is enough that the file loads again; its pixels are not compared.
    if (std::string(name) != "a.webp") {
      EXPECT_TRUE(SamePixels(picture.get(), back24.get()));
    }
  }
  // JPEG is lossy: only the size is compared.
  const wxString jpeg = dir.Join("a.jpg");
  ASSERT_EQ(pvSaveResult::done,
            pvSaveBitmapFile(picture.get(), FormatOf(jpeg), jpeg, wxString(), nullptr));
  EXPECT_EQ(37u, FreeImage_GetWidth(Load(jpeg).get()));
  // After all the saves above, no temporary file may remain beside the pictures.
  EXPECT_FALSE(HasTemporary(dir.Path()));
}

// GIF holds 256 colours at most: a truecolour picture is reduced to them,
// as editors do, instead of being refused; one of few colours stays exact.
TEST(pvSaveBitmapTest, AGifGetsThePictureReducedToAPalette) {
  pvTempDir dir;
  struct Case {
    const char* name;
    unsigned bpp;
  } cases[] = {{"rgb.gif", 24}, {"alpha.gif", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture = Pattern(40, 30, c.bpp);
    // The same picture must be announced as reduced for GIF and as kept for PNG.
    EXPECT_TRUE(pvSaveReducesColours(picture.get(), FIF_GIF));
    EXPECT_FALSE(pvSaveReducesColours(picture.get(), FIF_PNG));
    const wxString path = dir.Join(c.name);
    int error = -1;
    ASSERT_EQ(pvSaveResult::done,
              pvSaveBitmapFile(picture.get(), FIF_GIF, path, wxString(), &error));
    Bitmap back = Load(path);
    ASSERT_TRUE(back);
    // Only depth and size are checked here, since reduction to a palette may change colours.
    EXPECT_EQ(8u, FreeImage_GetBPP(back.get()));
    EXPECT_EQ(40u, FreeImage_GetWidth(back.get()));
    EXPECT_EQ(30u, FreeImage_GetHeight(back.get()));
  }
  // Four colours come back as they were.
  Bitmap few(FreeImage_Allocate(16, 16, 24));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Each quarter gets its own colour by whether x and y are below 8: x 3, y 12 gives 255, 0,
      // 40.
      RGBQUAD colour{BYTE(x < 8 ? 255 : 0), BYTE(y < 8 ? 255 : 0), 40, 0};
      FreeImage_SetPixelColor(few.get(), unsigned(x), unsigned(y), &colour);
    }
  const wxString path = dir.Join("few.gif");
  ASSERT_EQ(pvSaveResult::done, pvSaveBitmapFile(few.get(), FIF_GIF, path, wxString(), nullptr));
  Bitmap back24(FreeImage_ConvertTo24Bits(Load(path).get()));
  EXPECT_TRUE(SamePixels(few.get(), back24.get()));
  EXPECT_FALSE(HasTemporary(dir.Path()));
}

TEST(pvSaveBitmapTest, ReplacingKeepsPermissionsLinksAndTakesTheShownFilesTime) {
  pvTempDir dir;
  const wxString target = dir.Join("shown.png"), link = dir.Join("link.png");
  ASSERT_TRUE(pvWritePicture(target, 10, 10));
  // chmod sets the mode exactly, whatever the umask, so the later comparison with 0640 holds on
  // any machine.
  ASSERT_EQ(0, chmod(pvPathBytes(target).c_str(), 0640));
  // A relative link, resolved in the folder it lies in.
  ASSERT_EQ(0, symlink("shown.png", pvPathBytes(link).c_str()));
  const wxString older = dir.Join("older.jpg");
  ASSERT_TRUE(pvWriteFile(older, "x"));
  // The first entry is the access time, the second the modification time; only the second is
  // checked below.
  const struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, pvPathBytes(older).c_str(), times, 0));

  Bitmap picture = Pattern(20, 12);
  // Saves through the link: the picture must land in the file it points to, with the modification
  // time of the older file.
  ASSERT_EQ(pvSaveResult::done, pvSaveBitmapFile(picture.get(), FIF_PNG, link, older, nullptr));
  struct stat st, ln;
  ASSERT_EQ(0, stat(pvPathBytes(target).c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(1234567890, st.st_mtim.tv_sec);
  // lstat looks at the link itself where stat follows it, so this shows that the link was not
  // replaced by a plain file.
  ASSERT_EQ(0, lstat(pvPathBytes(link).c_str(), &ln));
  EXPECT_TRUE(S_ISLNK(ln.st_mode));
  EXPECT_TRUE(SamePixels(picture.get(), Load(target).get()));

  // CopyFileTimes on its own, and without a source.
  const wxString other = dir.Join("other.txt");
  ASSERT_TRUE(pvWriteFile(other, "o"));
  EXPECT_TRUE(CopyFileTimes(older, other));
  ASSERT_EQ(0, stat(pvPathBytes(other).c_str(), &st));
  EXPECT_EQ(1234567890, st.st_mtim.tv_sec);
  // A missing source is reported as false.
  EXPECT_FALSE(CopyFileTimes(dir.Join("none"), other));
}

TEST(pvSaveBitmapTest, ARefusedSaveLeavesTheFileThereUntouchedAndSaysWhy) {
  pvTempDir dir;
  const wxString existing = dir.Join("keep.jpg");
  ASSERT_TRUE(pvWritePicture(existing, 16, 16));
  // Kept to compare byte by byte after the refused saves, two of which aim at this file.
  const std::string before = pvReadFile(existing);
  Bitmap alpha = Pattern(8, 8, 32);
  int error = 0;
  // No format of ours holds floating-point colours but TIFF and the HDR
  // ones; the JPEG writer refuses an alpha channel only once it runs.
  Bitmap floats(FreeImage_AllocateT(FIT_RGBF, 8, 8));
  EXPECT_EQ(pvSaveResult::unsupportedDepth,
            pvSaveBitmapFile(floats.get(), FIF_GIF, existing, wxString(), &error));
  // Only success is ruled out; which failure the writer's refusal becomes is left open.
  EXPECT_NE(pvSaveResult::done,
            pvSaveBitmapFile(alpha.get(), FIF_JPEG, existing, wxString(), &error));
  // FreeImage reads PCX but has no writer for it.
  EXPECT_EQ(pvSaveResult::noWriter,
            pvSaveBitmapFile(alpha.get(), FIF_PCX, dir.Join("x.pcx"), wxString(), &error));
  // The target is a folder that merely bears a picture's name.
  EXPECT_EQ(pvSaveResult::isFolder,
            pvSaveBitmapFile(alpha.get(), FIF_PNG, dir.MakeDir("f.png"), wxString(), &error));
  EXPECT_EQ(before, pvReadFile(existing));
  EXPECT_FALSE(HasTemporary(dir.Path()));
  // Every failure's text must open with the same words and the path; success has no text.
  for (pvSaveResult r :
       {pvSaveResult::noWriter, pvSaveResult::unsupportedDepth, pvSaveResult::isFolder,
        pvSaveResult::readOnly, pvSaveResult::diskFull, pvSaveResult::failed})
    EXPECT_TRUE(pvSaveResultText(r, existing, 0).StartsWith("Cannot save " + existing + ": "));
  EXPECT_TRUE(pvSaveResultText(pvSaveResult::done, existing, 0).empty());
}

TEST(pvSaveBitmapTest, AFullOrReadOnlyDiskKeepsTheOldFile) {
  pvTempDir dir;
  const wxString mnt = dir.MakeDir("mnt");
  // Mounting needs privileges that an ordinary user lacks, so the test is skipped there. The small
  // size makes the disk easy to fill.
  if (mount("tmpfs", pvPathBytes(mnt).c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // Declared after the temporary folder and so destroyed before it: the mount is gone when the
  // folder is cleaned up, also after a failed assertion. MNT_DETACH works even while the mount is
  // in use.
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{pvPathBytes(mnt)};
  const wxString target = mnt + "/photo.bmp";
  Bitmap small = Pattern(20, 20);
  ASSERT_EQ(pvSaveResult::done,
            pvSaveBitmapFile(small.get(), FIF_BMP, target, wxString(), nullptr));
  const std::string before = pvReadFile(target);
  // 400 x 400 x 3 is 480,000 bytes, more than the 262,144 of the disk, while the small picture's
  // 1,200 bytes of pixels fit.
  Bitmap big = Pattern(400, 400);  // 480 KB as BMP
  int error = 0;
  EXPECT_EQ(pvSaveResult::diskFull,
            pvSaveBitmapFile(big.get(), FIF_BMP, target, wxString(), &error));
  // The system's error number must reach the caller beside the result.
  EXPECT_EQ(ENOSPC, error);
  EXPECT_EQ(before, pvReadFile(target));
  EXPECT_FALSE(HasTemporary(mnt));

  // Remounting changes only the flags and keeps the contents, so the old file can still be read.
  // Unlike file permissions, a read-only mount also stops root, as whom this part is likely to
  // run.
  ASSERT_EQ(0, mount("tmpfs", pvPathBytes(mnt).c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr));
  // The small picture fitted before, so lack of space cannot be the reason for this refusal.
  EXPECT_EQ(pvSaveResult::readOnly,
            pvSaveBitmapFile(small.get(), FIF_BMP, target, wxString(), &error));
  EXPECT_EQ(before, pvReadFile(target));
}
