// Windows bitmaps of every info-header version, written byte by byte here
// and by ImageMagick where it is installed, shown through the engine; and
// the load messages that name the picture they are about.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/pvBmpDecoder.h"
#include "engine/pvImageEngine.h"
#include "tests/engine/pvEngineTestSupport.h"
#include "tests/support/pvFixtures.h"
#include "tests/support/pvTempDir.h"

namespace {

// Builds 16 x 12 bitmaps from a BmpSpec and checks the size, depth, colours and messages that the
// engine gives back for them. MakeBmp assembles headers, palette and pixel data, and takes the
// pixels from Row or RleRows, which draw the same four quadrants through QuadrantColour and
// QuadrantIndex. Most tests then save the bytes in a temporary directory and load them by path,
// while the truncation test hands them to the decoder in memory. The engine's list of messages is
// shared between loads, so it has to be emptied before a test can count what its own load
// reported.
constexpr int kWidth = 16;
constexpr int kHeight = 12;

struct Rgba {
  uint8_t r, g, b, a;
};

// The fixtures' quadrants: top left red, top right green, bottom left blue,
// bottom right white; the top-left quadrant half transparent.
Rgba QuadrantColour(int x, int y) {
  const bool right = x >= kWidth / 2;
  const bool bottom = y >= kHeight / 2;
  if (!bottom) return right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 128};
  return right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
}
// Numbers the quadrants 0 to 3 in the order of kPalette, so an index and QuadrantColour name the
// same colour: (8, 6) gives 2 + 1 = 3, white.
int QuadrantIndex(int x, int y) { return (y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0); }
const Rgba kPalette[4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};

