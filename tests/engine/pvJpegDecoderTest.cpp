/*
 * Checks pvDecodeJpeg against FreeImage's own JPEG reader, picture by picture and size hint by
 * size hint. One file is decoded both ways, and the two bitmaps go to a comparison that returns an
 * empty string or names the first mismatch, so a failing test prints the reason. The file's header
 * and the hint decide beforehand whether pixels must match byte for byte or only on average. A
 * null bitmap from the decoder means the picture is left to FreeImage, which the tests expect for
 * CMYK and for bytes that are no JPEG.
 */
#include <gtest/gtest.h>
#include <wx/dir.h>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "engine/pvJpegDecoder.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// What FreeImage's own reader gives for the engine's flags, rows flipped to
// top first as the engine does.
FIBITMAP* FreeImageReference(const wxString& path, int sizeHint) {
  // FreeImage takes the wanted size in the upper 16 bits of the load flags, above the ordinary
  // flag bits; a hint of 0 adds nothing there and loads the full size.
  FIBITMAP* dib = FreeImage_Load(FIF_JPEG, path.utf8_str(), JPEG_EXIFROTATE | (sizeHint << 16));
  if (dib) FreeImage_FlipVertical(dib);
  return dib;
}

// Whether the decoder takes 4:2:0 colour from its DC alone: the picture is
// reduced at least 16 times (a thumbnail).
bool CoarseColour(const std::string& bytes, int sizeHint) {
  tjhandle tj = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      &width, &height, &subsampling, &colorspace);
  tjDestroy(tj);
  // The test for a positive hint must come first, as it keeps a hint of 0 out of the division. The
  // division drops the remainder: 203 x 151 with hint 25 gives 203 / 25 = 8 and is compared
  // exactly, with hint 1 it gives 203 and counts as coarse if the file is 4:2:0.
  return sizeHint > 0 && std::max(width, height) / sizeHint >= 16 && subsampling == TJSAMP_420;
}

// The mean difference per sample of 2 x 2 averages: what is left of coarse
// colour once the thumbnail is reduced further.
double ReducedDifference(FIBITMAP* ours, FIBITMAP* theirs) {
  const unsigned width = FreeImage_GetWidth(ours), height = FreeImage_GetHeight(ours);
  const unsigned samples = FreeImage_GetBPP(ours) / 8;
  double total = 0;
  long count = 0;
  // Stepping by whole 2 x 2 blocks leaves out an odd last row or column. A picture less than two
  // pixels wide or high has no block at all.
  for (unsigned y = 0; y + 1 < height; y += 2) {
    const BYTE* a[2] = {FreeImage_GetScanLine(ours, int(y)),
                        FreeImage_GetScanLine(ours, int(y + 1))};
    const BYTE* b[2] = {FreeImage_GetScanLine(theirs, int(y)),
                        FreeImage_GetScanLine(theirs, int(y + 1))};
    for (unsigned x = 0; x + 1 < width; x += 2) {
      for (unsigned c = 0; c < samples; ++c) {
        // The sum keeps its sign across the four pixels, so errors that cancel within a block do
        // not count: +8, -8, +4 and 0 add up to 4, which is a difference of 1.0.
        int sum = 0;
        for (int row = 0; row < 2; ++row) {
          for (unsigned dx = 0; dx < 2; ++dx) {
            sum += int(a[row][(x + dx) * samples + c]) - int(b[row][(x + dx) * samples + c]);
          }
        }
        total += std::abs(sum) / 4.0;
        ++count;
      }
    }
  }
  // With no block to compare, the result is 0, so such a picture passes as alike.
  return count ? total / double(count) : 0;
}

