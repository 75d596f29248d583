/*
 * Tests the image engine's loading, conversion, format, listing and message calls, mostly on
 * pictures and folders made on the spot. The loading tests write a picture with four coloured
 * quadrants into a temporary directory, load it back, and compare its size, colours and
 * original-size marker with values worked out beforehand. Bitmaps that LoadFiBitmap returns belong
 * to the caller, so they go into a pvBitmapPtr. Messages collect in a sink that outlives a single
 * test, so tests that look at the messages of a load first drain it with pvTakeImageMessages. Rows
 * count from the top, as the engine hands bitmaps over.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Set for address-sanitizer builds alone. Elsewhere the name stays undefined, which the
// preprocessor reads as 0 in the #if further down.
#define PV_ASAN 1
#endif

#include "engine/pvDecoderPool.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// One load and its expected result. The box and the fast hint go to LoadFiBitmap as they stand; a
// box side of 0 sets no limit on that side.
struct ReduceCase {
  const char* name;
  int pictureWidth, pictureHeight;
  int width, height, fast;
  int expectWidth, expectHeight;
  int markerWidth, markerHeight;  // 0 x 0: no marker expected
};

// googletest finds this overload through the argument's type and prints the case by name; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const ReduceCase& c, std::ostream* os) { *os << c.name; }

// The cases share one directory, so a picture size that several of them use, such as 4000 x 3000,
// is encoded once and then reused.
class ReduceTest : public testing::TestWithParam<ReduceCase> {
 protected:
  // googletest calls this once before the first case and its counterpart once after the last, so
  // the directory outlives the fixture object that is made anew for each case.
  static void SetUpTestSuite() { dir = new pvTempDir; }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // One JPEG per picture size, written on first use.
  static wxString Picture(int width, int height) {
    const wxString path = dir->Join(wxString::Format("p%dx%d.jpg", width, height));
    // The name carries the size, so an existing file is the right picture: p4000x3000.jpg serves
    // each case with that picture size.
    if (!wxFileName::FileExists(path)) {
      // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and this
      // function returns a string. After a failed write the path still goes back, and the load in
      // the test then has to fail.
      EXPECT_TRUE(pvWritePicture(path, width, height));
    }
    return path;
  }
  static pvTempDir* dir;
};

// The pointer is null outside the suite's run; Picture relies on SetUpTestSuite having filled it.
pvTempDir* ReduceTest::dir = nullptr;

TEST_P(ReduceTest, FitsTheBoxAndMarksReducedRenditions) {
  const ReduceCase& c = GetParam();
  pvBitmapPtr dib(
      LoadFiBitmap(Picture(c.pictureWidth, c.pictureHeight), false, c.width, c.height, c.fast));
  // The checks below use the bitmap, so a failed load has to end the test here.
  ASSERT_TRUE(dib);
  EXPECT_EQ(c.expectWidth, int(FreeImage_GetWidth(dib.get())));
  EXPECT_EQ(c.expectHeight, int(FreeImage_GetHeight(dib.get())));
  // A size of 0 x 0 stands for a bitmap without a marker, so this comparison also proves that
  // unreduced pictures carry none.
  EXPECT_EQ(wxSize(c.markerWidth, c.markerHeight), GetOriginalJpegSize(dib.get()));
  // Quadrant centres need rows in both halves. The sliver case comes out one row high, where top
  // and bottom are the same row.
  if (c.expectHeight >= 8) {
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, ReduceTest,
    testing::Values(
        // Decoded at 1/4 (1000 x 750), which already fits: the width binds.
        ReduceCase{"quarter_fits_box", 4000, 3000, 1000, 800, 0, 1000, 750, 4000, 3000},
        // Hint 500: decoded at 1/8 (500 x 375), enlarged with the box filter.
        ReduceCase{"fast2_enlarges_eighth", 4000, 3000, 1000, 800, 2, 1000, 750, 4000, 3000},
        // Hint 1: decoded at 1/8, blown back up to the original size.
        ReduceCase{"no_box_fast1_restores", 4000, 3000, 0, 0, 1, 4000, 3000, 4000, 3000},
        ReduceCase{"no_box_full_size", 4000, 3000, 0, 0, 0, 4000, 3000, 0, 0},
        ReduceCase{"box_larger_than_picture", 4000, 3000, 5000, 5000, 0, 4000, 3000, 0, 0},
        ReduceCase{"small_picture_untouched", 800, 600, 1000, 1000, 0, 800, 600, 0, 0},
        ReduceCase{"half_scale_exact", 4000, 3000, 2000, 2000, 0, 2000, 1500, 4000, 3000},
        ReduceCase{"narrow_box_width_binds", 4000, 3000, 300, 1000, 0, 300, 225, 4000, 3000},
        ReduceCase{"wide_box_height_binds", 4000, 3000, 1000, 300, 0, 400, 300, 4000, 3000},
        ReduceCase{"fast64_thumbnail_box", 4000, 3000, 100, 100, 64, 100, 75, 4000, 3000},
        // 3000 / 1000 = 3: half scale, then rounded to the original aspect.
        ReduceCase{"rounds_to_original_aspect", 3000, 2000, 1000, 1000, 0, 1000, 667, 3000, 2000},
        // Too small a reduction for the codec: the engine rescales and marks.
        ReduceCase{"full_decode_then_rescale", 1600, 1200, 1000, 800, 0, 1000, 750, 1600, 1200},
        // A sliver never rounds down to a height of 0.
        ReduceCase{"sliver_keeps_one_row", 4000, 8, 100, 100, 0, 100, 1, 4000, 8},
        // A box on one side only leaves the other side free.
        ReduceCase{"height_only_box", 4000, 3000, 0, 300, 0, 400, 300, 4000, 3000}),
    [](const testing::TestParamInfo<ReduceCase>& info) { return std::string(info.param.name); });

// Every format comes out top row first and, unlike JPEG, at its own size.
class FormatTest : public testing::TestWithParam<const char*> {};

TEST_P(FormatTest, LoadsTopRowFirstAtFullSize) {
  pvTempDir dir;
  // The parameter is the file extension, which tells pvWritePicture the format to write.
  const wxString path = dir.Join(wxString("picture.") + GetParam());
  {
#if PV_ASAN
    // FreeImage's PSD writer loses a small buffer; writing the fixture is
    // not what this test checks.
    __lsan::ScopedDisabler writerLeaks;
#endif
    // The enclosing braces end the leak exemption right after the write, so the load below is
    // still checked for leaks.
    ASSERT_TRUE(pvWritePicture(path, 64, 48));
  }
  // The 20 x 20 box is smaller than the picture on both sides, so a format that honoured it would
  // fail the size checks below.
  pvBitmapPtr dib(LoadFiBitmap(path, false, 20, 20, 0));
  ASSERT_TRUE(dib);
  EXPECT_EQ(64u, FreeImage_GetWidth(dib.get()));
  EXPECT_EQ(48u, FreeImage_GetHeight(dib.get()));
  EXPECT_EQ(wxSize(0, 0), GetOriginalJpegSize(dib.get()));
  if (wxString(GetParam()) != "gif") {
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
  } else {
    // Written in grey levels: red is lighter than blue.
    EXPECT_GT(pvPixelColour(dib.get(), 16, 12) & 0xff, pvPixelColour(dib.get(), 16, 36) & 0xff);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest,
                         testing::Values("png", "bmp", "tif", "gif", "tga", "ppm", "webp", "jp2",
                                         "psd", "xpm"));

// Orientation n of a picture written with red, green, blue and white
// quadrants, as a viewer must show it.
struct OrientationCase {
  // The value of the Exif orientation tag, 1 to 8.
  int orientation;
  // Colours in the order top left, top right, bottom left, bottom right, spelled as
  // pvQuadrantNames returns them.
  const char* quadrants;
  bool turned;  // a quarter turn swaps width and height
};

class OrientationTest : public testing::TestWithParam<OrientationCase> {};

// Loads one tagged picture at three scales. The scales matter because the turn has to be applied
// to the pixels, to the box fit and to the original-size marker alike.
TEST_P(OrientationTest, ComesOutUprightAtFullAndReducedScale) {
  const OrientationCase& c = GetParam();
  pvTempDir dir;
  const wxString plain = dir.Join("plain.jpg");
  ASSERT_TRUE(pvWritePicture(plain, 800, 600));
  const wxString path = dir.Join("turned.jpg");
  // The stored pixels stay 800 x 600 with red at the top left; the tag alone asks for the turn.
  ASSERT_TRUE(pvWriteFile(path, pvJpegWithExif(pvReadFile(plain), c.orientation)));
  const wxSize upright = c.turned ? wxSize(600, 800) : wxSize(800, 600);

  pvBitmapPtr full(LoadFiBitmap(path, false, 0, 0, 0));
  ASSERT_TRUE(full);
  EXPECT_EQ(upright, wxSize(FreeImage_GetWidth(full.get()), FreeImage_GetHeight(full.get())));
  EXPECT_EQ(c.quadrants, pvQuadrantNames(full.get()));

  // Hint 400: decoded at 1/2, so the codec's marker holds the size before
  // the turn; the engine must still report the upright original.
  pvBitmapPtr reduced(LoadFiBitmap(path, false, 400, 400, 0));
  ASSERT_TRUE(reduced);
  // The box of 400 binds the longer side, 800, so both sides halve: 600 x 800 becomes 300 x 400.
  const wxSize half = c.turned ? wxSize(300, 400) : wxSize(400, 300);
  EXPECT_EQ(half, wxSize(FreeImage_GetWidth(reduced.get()), FreeImage_GetHeight(reduced.get())));
  // For a quarter turn this catches a marker left at the stored 800 x 600 where the upright
  // picture is 600 x 800.
  EXPECT_EQ(upright, GetOriginalJpegSize(reduced.get()));
  EXPECT_EQ(c.quadrants, pvQuadrantNames(reduced.get()));

  // A box smaller than the reduced decode: rescaled with the upright aspect.
  pvBitmapPtr small(LoadFiBitmap(path, false, 200, 200, 0));
  ASSERT_TRUE(small);
  // 200 / 800 is a quarter, so the shorter side is 150. Fitting before the turn without swapping
  // the sides would give 200 x 150 for a turned picture.
  const wxSize smallSize = c.turned ? wxSize(150, 200) : wxSize(200, 150);
  EXPECT_EQ(smallSize, wxSize(FreeImage_GetWidth(small.get()), FreeImage_GetHeight(small.get())));
  EXPECT_EQ(upright, GetOriginalJpegSize(small.get()));
}

// The stored rows are red green over blue white. Orientation 6 turns them a quarter clockwise: the
// left column, read from the bottom, becomes the top row, blue red, and the right column becomes
// white green. Orientation 5 mirrors about the diagonal from top left to bottom right, so only
// green and blue change places.
INSTANTIATE_TEST_SUITE_P(Exif, OrientationTest,
                         testing::Values(OrientationCase{1, "red green blue white", false},
                                         OrientationCase{2, "green red white blue", false},
                                         OrientationCase{3, "white blue green red", false},
                                         OrientationCase{4, "blue white red green", false},
                                         OrientationCase{5, "red blue green white", true},
                                         OrientationCase{6, "blue red white green", true},
                                         OrientationCase{7, "white green blue red", true},
                                         OrientationCase{8, "green white red blue", true}));

// Input that must fail cleanly: null, an empty image, nothing left allocated
// (the sanitizer build checks the last part).
TEST(LoadFiBitmapBadInput, FailsCleanly) {
  pvTempDir dir;
  const wxString jpeg = dir.Join("good.jpg");
  ASSERT_TRUE(pvWritePicture(jpeg, 300, 200));
  const std::string bytes = pvReadFile(jpeg);
  ASSERT_TRUE(pvWriteFile(dir.Join("empty.jpg"), ""));
  ASSERT_TRUE(pvWriteFile(dir.Join("text.png"), "this is not a picture\n"));
  // Dropping the two bytes of the JPEG start marker leaves data that is not recognised by content,
  // and the extension names no format either, so nothing is left to choose a codec by.
  ASSERT_TRUE(pvWriteFile(dir.Join("unknown.xyz"), bytes.substr(2)));
  // The first 200 bytes still begin like a JPEG, so the format is recognised and the failure comes
  // later, in decoding.
  ASSERT_TRUE(pvWriteFile(dir.Join("header-only.jpg"), bytes.substr(0, 200)));
  dir.MakeDir("folder.jpg");
  // A plain open of a FIFO for reading waits until a writer appears, and here none does, so a load
  // that tried it would hang the test.
  ASSERT_EQ(0, mkfifo(dir.Join("pipe.png").utf8_str(), 0600));
  const wxString locked = dir.Join("locked.jpg");
  ASSERT_TRUE(pvWriteFile(locked, bytes));
  // The file exists with valid content but cannot be opened, which is a different failure from the
  // missing file.
  chmod(locked.utf8_str(), 0);

  struct Case {
    wxString location;
    // Whether the five load attempts on this location together leave at least one message.
    bool expectMessage;
  } cases[] = {
      {"", false},
      {dir.Join("missing.jpg"), true},
      {dir.Join("empty.jpg"), true},
      {dir.Join("text.png"), false},  // the PNG codec refuses it without a word
      {dir.Join("unknown.xyz"), false},
      {dir.Join("header-only.jpg"), true},
      {dir.Join("folder.jpg"), false},
      {dir.Join("pipe.png"), false},
  };
  // Copied into a vector because the unreadable file joins the cases only when the user is not
  // root.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Root reads any file whatever its mode.
  if (geteuid() != 0) all.push_back({locked, true});
  // Drops what earlier tests left in the sink, so that the first case is not charged with it.
  pvTakeImageMessages();
  for (const Case& c : all) {
    SCOPED_TRACE(c.location);
    // Covers the plain and the fast path, each with and without a box, since each combination has
    // to end in null.
    for (int fast : {0, 64}) {
      EXPECT_EQ(nullptr, LoadFiBitmap(c.location, false, 1000, 800, fast));
      EXPECT_EQ(nullptr, LoadFiBitmap(c.location, false, 0, 0, fast));
    }
    EXPECT_FALSE(LoadThumbnailImage(c.location, false, 100, 100).IsOk());
    // Taking the messages also empties the sink for the next case.
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    EXPECT_EQ(c.expectMessage, !messages.empty());
    // A picture that cannot be shown is a real error, so its message must not be one marked for
    // the status line alone.
    for (const pvImageMessage& m : messages) EXPECT_FALSE(m.statusOnly) << m.text;
  }
}

// A 400 x 300 JPEG at `whole` and its first two thirds at `cut`.
void WriteWholeAndCutJpeg(const wxString& whole, const wxString& cut) {
  // An ASSERT in a helper leaves just the helper, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_TRUE(pvWritePicture(whole, 400, 300));
  const std::string bytes = pvReadFile(whole);
  ASSERT_TRUE(pvWriteFile(cut, bytes.substr(0, bytes.size() * 2 / 3)));
}

TEST(LoadFiBitmapBadInput, TruncatedJpegShowsWhatArrivedAndSaysSo) {
  pvTempDir dir;
  const wxString good = dir.Join("good.jpg"), cut = dir.Join("cut.jpg");
  ASSERT_NO_FATAL_FAILURE(WriteWholeAndCutJpeg(good, cut));
  pvTakeImageMessages();
  pvBitmapPtr dib(LoadFiBitmap(cut, false, 0, 0, 0));
  ASSERT_TRUE(dib);
  EXPECT_EQ(400u, FreeImage_GetWidth(dib.get()));
  // The point (10, 10) lies well inside the red quadrant of 200 x 150 and near the start of the
  // data, so it must have been decoded before the cut. JPEG is lossy, hence a tolerance and not
  // equality.
  EXPECT_TRUE(pvColourNear(0xff0000, pvPixelColour(dib.get(), 10, 10)));
  const std::vector<pvImageMessage> messages = pvTakeImageMessages();
  ASSERT_FALSE(messages.empty());
  // Looks for libjpeg's own warning text among the messages, since others may stand beside it.
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const pvImageMessage& m) {
    return m.text.Contains("Premature end of JPEG file");
  }));
}

// A decoder process maps the file of its first picture instead of reading
// it: the pixels and the messages are those of the ordinary read, for a
// whole picture and for one cut short. Run in a child process of its own,
// which is marked as a decoder.
TEST(LoadFiBitmapInDecoder, FirstPictureMappedDecodesAsRead) {
  pvTempDir dir;
  const wxString good = dir.Join("good.jpg"), cut = dir.Join("cut.jpg");
  ASSERT_NO_FATAL_FAILURE(WriteWholeAndCutJpeg(good, cut));
  // What two decodes of one file are compared by: the pixel bytes and the number of messages.
  struct Reference {
    std::string pixels;
    size_t messages = 0;
  };
  // Takes the messages before looking at the bitmap, so a failed decode still reports its count,
  // with empty pixels.
  const auto decode = [](const wxString& path, int width, int height) {
    Reference out;
    pvTakeImageMessages();
    pvBitmapPtr dib(LoadFiBitmap(path, false, width, height, 0));
    out.messages = pvTakeImageMessages().size();
    if (!dib) return out;
    // Copies FreeImage_GetLine bytes of each row and not the whole pitch, because padding at the
    // end of a row has no defined content and could differ between equal pictures.
    for (unsigned y = 0; y < FreeImage_GetHeight(dib.get()); ++y)
      out.pixels.append(reinterpret_cast<const char*>(FreeImage_GetScanLine(dib.get(), y)),
                        FreeImage_GetLine(dib.get()));
    return out;
  };
  // The references are decoded before the process is marked as a decoder, so they come from the
  // ordinary path.
  const Reference wholeRead = decode(good, 200, 150), cutRead = decode(cut, 0, 0);
  // Without these checks two failed decodes, both with empty pixels, would compare as equal.
  ASSERT_FALSE(wholeRead.pixels.empty());
  ASSERT_FALSE(cutRead.pixels.empty());
  ASSERT_GT(cutRead.messages, 0u);
  // Returns the number of comparisons that failed, 0 to 3, which becomes the exit code of the
  // child process.
  const auto inDecoder = [&] {
    pvMarkDecoderProcess();
    // The first picture of the main thread is mapped, the next read.
    const Reference cutMapped = decode(cut, 0, 0);
    const Reference wholeAgain = decode(good, 200, 150);
    int wrong = cutMapped.pixels != cutRead.pixels || cutMapped.messages != cutRead.messages;
    // The whole picture must also decode without messages, so the warning from the cut file before
    // it must not carry over.
    wrong += wholeAgain.pixels != wholeRead.pixels || wholeAgain.messages != 0;
    // Another thread's first picture is mapped as well.
    std::thread([&] { wrong += decode(good, 200, 150).pixels != wholeRead.pixels; }).join();
    return wrong;
  };
  // In this style the child starts the test program afresh and runs this test up to the statement,
  // instead of continuing from a bare fork, which would carry over the calling thread alone.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The decoder mark is set in the child and ends with it, so later tests in this process run
  // unmarked.
  EXPECT_EXIT(std::exit(inDecoder()), testing::ExitedWithCode(0), "");
}

TEST(LoadFiBitmapNames, PathsWithBlanksHashPercentAndNonAsciiLetters) {
  pvTempDir dir;
  // In URL-like locations '#' starts an anchor and '%' an escape, so a path taken for one would be
  // cut short or altered. FromUTF8 keeps the non-ASCII letters independent of the current locale.
  const wxString folder = dir.MakeDir(wxString::FromUTF8("Fotos #1 100% Ärger"));
  for (const char* name : {"a b.jpg", "a#b.png", "100%.jpg", "Größe ü.jpg", "日本.png"}) {
    const wxString path = folder + "/" + wxString::FromUTF8(name);
    SCOPED_TRACE(path);
    ASSERT_TRUE(pvWritePicture(path, 64, 48));
    pvBitmapPtr dib(LoadFiBitmap(path, false, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
    EXPECT_NE(FIF_UNKNOWN, GetImageFormat(path, true));
    EXPECT_TRUE(LoadThumbnailImage(path, false, 100, 100).IsOk());
  }
}

TEST(GetImageFormat, ContentFirstThenName) {
  pvTempDir dir;
  const wxString png = dir.Join("png-named.jpg");
  ASSERT_TRUE(pvWritePicture(dir.Join("real.png"), 16, 16));
  ASSERT_TRUE(pvWriteFile(png, pvReadFile(dir.Join("real.png"))));
  // With true the content decides, so the PNG bytes win over the .jpg name; with false the name
  // alone counts.
  EXPECT_EQ(FIF_PNG, GetImageFormat(png, true));
  EXPECT_EQ(FIF_JPEG, GetImageFormat(png, false));
  // Where no content can be read, the name decides even with true. That holds for this missing
  // file and for the folder at the end.
  EXPECT_EQ(FIF_JPEG, GetImageFormat(dir.Join("missing.jpg"), true));
  // Extensions match whatever their case.
  EXPECT_EQ(FIF_TIFF, GetImageFormat("x.TIFF", true));
  EXPECT_EQ(FIF_RAW, GetImageFormat("/some/where/IMG_1.NEF", false));
  EXPECT_EQ(FIF_UNKNOWN, GetImageFormat("notes.txt", true));
  EXPECT_EQ(FIF_UNKNOWN, GetImageFormat("", true));
  dir.MakeDir("folder.png");
  EXPECT_EQ(FIF_PNG, GetImageFormat(dir.Join("folder.png"), true));
}

// ---------------------------------------------------------------------------

FIBITMAP* MakeBitmap(FREE_IMAGE_TYPE type, int bpp) { return FreeImage_AllocateT(type, 4, 2, bpp); }

TEST(FiBitmapToImage, ReadsTheTopRowFirstWithAlpha) {
  pvBitmapPtr dib(FreeImage_Allocate(4, 2, 32));
  ASSERT_TRUE(dib);
  for (int y = 0; y < 2; ++y) {
    BYTE* line = FreeImage_GetScanLine(dib.get(), y);
    for (int x = 0; x < 4; ++x) {
      BYTE* p = line + 4 * x;
      // Each channel follows its own formula, so swapped channels, rows or columns show up. The
      // largest value is 130, for x = 3 and y = 1, which fits a byte.
      p[FI_RGBA_RED] = BYTE(10 * x + 100 * y);
      p[FI_RGBA_GREEN] = BYTE(20 + x);
      p[FI_RGBA_BLUE] = BYTE(30 + y);
      // The last column is fully transparent yet has colours, and the checks below expect those to
      // survive.
      p[FI_RGBA_ALPHA] = BYTE(x == 3 ? 0 : 200 + y);
    }
  }
  // Starts with another size to show that the conversion replaces the image and does not fill the
  // old one.
  wxImage image(7, 7);
  ASSERT_TRUE(FiBitmapToImage(dib.get(), image));
  ASSERT_EQ(wxSize(4, 2), image.GetSize());
  ASSERT_TRUE(image.HasAlpha());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(10 * x + 100 * y, image.GetRed(x, y));
      EXPECT_EQ(20 + x, image.GetGreen(x, y));
      EXPECT_EQ(30 + y, image.GetBlue(x, y));
      EXPECT_EQ(x == 3 ? 0 : 200 + y, image.GetAlpha(x, y));
    }
  }
}

// The view asks for opaque pictures without an alpha channel: only a
// bitmap with alpha of its own keeps one, and the colours are the same.
TEST(FiBitmapToImage, OpaqueBitmapsMayComeWithoutAlpha) {
  for (const int bpp : {24, 32, 8}) {
    SCOPED_TRACE(bpp);
    pvBitmapPtr dib(FreeImage_Allocate(3, 2, bpp));
    ASSERT_TRUE(dib);
    if (bpp == 8) {
      RGBQUAD* palette = FreeImage_GetPalette(dib.get());
      // With FreeImage's blue, green, red field order on little-endian machines, index i becomes
      // red i, green i / 2 and blue 255 - i, so the channels can be told apart.
      for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(255 - i), BYTE(i / 2), BYTE(i), 0};
    }
    // Bytes per pixel: 3, 4 or 1 for the three depths.
    const unsigned step = FreeImage_GetBPP(dib.get()) / 8;
    for (int y = 0; y < 2; ++y) {
      BYTE* line = FreeImage_GetScanLine(dib.get(), y);
      for (int x = 0; x < 3; ++x) {
        BYTE* p = line + step * x;
        if (bpp == 8) {
          // The byte is a palette index, at most 40 * 2 + 100 = 180.
          p[0] = BYTE(40 * x + 100 * y);
          continue;
        }
        p[FI_RGBA_RED] = BYTE(10 * x + 100 * y);
        p[FI_RGBA_GREEN] = BYTE(20 + x);
        p[FI_RGBA_BLUE] = BYTE(30 + y);
        if (bpp == 32) p[FI_RGBA_ALPHA] = BYTE(x == 2 ? 0 : 255);
      }
    }
    wxImage withAlpha, plain;
    ASSERT_TRUE(FiBitmapToImage(dib.get(), withAlpha));
    ASSERT_TRUE(FiBitmapToImage(dib.get(), plain, true));
    EXPECT_TRUE(withAlpha.HasAlpha());
    // The palette picture sides with the 32-bit one here: both keep an alpha channel, and the
    // 24-bit picture alone comes without.
    EXPECT_EQ(bpp != 24, plain.HasAlpha());
    ASSERT_EQ(withAlpha.GetSize(), plain.GetSize());
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(withAlpha.GetRed(x, y), plain.GetRed(x, y));
        EXPECT_EQ(withAlpha.GetGreen(x, y), plain.GetGreen(x, y));
        EXPECT_EQ(withAlpha.GetBlue(x, y), plain.GetBlue(x, y));
        if (plain.HasAlpha()) {
          EXPECT_EQ(withAlpha.GetAlpha(x, y), plain.GetAlpha(x, y));
        }
      }
    }
    if (bpp == 24) {
      // A fixed value next to the comparisons, which two equally wrong conversions would pass: red
      // at (1, 1) is 10 * 1 + 100 * 1 = 110.
      EXPECT_EQ(110, plain.GetRed(1, 1));
    }
  }
}

TEST(FiBitmapToImage, ConvertsEveryPixelTypeOrFails) {
  // Fresh bitmaps are all zero: an alpha channel of their own says
  // transparent, every other type is opaque.
  struct Case {
    const char* name;
    FREE_IMAGE_TYPE type;
    int bpp;
    // Expected alpha of the first pixel: 0 for the 32-bit and rgba16 bitmaps, 255 for the others,
    // rgbaf among them.
    int alpha;
  } cases[] = {
      {"1-bit", FIT_BITMAP, 1, 255},   {"4-bit", FIT_BITMAP, 4, 255},
      {"8-bit", FIT_BITMAP, 8, 255},   {"16-bit 565", FIT_BITMAP, 16, 255},
      {"24-bit", FIT_BITMAP, 24, 255}, {"32-bit", FIT_BITMAP, 32, 0},
      {"uint16", FIT_UINT16, 16, 255}, {"int16", FIT_INT16, 16, 255},
      {"uint32", FIT_UINT32, 32, 255}, {"float", FIT_FLOAT, 32, 255},
      {"double", FIT_DOUBLE, 64, 255}, {"rgb16", FIT_RGB16, 48, 255},
      {"rgba16", FIT_RGBA16, 64, 0},   {"rgbf", FIT_RGBF, 96, 255},
      {"rgbaf", FIT_RGBAF, 128, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pvBitmapPtr dib(MakeBitmap(c.type, c.bpp));
    ASSERT_TRUE(dib);
    wxImage image;
    EXPECT_TRUE(FiBitmapToImage(dib.get(), image));
    EXPECT_EQ(wxSize(4, 2), image.GetSize());
    EXPECT_TRUE(image.HasAlpha());
    // Alpha may be read from a valid image only, so a failed conversion is reported by the checks
    // above and skipped here.
    if (image.IsOk()) {
      EXPECT_EQ(c.alpha, image.GetAlpha(0, 0));
    }
  }
  wxImage image(3, 3);
  // A failed conversion must also invalidate the image passed in, which held 3 x 3 pixels before
  // the call.
  EXPECT_FALSE(FiBitmapToImage(nullptr, image));
  EXPECT_FALSE(image.IsOk());
  pvTempDir dir;
  const wxString png = dir.Join("p.png");
  ASSERT_TRUE(pvWritePicture(png, 4, 2));
  // With this flag FreeImage reads size and metadata but no pixels, so the bitmap is not null and
  // still has nothing to convert.
  pvBitmapPtr headerOnly(FreeImage_Load(FIF_PNG, png.utf8_str(), FIF_LOAD_NOPIXELS));
  ASSERT_TRUE(headerOnly);
  EXPECT_FALSE(FiBitmapToImage(headerOnly.get(), image));
}

TEST(FiBitmapToImage, HighDynamicRangeIsToneMappedToVisiblePixels) {
  pvBitmapPtr dib(FreeImage_AllocateT(FIT_RGBF, 8, 8));
  ASSERT_TRUE(dib);
  for (int y = 0; y < 8; ++y) {
    auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(dib.get(), y));
    // The left half holds red at 8.0, far above the 1.0 that maps to full brightness, and the
    // right half is almost black.
    for (int x = 0; x < 8; ++x) line[x] = FIRGBF{x < 4 ? 8.0f : 0.01f, 0.01f, 0.01f};
  }
  wxImage image;
  ASSERT_TRUE(FiBitmapToImage(dib.get(), image));
  // Bounds instead of exact values: the bright half has to end up above 200 and the dark half
  // below 60.
  EXPECT_GT(image.GetRed(0, 0), 200);
  EXPECT_LT(image.GetRed(7, 0), 60);
}

// ---------------------------------------------------------------------------

TEST(LoadThumbnailImage, ReducesOnlyWhatExceedsTheBoxBothWays) {
  pvTempDir dir;
  struct Case {
    const char* name;
    int width, height;
    wxSize expect;
  } cases[] = {
      {"big.png", 400, 300, wxSize(100, 75)},
      {"tall.png", 90, 400, wxSize(90, 400)},  // exceeds the box one way only
      {"wide.png", 300, 50, wxSize(300, 50)},
      {"small.png", 80, 60, wxSize(80, 60)},
      {"huge.jpg", 4000, 3000, wxSize(100, 75)},  // the codec and the fit do it
      {"portrait.jpg", 600, 1200, wxSize(50, 100)},
  };
  // The box is 100 x 100. At 400 x 300 both sides exceed it, so a factor of 0.25 gives 100 x 75,
  // while 90 x 400 exceeds it in height alone and stays as it is. The JPEG of 600 x 1200 is fitted
  // by its height, to 50 x 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join(c.name);
    ASSERT_TRUE(pvWritePicture(path, c.width, c.height));
    const wxImage image = LoadThumbnailImage(path, false, 100, 100);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(c.expect, image.GetSize());
    EXPECT_TRUE(image.HasAlpha());
    // A quarter of each side is the centre of the top left quadrant, which was written red,
    // whatever size came out.
    const int x = image.GetWidth() / 4;
    const int y = image.GetHeight() / 4;
    const unsigned long topLeft =
        (unsigned long)image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y);
    EXPECT_TRUE(pvColourNear(0xff0000, topLeft)) << std::hex << topLeft;
  }
  EXPECT_FALSE(LoadThumbnailImage("", false, 100, 100).IsOk());
}

// ---------------------------------------------------------------------------

TEST(ImageMessages, RoutedByPrefixOnTheMainThreadOnly) {
  // Without a handler the messages go to the sink, where pvTakeImageMessages finds them.
  pvSetImageMessageHandler(nullptr);
  pvTakeImageMessages();
  struct Case {
    const char* text;
    // True when the text begins with the whole word Warning or with Exif. "Warnings:" and a
    // leading blank do not match.
    bool statusOnly;
  } cases[] = {
      {"Warning: parsing error. Image may be incomplete", true},
      {"Exif: unknown tag", true},
      {"Warning", true},
      {"Premature end of JPEG file", false},
      {"Warnings: not the prefix", false},
      {" Warning: leading blank", false},
      {"100%s done %d", false},  // shown as it is, never used as a format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Calls the library's callback directly, so the routing is tested without a file that provokes
    // the message.
    OnImageLibraryMessage(FIF_JPEG, c.text);
    const std::vector<pvImageMessage> got = pvTakeImageMessages();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(wxString(c.text), got[0].text);
    EXPECT_EQ(c.statusOnly, got[0].statusOnly);
  }
  // Any thread other than the main one shows nothing.
  std::thread worker([&] {
    EXPECT_FALSE(wxThread::IsMain());
    EXPECT_EQ("[worker]", ThreadTag());
    OnImageLibraryMessage(FIF_TIFF, "Warning: from a worker");
    OnImageLibraryMessage(FIF_TIFF, "Error from a worker");
    pvReportImageMessage("Engine text from a worker");
  });
  // The join comes before the sink is read, so all three reports have been made by then and an
  // empty sink means they were dropped.
  worker.join();
  EXPECT_TRUE(pvTakeImageMessages().empty());
  EXPECT_EQ("[main]", ThreadTag());
}

TEST(ImageMessages, InstalledHandlerReceivesThemAndConversionKeepsEveryByte) {
  std::vector<std::pair<wxString, bool>> shown;
  // The handler holds a reference to shown, so it has to be removed before the vector goes out of
  // scope.
  pvSetImageMessageHandler(
      [&](const wxString& text, bool statusOnly) { shown.emplace_back(text, statusOnly); });
  OnImageLibraryMessage(FIF_JPEG, "Exif: x");
  OnImageLibraryMessage(FIF_JPEG, "cannot open caf\xc3\xa9.jpg");
  // The byte e9 alone is not valid UTF-8 and is read as Latin-1, giving the same letter as the
  // UTF-8 pair c3 a9 in the message before it.
  OnImageLibraryMessage(FIF_JPEG, "latin1 caf\xe9");
  OnImageLibraryMessage(FIF_JPEG, nullptr);
  OnImageLibraryMessage(FIF_JPEG, "");
  pvSetImageMessageHandler(nullptr);
  // Five calls but three entries: the null and the empty message are dropped.
  ASSERT_EQ(3u, shown.size());
  EXPECT_EQ(std::make_pair(wxString("Exif: x"), true), shown[0]);
  EXPECT_EQ(wxString::FromUTF8("cannot open caf\xc3\xa9.jpg"), shown[1].first);
  EXPECT_EQ(wxString::FromUTF8("latin1 caf\xc3\xa9"), shown[2].first);
  // Messages given to a handler are not kept in the sink as well.
  EXPECT_TRUE(pvTakeImageMessages().empty());

  // Without a handler the sink keeps the last 100.
  for (int i = 0; i < 130; ++i) OnImageLibraryMessage(FIF_PNG, wxString::Format("m%d", i).c_str());
  const std::vector<pvImageMessage> kept = pvTakeImageMessages();
  // Of m0 to m129 the oldest 30 are pushed out, so m30 is the first one left.
  ASSERT_EQ(100u, kept.size());
  EXPECT_EQ("m30", kept.front().text);
  EXPECT_EQ("m129", kept.back().text);
}

TEST(LibraryChatter, TiffDiagnosticsStayOffStderr) {
  pvTempDir dir;
  const wxString tiff = dir.Join("picture.tif");
  ASSERT_TRUE(pvWritePicture(tiff, 64, 48));
  const std::string err = pvCaptureStderr([&] {
    // Decoders started now write to the captured stderr.
    pvDecoderPool::Get().Shutdown();
    pvBitmapPtr dib(LoadFiBitmap(tiff, false, 0, 0, 0));
    EXPECT_TRUE(dib);
    // These decoders were started with the redirected stderr; ending them here keeps them from
    // serving later tests.
    pvDecoderPool::Get().Shutdown();
  });
  EXPECT_EQ("", err);
}

// ---------------------------------------------------------------------------

TEST(SupportedExtensions, EveryReadableFormatOnce) {
  wxArrayString lower, upper;
  GetSupportedExtensions(lower, false);
  GetSupportedExtensions(upper, true);
  ASSERT_EQ(lower.size(), upper.size());
  for (const char* ext : {"jpg", "jpeg", "png", "tif", "gif", "bmp", "nef", "cr2", "webp", "exr"}) {
    // The second argument makes the search case-sensitive, so each list must hold the spelling it
    // was asked for.
    EXPECT_NE(wxNOT_FOUND, lower.Index(ext, true)) << ext;
    EXPECT_NE(wxNOT_FOUND, upper.Index(wxString(ext).Upper(), true)) << ext;
  }
  EXPECT_EQ(wxNOT_FOUND, lower.Index("g3", true)) << "FreeImage cannot read G3";
  wxArrayString sorted = lower;
  sorted.Sort();
  // Sorting puts equal entries side by side, so comparing neighbours finds any duplicate.
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_NE(sorted[i - 1], sorted[i]);
  // Adds to what the array holds, without repeating it.
  wxArrayString more;
  more.Add("png");
  more.Add("txt");
  GetSupportedExtensions(more, false);
  // The array already held png, which must not be added again, and txt, which is not a picture
  // format, so the result is the full list plus one.
  EXPECT_EQ(lower.size() + 1, more.size());
}

TEST(SupportedExtensions, WildcardListsEveryExtensionAsAPattern) {
  const wxString wildcard = GetSupportedWildcard();
  // The text starts with the bar that separates description and patterns in a wxWidgets file
  // dialog filter, so a caller can put a description in front.
  EXPECT_TRUE(wildcard.StartsWith("|*.bmp;*.ico;*.jpg;*.jif;*.jpeg;*.jpe;")) << wildcard;
  EXPECT_FALSE(wildcard.EndsWith(";"));
  EXPECT_FALSE(wildcard.Contains("*.g3"));
  wxArrayString lower;
  GetSupportedExtensions(lower, false);
  for (const wxString& ext : lower) EXPECT_TRUE(wildcard.Contains("*." + ext)) << ext;
}

TEST(SupportedExtensions, IsSupportedFile) {
  // Archives are told by pvIsArchiveName (engine/pvArchiveNaming.h).
  const struct {
    const char* name;
    bool supported;
  } cases[] = {
      {"a.jpg", true},     {"A.JPG", true},      {"/x/y/photo.Nef", true}, {"photo", false},
      {"jpg", true},       {"notes.txt", false}, {"x.jpg.gz", false},      {"/dir.d/plain", false},
      {"a.ZIP", false},    {"b.Tar", false},     {"c.tar.gz", false},      {"zip", false},
      {"/p/q.zip", false}, {"e.", false},
  };
  // None of these names needs a file behind it: the part after the last dot decides, in any case.
  // Thus x.jpg.gz counts as gz, and the dot in /dir.d/plain belongs to the folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.supported, IsSupportedFile(c.name));
  }
}

TEST(ListImageFiles, FindsPicturesRecursivelyAsAbsolutePaths) {
  pvTempDir dir;
  const wxString root = dir.MakeDir("root");
  dir.MakeDir("root/sub/deeper");
  dir.MakeDir("root/.hidden");
  for (const char* name :
       {"root/a.jpg", "root/B.PNG", "root/sub/c.tif", "root/sub/deeper/d.gif", "root/.hidden/e.bmp",
        "root/.f.jpg", "root/readme.txt", "root/noext", "root/sub/g.jpg.gz"}) {
    // One byte of content is no picture, so a file can be listed by its name alone.
    ASSERT_TRUE(pvWriteFile(dir.Join(name), "x"));
  }
  // A link back up must not make the walk go round for ever.
  ASSERT_EQ(0, symlink(root.utf8_str(), dir.Join("root/sub/loop").utf8_str()));

  // The order of the walk is not part of what is tested, so both sides are sorted before they are
  // compared.
  auto sorted = [](wxArrayString files) {
    files.Sort();
    return files;
  };
  wxArrayString files;
  ListImageFiles(root, files);
  const wxArrayString all = sorted(files);
  std::vector<wxString> expected;
  for (const char* name : {"root/.f.jpg", "root/.hidden/e.bmp", "root/B.PNG", "root/a.jpg",
                           "root/sub/c.tif", "root/sub/deeper/d.gif"}) {
    expected.push_back(dir.Join(name));
  }
  std::sort(expected.begin(), expected.end());
  // Equality of the whole lists also rules out repeats, such as root/sub/loop/a.jpg reached
  // through the link.
  EXPECT_EQ(expected, std::vector<wxString>(all.begin(), all.end()));

  // A relative folder still gives absolute paths; an own list limits the kinds.
  const wxString cwd = wxGetCwd();
  // The working directory belongs to the whole process, so it is put back right after the call,
  // ahead of the checks.
  ASSERT_TRUE(wxSetWorkingDirectory(dir.Path()));
  wxArrayString pngOnly;
  wxArrayString exts;
  // The list is in upper case yet has to match d.gif as well as B.PNG.
  exts.Add("PNG");
  exts.Add("GIF");
  ListImageFiles("root", pngOnly, &exts);
  wxSetWorkingDirectory(cwd);
  EXPECT_EQ(std::vector<wxString>({dir.Join("root/B.PNG"), dir.Join("root/sub/deeper/d.gif")}),
            [&] {
              wxArrayString s = sorted(pngOnly);
              return std::vector<wxString>(s.begin(), s.end());
            }());

  wxArrayString none;
  ListImageFiles(dir.Join("missing"), none);
  EXPECT_TRUE(none.empty());
}

TEST(ScaleFilters, CommandsAndFiltersMapBothWays) {
  const int filters[] = {FILTER_BOX,     FILTER_BICUBIC,    FILTER_BILINEAR,
                         FILTER_BSPLINE, FILTER_CATMULLROM, FILTER_LANCZOS3};
  for (int i = 0; i < 6; ++i) {
    // The engine's filter numbers are FreeImage's own constants, so a change in either order would
    // break stored numbers and commands alike.
    EXPECT_EQ(i, filters[i]);
    // The command is the filter number plus 6078: the box filter has 6078, bilinear 6080 and
    // Lanczos 6083.
    EXPECT_EQ(6078 + i, CommandFromScaleFilter(i));
    EXPECT_EQ(i, ScaleFilterFromCommand(6078 + i));
  }
  // Ids outside 6078 to 6083, including the direct neighbours 6077 and 6084, fall back to filter
  // 2, bilinear; unknown filters fall back to its command, 6080.
  for (int id : {0, 6077, 6084, -1}) EXPECT_EQ(2, ScaleFilterFromCommand(id));
  for (int filter : {-1, 6, 100}) EXPECT_EQ(6080, CommandFromScaleFilter(filter));
}

}  // namespace

namespace {

// The JPEG file `jpeg` with an Exif block whose second directory points at
// an embedded thumbnail of the bytes `thumbnail`, as cameras write one.
std::string JpegWithExifThumbnail(const std::string& jpeg, const std::string& thumbnail) {
  // Built separately because the offsets inside count from the start of this block and not from
  // the start of the JPEG file.
  std::string tiff;
  auto put16 = [&tiff](unsigned v) {
    tiff += char(v & 0xff);
    tiff += char((v >> 8) & 0xff);
  };
  auto put32 = [&](unsigned long v) {
    put16(unsigned(v & 0xffff));
    put16(unsigned((v >> 16) & 0xffff));
  };
  // One directory entry of 12 bytes with a count of 1. A 16-bit value can go through put32, since
  // in little-endian order it fills the first two bytes of the field.
  auto entry = [&](unsigned tag, unsigned type, unsigned long value) {
    put16(tag);
    put16(type);
    put32(1);
    put32(value);
  };
  // Declares little-endian order, which put16 and put32 follow. The first directory then starts at
  // byte 8, right after this header.
  tiff += "II";
  put16(42);
  put32(8);
  // IFD0, empty, pointing at IFD1 right after it.
  put16(0);
  // The empty directory takes 2 bytes for its count and 4 for this link, so the next one begins at
  // 8 + 6 = 14.
  put32(14);
  // IFD1: compression "JPEG", where the thumbnail is and how long.
  const unsigned long data = 14 + 2 + 3 * 12 + 4;
  put16(3);
  entry(0x0103, 3, 6);
  // The thumbnail follows the second directory: 14 + 2 for the count + 36 for three entries + 4
  // for the closing link = 56. Another entry would move it by 12.
  entry(0x0201, 4, data);
  entry(0x0202, 4, thumbnail.size());
  put32(0);
  tiff += thumbnail;
  // The explicit length of 6 keeps the two null bytes, at which a plain C string would end.
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment length includes its own two bytes but not the marker, and goes high byte first,
  // unlike the block inside. It has 16 bits, so the payload can be at most 65533 bytes.
  const size_t length = payload.size() + 2;
  std::string segment = "\xff\xe1";
  segment += char((length >> 8) & 0xff);
  segment += char(length & 0xff);
  // The segment goes in right after the two-byte start marker, and the rest of the file follows
  // unchanged.
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

}  // namespace

// Only the picture's own failures are its messages: an embedded thumbnail
// that does not decode is passed over without a word, at every size the
// view and the thumbnails ask for.
TEST(ImageEngine, AThumbnailThatIsNoJpegLeavesThePictureWithoutMessages) {
  pvTempDir dir;
  const wxString plain = dir.Join("plain.jpg");
  ASSERT_TRUE(pvWritePicture(plain, 800, 600));
  const wxString dummy = dir.Join("dummy.jpg");
  // The thumbnail is 24 bytes of text, null included, where the directory promises a JPEG; the
  // picture around it is intact.
  ASSERT_TRUE(pvWriteFile(
      dummy,
      JpegWithExifThumbnail(pvReadFile(plain), std::string("<Dummy thumbnail image>\0", 24))));
  std::vector<wxString> files{dummy};
  const wxString real = pvRealDataDir();
  for (const char* name : {"GPS.jpg", "Nikon.jpg"}) {
    const wxString path = real + "/photos/exiftool-t-images/" + name;
    // The real samples join when they are present; the picture made above is enough for the test
    // to run without them.
    if (!real.empty() && wxFileName::FileExists(path)) files.push_back(path);
  }
  for (const wxString& file : files) {
    // For the 800 x 600 picture these are the full size, half size and a thumbnail, so reduced
    // loads are covered too.
    for (int box : {0, 400, 160}) {
      SCOPED_TRACE(testing::Message() << file << " box " << box);
      pvTakeImageMessages();
      pvBitmapPtr dib(LoadFiBitmap(file, false, box, box, 0));
      EXPECT_TRUE(dib);
      // Any message fails the test and is shown with its text, so the output tells which one
      // slipped through.
      for (const pvImageMessage& m : pvTakeImageMessages()) ADD_FAILURE() << m.text;
    }
  }
}