// Writes the low byte first whatever the byte order of the machine, as the bitmap format requires.
// Put32 builds on it, low half first.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xff);
  s += char((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// The header version follows from infoSize alone, the byte count of the info header. The masks
// matter to the pixels only with compression 3; otherwise the cases leave them zero.
struct BmpSpec {
  const char* name;
  uint32_t infoSize;
  int bpp;
  uint32_t compression;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields, 4 JPEG
  bool topDown;
  uint32_t masks[4];  // red, green, blue, alpha
};

// Scales each 8-bit channel to the width of its mask, rounding to nearest, and shifts it into
// place. Red 255 under mask 0xf800 has shift 11 and max 31, so (255 * 31 + 127) / 255 = 31 and the
// pixel is 0xf800.
uint32_t Pack(const Rgba& c, const uint32_t masks[4]) {
  uint32_t pixel = 0;
  const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) {
    const uint32_t mask = masks[i];
    // An absent channel has mask 0, in which the search for the lowest set bit below would never
    // find one.
    if (!mask) continue;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t max = mask >> shift;
    pixel |= ((uint32_t(channels[i]) * max + 127) / 255) << shift;
  }
  return pixel;
}

// One stored row (row 0 is the bottom one unless top-down), padded to 4 bytes.
std::string Row(const BmpSpec& spec, int y) {
  std::string row;
  if (spec.bpp <= 8) {
    int bits = 0;
    unsigned byte = 0;
    for (int x = 0; x < kWidth; ++x) {
      // Pixels fill a byte from its high bits down. At 1 bit only the lowest bit of the index
      // survives, so quadrants 2 and 3 are stored as 0 and 1.
      byte = (byte << spec.bpp) | unsigned(QuadrantIndex(x, y) & ((1 << spec.bpp) - 1));
      bits += spec.bpp;
      if (bits == 8) {
        row += char(byte);
        bits = 0;
        byte = 0;
      }
    }
    if (bits) row += char(byte << (8 - bits));
  } else {
    // Uncompressed 16- and 32-bit pixels have fixed layouts.
    const uint32_t rgb555[4] = {0x7c00, 0x03e0, 0x001f, 0};
    const uint32_t rgb888[4] = {0xff0000, 0xff00, 0xff, 0};
    // Without bit fields the alpha mask is 0, so a 32-bit pixel keeps a zero top byte. The case
    // with unused alpha depends on that to be shown at 24 bits.
    const uint32_t* masks = spec.compression == 3 ? spec.masks : spec.bpp == 16 ? rgb555 : rgb888;
    for (int x = 0; x < kWidth; ++x) {
      const Rgba c = QuadrantColour(x, y);
      if (spec.bpp == 24) {
        row += char(c.b);
        row += char(c.g);
        row += char(c.r);
      } else if (spec.bpp == 16) {
        Put16(row, Pack(c, masks));
      } else {
        Put32(row, Pack(c, masks));
      }
    }
  }
  while (row.size() % 4) row += '\0';
  return row;
}

// Run-length rows: an absolute run of the first three pixels, then runs.
std::string RleRows(const BmpSpec& spec) {
  const bool four = spec.compression == 2;
  std::string out;
  for (int stored = 0; stored < kHeight; ++stored) {
    const int y = kHeight - 1 - stored;
    out += '\0';
    // Three is the shortest absolute run, because after a zero byte the values 0, 1 and 2 are
    // escape codes.
    out += char(3);
    if (four) {
      out += char((QuadrantIndex(0, y) << 4) | QuadrantIndex(1, y));
      out += char(QuadrantIndex(2, y) << 4);
    } else {
      for (int x = 0; x < 3; ++x) out += char(QuadrantIndex(x, y));
      out += '\0';  // pad to 16 bits
    }
    for (int x = 3; x < kWidth;) {
      int run = 1;
      while (x + run < kWidth && QuadrantIndex(x + run, y) == QuadrantIndex(x, y)) ++run;
      out += char(run);
      const int index = QuadrantIndex(x, y);
      out += char(four ? (index << 4) | index : index);
      x += run;
    }
    out += '\0';
    out += '\0';
  }
  // Zero and one mark the end of the bitmap, after the last row's own end of line.
  out += '\0';
  out += char(1);
  return out;
}

std::string MakeBmp(const BmpSpec& spec) {
  std::string info;
  Put32(info, spec.infoSize);
  Put32(info, kWidth);
  // A negative height marks rows stored from the top down; -12 is written as 0xfffffff4.
  Put32(info, uint32_t(spec.topDown ? -kHeight : kHeight));
  Put16(info, 1);
  Put16(info, uint32_t(spec.bpp));
  Put32(info, spec.compression);
  Put32(info, 0);     // image size
  Put32(info, 2835);  // 72 dpi
  Put32(info, 2835);
  Put32(info, spec.bpp <= 8 ? 4 : 0);  // colours used
  Put32(info, 0);
  // The fields so far take 40 bytes, so the header size decides how many masks go inside: none at
  // 40, three at 52, four from 56 on. The colour space then lands at offset 56, right behind the
  // alpha mask, and the resize fills the remaining fields with zeros.
  for (int i = 0; info.size() < spec.infoSize && i < 4; ++i) Put32(info, spec.masks[i]);
  if (spec.infoSize >= 108) Put32(info, 0x73524742);  // "sRGB"
  info.resize(spec.infoSize, '\0');
  std::string extra;
  if (spec.infoSize == 40 && spec.compression == 3)
    for (int i = 0; i < 3; ++i) Put32(extra, spec.masks[i]);
  std::string palette;
  if (spec.bpp <= 8) {
    for (const Rgba& c : kPalette) {
      palette += char(c.b);
      palette += char(c.g);
      palette += char(c.r);
      palette += '\0';
    }
  }
  std::string pixels;
  if (spec.compression == 1 || spec.compression == 2) {
    pixels = RleRows(spec);
  } else if (spec.compression == 4) {
    pixels = "\xff\xd8\xff\xd9";
  } else {
    // Rows go out in file order, so a bottom-up file starts with y = 11 and a top-down one with y
    // = 0. Both must show the same picture.
    for (int stored = 0; stored < kHeight; ++stored)
      pixels += Row(spec, spec.topDown ? stored : kHeight - 1 - stored);
  }
  // Counts from the start of the file, including its own 14-byte header: 14 + 124 = 138 for a
  // 24-bit version-5 file, and 154 with the 16-byte palette.
  const uint32_t offset = uint32_t(14 + info.size() + extra.size() + palette.size());
  std::string file = "BM";
  Put32(file, uint32_t(offset + pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  return file + info + extra + palette + pixels;
}

struct Expectation {
  BmpSpec spec;
  unsigned bpp;  // of the bitmap shown
};

// The last number is the depth after loading, which can differ from the stored one: 16-bit pixels
// widen to 24, 32-bit pixels stay at 32 only with an alpha mask, and RLE4 comes back with 8.
const Expectation kCases[] = {
    {{"v5-24", 124, 24, 0, false, {}}, 24},
    {{"v5-24-topdown", 124, 24, 0, true, {}}, 24},
    {{"v4-24", 108, 24, 0, false, {}}, 24},
    {{"v3-24", 56, 24, 0, false, {}}, 24},
    {{"v2-24", 52, 24, 0, false, {}}, 24},
    {{"v5-32-alpha", 124, 32, 3, false, {0xff0000, 0xff00, 0xff, 0xff000000}}, 32},
    {{"v5-32-unused-alpha", 124, 32, 0, false, {}}, 24},
    {{"v5-16-565", 124, 16, 3, false, {0xf800, 0x07e0, 0x001f, 0}}, 24},
    {{"v5-16-555", 124, 16, 0, false, {}}, 24},
    {{"v5-8", 124, 8, 0, false, {}}, 8},
    {{"v5-4", 124, 4, 0, true, {}}, 4},
    {{"v5-1", 124, 1, 0, false, {}}, 1},
    {{"v5-rle8", 124, 8, 1, false, {}}, 8},
    {{"v4-rle4", 108, 4, 2, false, {}}, 8},
    // The library's own reader stays in charge of the plain header.
    {{"v1-24", 40, 24, 0, false, {}}, 24},
};

class BmpPictures : public testing::Test {
 protected:
  // Drops messages left by earlier tests, which would otherwise upset the exact counts below.
  void SetUp() override { pvTakeImageMessages(); }
  pvTempDir dir;
};

// The 1-bit case has two colours: red above, green below... in its palette
// only indices 0 and 1 exist, so the quadrants read red, green, red, green.
const char* ExpectedQuadrants(const BmpSpec& spec) {
  return spec.bpp == 1 ? "red green red green" : pvWrittenQuadrants();
}

TEST_F(BmpPictures, EveryHeaderVersionAndPixelLayoutShows) {
  for (const Expectation& c : kCases) {
    SCOPED_TRACE(c.spec.name);
    const wxString path = dir.Join(wxString(c.spec.name) + ".bmp");
    ASSERT_TRUE(pvWriteFile(path, MakeBmp(c.spec)));
    // The first box asks for full size; the second is larger than the picture and must not enlarge
    // it.
    for (const wxSize box : {wxSize(0, 0), wxSize(800, 600)}) {
      pvBitmapPtr dib(LoadFiBitmap(path, false, box.x, box.y, 0));
      ASSERT_TRUE(dib);
      EXPECT_EQ(unsigned(kWidth), FreeImage_GetWidth(dib.get()));
      EXPECT_EQ(unsigned(kHeight), FreeImage_GetHeight(dib.get()));
      EXPECT_EQ(c.bpp, FreeImage_GetBPP(dib.get()));
      EXPECT_EQ(ExpectedQuadrants(c.spec), pvQuadrantNames(dib.get()));
      EXPECT_EQ(2835u, FreeImage_GetDotsPerMeterX(dib.get()));
      if (c.bpp == 32) {
        const BYTE* top = FreeImage_GetScanLine(dib.get(), 0);
        EXPECT_NEAR(128, top[FI_RGBA_ALPHA], 1);
        EXPECT_EQ(255, FreeImage_GetScanLine(dib.get(), kHeight - 1)[FI_RGBA_ALPHA]);
      }
    }
    for (const pvImageMessage& m : pvTakeImageMessages()) ADD_FAILURE() << m.text;
    // Thumbnails take the same road.
    EXPECT_TRUE(LoadThumbnailImage(path, false, 8, 8).IsOk());
  }
}

TEST_F(BmpPictures, DamageIsReportedWithTheFileName) {
  const BmpSpec v5{"v5", 124, 24, 0, false, {}};
  const std::string good = MakeBmp(v5);
  std::string badSize = good;
  // The width follows the 14-byte file header and the 4-byte header size, hence bytes 18 to 21.
  badSize[18] = badSize[19] = badSize[20] = badSize[21] = '\0';  // width 0
  // Damage to the headers gives no bitmap, but missing pixel data still shows what was there.
  // Cutting 200 bytes leaves 376 of 576 pixel bytes, seven whole rows of 48 and part of an eighth;
  // the RLE file keeps 46 bytes behind its 154 bytes of headers and palette.
  struct Case {
    const char* name;
    std::string bytes;
    bool shows;
    const char* text;
  } cases[] = {
      {"no-width.bmp", badSize, false, "Invalid BMP header"},
      {"jpeg-inside.bmp", MakeBmp({"j", 124, 24, 4, false, {}}), false,
       "Unsupported BMP compression"},
      {"cut.bmp", good.substr(0, good.size() - 200), true, "Premature end of BMP file"},
      {"cut-rle.bmp", MakeBmp({"r", 124, 8, 1, false, {}}).substr(0, 200), true,
       "Premature end of BMP file"},
      // The library's own message for a plain header names the file too.
      {"cut-v1.bmp", MakeBmp({"v1", 40, 24, 0, false, {}}).substr(0, 30), false,
       "Invalid file format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join(c.name);
    ASSERT_TRUE(pvWriteFile(path, c.bytes));
    pvBitmapPtr dib(LoadFiBitmap(path, false, 0, 0, 0));
    EXPECT_EQ(c.shows, bool(dib));
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    // One message is due whether or not a bitmap came back, and the lines below index it, so a
    // wrong count has to stop the test.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(path + ": " + c.text, messages[0].text);
    EXPECT_FALSE(messages[0].statusOnly);
  }
}

TEST_F(BmpPictures, TheMemoryLimitReadsTheLaterHeaders) {
  const wxString path = dir.Join("v5.bmp");
  ASSERT_TRUE(pvWriteFile(path, MakeBmp({"v5", 124, 24, 0, false, {}})));
  unsigned width = 0, height = 0, bpp = 0;
  const std::string bytes = pvReadFile(path);
  ASSERT_TRUE(pvReadBmpHeaderSize(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), width, height, bpp));
  EXPECT_EQ(wxSize(kWidth, kHeight), wxSize(int(width), int(height)));
  // The pixels need 16 * 12 * 3 = 576 bytes, well above this limit.
  pvSetDecodeMemoryLimit(100);
  // The limit is set in this process, so the load has to run here too; LoadFiBitmap may hand the
  // work to a decoder process.
  pvBitmapPtr refused(pvLoadFiBitmapInProcess(path, false, 0, 0, 0));
  // Reset before the assertions, since a failing ASSERT leaves the test at once and the limit
  // would carry over to later tests.
  pvSetDecodeMemoryLimit(0);
  EXPECT_FALSE(refused);
  const std::vector<pvImageMessage> messages = pvTakeImageMessages();
  ASSERT_EQ(1u, messages.size());
  EXPECT_TRUE(messages[0].text.StartsWith(path + " cannot be shown: its 16 x 12 pixels"))
      << messages[0].text;
}

// Garbage after the signature must never read outside the file.
TEST_F(BmpPictures, EveryTruncationOfEveryLayoutIsSafe) {
  for (const Expectation& c : kCases) {
    const std::string bytes = MakeBmp(c.spec);
    // Runs from the empty buffer, whose data pointer may be null, up to and including the whole
    // file.
    for (size_t length = 0; length <= bytes.size(); ++length) {
      // A copy of exactly `length` bytes, so that a sanitizer sees any overread.
      std::vector<unsigned char> copy(bytes.begin(), bytes.begin() + length);
      std::vector<wxString> messages;
      pvBitmapPtr dib(pvDecodeBmp(copy.data(), copy.size(), messages));
      // A cut file may still give a partial bitmap, so only a null result is held to a rule: it
      // must come with a message.
      if (!dib) {
        EXPECT_FALSE(messages.empty()) << c.spec.name << " " << length;
      }
    }
  }
}

// What ImageMagick writes by default (the version-5 header), its version-3
// output and 32 bits with alpha, against the PNG they were made from.
TEST_F(BmpPictures, ImageMagickBitmapsShowLikeTheirSource) {
  const wxString convert = wxFileName::FileExists("/usr/bin/convert") ? "/usr/bin/convert" : "";
  if (convert.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  const wxString png = dir.Join("source.png");
  ASSERT_TRUE(pvWritePicture(png, 64, 48));
  struct Case {
    const char* name;
    const char* options;
    unsigned bpp;
  } cases[] = {
      {"BMP:im-v5.bmp", "", 24},
      {"BMP3:im-v3.bmp", "", 24},
      {"BMP:im-alpha.bmp", "-alpha set -channel A -evaluate set 50% +channel", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The part before the colon is ImageMagick's format prefix and the rest is the file name:
    // "BMP3:im-v3.bmp" is written as BMP3 to im-v3.bmp in the test directory.
    const wxString target = wxString(c.name).AfterFirst(':');
    // The paths are quoted for the shell, but the options are not, because they must split into
    // separate arguments.
    const wxString command = wxString::Format("%s '%s' %s '%s:%s'", convert, png, c.options,
                                              wxString(c.name).BeforeFirst(':'), dir.Join(target));
    ASSERT_EQ(0, std::system(command.utf8_str())) << command;
    pvBitmapPtr dib(LoadFiBitmap(dir.Join(target), false, 0, 0, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(c.bpp, FreeImage_GetBPP(dib.get()));
    EXPECT_EQ(pvWrittenQuadrants(), pvQuadrantNames(dib.get()));
    if (c.bpp == 32) {
      // The alpha was set to 50% over the whole picture, so any pixel would do; half of 255 is
      // 127.5, and the tolerance of 2 leaves room for rounding.
      EXPECT_NEAR(128, FreeImage_GetScanLine(dib.get(), 0)[FI_RGBA_ALPHA], 2);
    }
    for (const pvImageMessage& m : pvTakeImageMessages()) ADD_FAILURE() << m.text;
  }
}

}  // namespace