// Empty when both bitmaps hold the same picture and description (with
// `coarse`, nearly the same pixels).
std::string Differences(FIBITMAP* ours, FIBITMAP* theirs, bool coarse = false) {
  // This has to come before the pixel checks, which walk both bitmaps by the dimensions of the
  // first and would run past the end of a smaller second one.
  if (FreeImage_GetWidth(ours) != FreeImage_GetWidth(theirs) ||
      FreeImage_GetHeight(ours) != FreeImage_GetHeight(theirs) ||
      FreeImage_GetBPP(ours) != FreeImage_GetBPP(theirs)) {
    return "size or depth differ";
  }
  if (coarse) {
    if (ReducedDifference(ours, theirs) >= 3.0) return "pixels differ beyond coarse colour";
  } else {
    // The line length leaves out the padding that aligns each row, whose bytes carry no picture:
    // 203 pixels of 24 bits compare 609 bytes of a 612-byte row.
    const unsigned bytes = FreeImage_GetLine(ours);
    for (unsigned y = 0; y < FreeImage_GetHeight(ours); ++y) {
      if (std::memcmp(FreeImage_GetScanLine(ours, int(y)), FreeImage_GetScanLine(theirs, int(y)),
                      bytes) != 0) {
        return "pixels differ in row " + std::to_string(y);
      }
    }
  }
  // Per metadata model only the number of tags is compared, not their contents.
  for (int model = FIMD_COMMENTS; model <= FIMD_ANIMATION; ++model) {
    const auto m = FREE_IMAGE_MDMODEL(model);
    if (FreeImage_GetMetadataCount(m, ours) != FreeImage_GetMetadataCount(m, theirs)) {
      return "metadata model " + std::to_string(model) + " differs";
    }
  }
  if (GetOriginalJpegSize(ours) != GetOriginalJpegSize(theirs)) return "marker differs";
  // FreeImage drops the colour profile when it turns a picture upright; the
  // decoder keeps it.
  const long ourProfile = FreeImage_GetICCProfile(ours)->size;
  const long theirProfile = FreeImage_GetICCProfile(theirs)->size;
  // A profile missing on FreeImage's side is accepted, while one that FreeImage kept must have the
  // same size in ours.
  if (ourProfile != theirProfile && theirProfile != 0) return "colour profile differs";
  if (FreeImage_GetDotsPerMeterX(ours) != FreeImage_GetDotsPerMeterX(theirs)) {
    return "resolution differs";
  }
  return "";
}

// The file's bytes live only until this returns, so the bitmap must not point into them. The
// caller owns the bitmap.
FIBITMAP* Decode(const wxString& path, int sizeHint, std::vector<wxString>& messages) {
  const std::string bytes = pvReadFile(path);
  return pvDecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sizeHint,
                      messages);
}

// Neither 203 nor 151 is a multiple of 8, so every kind is tested with partial blocks at the right
// and bottom edges. Orientations 5 to 8 also swap width and height.
TEST(JpegDecoder, GivesWhatFreeImageGivesForEveryKindOfJpeg) {
  pvTempDir dir;
  pvBitmapPtr colour(FreeImage_Allocate(203, 151, 24));
  for (int y = 0; y < 151; ++y) {
    BYTE* line = FreeImage_GetScanLine(colour.get(), y);
    // Here x counts bytes, not pixels, so the three channels of a pixel differ. The mask wraps the
    // sum: x = 100, y = 10 gives 700 + 130 + 8 = 838, stored as 70.
    for (int x = 0; x < 203 * 3; ++x) line[x] = BYTE((x * 7 + y * 13 + (x * y) % 31) & 0xff);
  }
  pvBitmapPtr grey(FreeImage_ConvertToGreyscale(colour.get()));
  // The table borrows its bitmaps from the two owners above, which must outlive the loop.
  const struct {
    const char* name;
    FIBITMAP* dib;
    int flags;
  } kinds[] = {
      {"420", colour.get(), JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_420},
      {"422", colour.get(), JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_422},
      {"444", colour.get(), JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444},
      {"progressive", colour.get(), JPEG_PROGRESSIVE},
      {"grey", grey.get(), 0},
  };
  const pvGpsPosition gps{10, 20, 3000, 'S', 40, 50, 6000, 'W'};
  for (const auto& kind : kinds) {
    const wxString plain = dir.Join(wxString(kind.name) + ".jpg");
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, kind.dib, plain.utf8_str(), kind.flags));
    for (int orientation : {1, 2, 3, 4, 5, 6, 7, 8}) {
      const wxString path = dir.Join(wxString::Format("%s-%d.jpg", kind.name, orientation));
      ASSERT_TRUE(pvWriteFile(path, pvJpegWithExif(pvReadFile(plain), orientation, &gps)));
      // The longer side divided by these hints gives 2, 4, 8 and 203, so only hint 1 reaches the
      // coarse comparison; 0 asks for full size.
      for (int hint : {0, 100, 50, 25, 1}) {
        SCOPED_TRACE(testing::Message()
                     << kind.name << " orientation " << orientation << " hint " << hint);
        std::vector<wxString> messages;
        pvBitmapPtr ours(Decode(path, hint, messages));
        pvBitmapPtr theirs(FreeImageReference(path, hint));
        ASSERT_TRUE(ours);
        ASSERT_TRUE(theirs);
        EXPECT_EQ("", Differences(ours.get(), theirs.get(), CoarseColour(pvReadFile(path), hint)));
        EXPECT_TRUE(messages.empty());
      }
    }
  }
}

