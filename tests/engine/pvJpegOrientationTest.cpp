// The Exif orientation read by the program's own parser, which must take any
// bytes: right for real tags, 1 for everything it cannot read.

#include <gtest/gtest.h>

#include <string>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvJpegTransform.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

int Orientation(const std::string& bytes) {
  return pvJpegOrientation(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A JPEG start, one APP1 segment with `tiff` as its Exif body, and an end
// unless the bytes are to stop right after the segment.
std::string WithExifBody(const std::string& tiff, bool withEnd = true) {
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  std::string out("\xFF\xD8\xFF\xE1", 4);
  out += char((body.size() + 2) >> 8);
  out += char((body.size() + 2) & 0xff);
  return out + body + (withEnd ? "\xFF\xD9" : "");
}

// Big-endian TIFF with one IFD0 entry.
std::string MotorolaTiff(unsigned tag, unsigned type, unsigned count, unsigned value) {
  std::string t("MM\0\x2a\0\0\0\x08\0\x01", 10);
  for (unsigned v : {tag, type}) t += {char(v >> 8), char(v & 0xff)};
  for (int shift = 24; shift >= 0; shift -= 8) t += char((count >> shift) & 0xff);
  t += {char(value >> 8), char(value & 0xff), 0, 0};
  return t + std::string(4, '\0');
}

TEST(JpegOrientation, ReadsTheTagInEitherByteOrder) {
  pvTempDir dir;
  ASSERT_TRUE(pvWritePicture(dir.Join("p.jpg"), 64, 48));
  const std::string jpeg = pvReadFile(dir.Join("p.jpg"));
  EXPECT_EQ(1, Orientation(jpeg));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    EXPECT_EQ(orientation, Orientation(pvJpegWithExif(jpeg, orientation)));
    EXPECT_EQ(orientation, Orientation(WithExifBody(MotorolaTiff(0x0112, 3, 1, orientation))));
  }
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"value 0", WithExifBody(MotorolaTiff(0x0112, 3, 1, 0))},
      {"value 9", WithExifBody(MotorolaTiff(0x0112, 3, 1, 9))},
      {"type LONG", WithExifBody(MotorolaTiff(0x0112, 4, 1, 6))},
      {"no values", WithExifBody(MotorolaTiff(0x0112, 3, 0, 6))},
      {"other tag", WithExifBody(MotorolaTiff(0x0110, 3, 1, 6))},
      {"not a JPEG", "GIF89a"},
      // Found by fuzzing: an entry announced in a block too short for one,
      // at the very end of the bytes.
      {"entry cut short", WithExifBody(std::string("II*\0\x08\0\0\0\x01\0", 10), false)},
      {"empty", ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(1, Orientation(c.bytes));
  }
}

TEST(JpegOrientation, DamagedBlocksNeverReadBeyondTheBytes) {
  pvTempDir dir;
  ASSERT_TRUE(pvWritePicture(dir.Join("p.jpg"), 64, 48));
  const pvGpsPosition gps{1, 2, 3, 'N', 4, 5, 6, 'E'};
  const std::string tagged = pvJpegWithExif(pvReadFile(dir.Join("p.jpg")), 6, &gps);
  // Every cut, each copy in a buffer of its own size so that the sanitizer
  // sees a read beyond it; and every byte of the Exif block flipped.
  for (size_t size = 0; size < 400 && size < tagged.size(); ++size) {
    const std::string cut = tagged.substr(0, size);
    const int orientation = Orientation(cut);
    EXPECT_TRUE(orientation == 1 || orientation == 6) << size;
  }
  for (size_t at = 2; at < 200 && at < tagged.size(); ++at) {
    for (char value : {'\0', '\xff', '\x7f'}) {
      std::string damaged = tagged;
      damaged[at] = value;
      const int orientation = Orientation(damaged);
      EXPECT_TRUE(orientation >= 1 && orientation <= 8) << at;
    }
  }
}

}  // namespace