TEST(JpegDecoder, LeavesToFreeImageWhatItCannotDoAlike) {
  // A CMYK JPEG: FreeImage converts it to RGB by rules of its own.
  std::vector<unsigned char> cmyk(32 * 32 * 4, 0x40);
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  ASSERT_EQ(
      0, tjCompress2(tj, cmyk.data(), 32, 0, 32, TJPF_CMYK, &jpeg, &jpegSize, TJSAMP_444, 90, 0));
  tjDestroy(tj);
  pvTempDir dir;
  const wxString cmykPath = dir.Join("cmyk.jpg");
  // The string copies the JPEG, so TurboJPEG's buffer can be freed right after.
  ASSERT_TRUE(pvWriteFile(cmykPath, std::string(reinterpret_cast<char*>(jpeg), jpegSize)));
  tjFree(jpeg);
  std::vector<wxString> messages;
  EXPECT_EQ(nullptr, Decode(cmykPath, 0, messages));
  // The engine's loader must still deliver the picture that the decoder has just refused, as
  // 24-bit colour.
  pvBitmapPtr loaded(LoadFiBitmap(cmykPath, false, 0, 0, 0));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(24u, FreeImage_GetBPP(loaded.get()));

  const std::string notJpeg = "definitely not a JPEG file";
  EXPECT_EQ(nullptr, pvDecodeJpeg(reinterpret_cast<const unsigned char*>(notJpeg.data()),
                                  notJpeg.size(), 0, messages));
  EXPECT_EQ(nullptr, pvDecodeJpeg(nullptr, 0, 0, messages));
}

TEST(JpegDecoder, TruncatedPictureDecodesWithTheLibrarysWarning) {
  pvTempDir dir;
  const wxString good = dir.Join("good.jpg");
  ASSERT_TRUE(pvWritePicture(good, 320, 240));
  const std::string bytes = pvReadFile(good);
  const wxString cut = dir.Join("cut.jpg");
  // Half the file keeps the header but ends inside the picture data, so both readers must fill the
  // rest of the picture alike.
  ASSERT_TRUE(pvWriteFile(cut, bytes.substr(0, bytes.size() / 2)));
  std::vector<wxString> messages;
  pvBitmapPtr ours(Decode(cut, 0, messages));
  pvBitmapPtr theirs(FreeImageReference(cut, 0));
  ASSERT_TRUE(ours);
  ASSERT_TRUE(theirs);
  EXPECT_EQ("", Differences(ours.get(), theirs.get()));
  // This must stop the test on a wrong count, because the next line reads the first message.
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("Premature end of JPEG file", messages[0]);
}

TEST(JpegDecoder, RealPhotographsComeOutAsFreeImageReadsThem) {
  const wxString root = pvRealDataDir();
  if (root.empty()) GTEST_SKIP() << "no shared real-world samples here";
  wxArrayString files;
  wxDir::GetAllFiles(root + "/photos", &files, "*.jpg", wxDIR_FILES | wxDIR_DIRS);
  // GetAllFiles appends, so the list holds both folders afterwards.
  wxDir::GetAllFiles(root + "/conformance", &files, "*.jpg", wxDIR_FILES | wxDIR_DIRS);
  ASSERT_FALSE(files.empty());
  int compared = 0;
  for (const wxString& path : files) {
    for (int hint : {0, 200}) {
      SCOPED_TRACE(testing::Message() << path << " hint " << hint);
      std::vector<wxString> messages;
      pvBitmapPtr ours(Decode(path, hint, messages));
      pvBitmapPtr theirs(FreeImageReference(path, hint));
      if (!ours) continue;  // FreeImage's reader takes over
      // Once our decoder accepts a file, FreeImage must accept it too.
      ASSERT_TRUE(theirs) << "decoded what FreeImage refuses";
      EXPECT_EQ("", Differences(ours.get(), theirs.get(), CoarseColour(pvReadFile(path), hint)));
      ++compared;
    }
  }
  // Takes out whatever messages the loads above left waiting, so that they do not turn up in a
  // later test that expects none.
  pvTakeImageMessages();
  // Each file can count twice, once per hint, so more than half of all decodes must have been
  // ours: with 10 files, at least 11 of 20. Without this, a decoder that refused everything would
  // pass.
  EXPECT_GT(compared, int(files.size()));
}

}  // namespace
