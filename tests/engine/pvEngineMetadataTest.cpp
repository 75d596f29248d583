/*
 * Checks what the engine reads from and writes to bitmap metadata: the original JPEG size marker,
 * GPS positions and the names of the metadata models. The marker and malformed GPS cases put tags
 * straight on a freshly allocated bitmap, while the well-formed GPS cases go through a JPEG file
 * with a built Exif block and the real loader. Missing or unusable data must come back as fixed
 * values, (0, 0) for a size and 100 or 200 for a coordinate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// The reader swaps width and height when the bitmap and the recorded size lie in different
// directions. A 75x100 bitmap marked 4000x3000 therefore reads as 3000x4000, while a square bitmap
// or a square marker leaves the numbers as recorded.
TEST(OriginalJpegSize, MarkerIsWrittenAsAsciiCommentsAndReadUpright) {
  const struct {
    int bitmapWidth, bitmapHeight;
    int width, height;
    wxSize expect;
  } cases[] = {
      {100, 75, 4000, 3000, wxSize(4000, 3000)},
      {75, 100, 4000, 3000, wxSize(3000, 4000)},  // turned upright after recording
      {100, 75, 3000, 4000, wxSize(4000, 3000)},
      {75, 100, 3000, 4000, wxSize(3000, 4000)},
      {100, 100, 4000, 3000, wxSize(4000, 3000)},  // a square bitmap never swaps
      {100, 75, 1234, 1234, wxSize(1234, 1234)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitmapWidth << "x" << c.bitmapHeight << " marked "
                                    << c.width << "x" << c.height);
    pvBitmapPtr dib(FreeImage_Allocate(c.bitmapWidth, c.bitmapHeight, 24));
    EXPECT_EQ(wxSize(0, 0), GetOriginalJpegSize(dib.get()));
    ASSERT_TRUE(SetOriginalJpegSize(dib.get(), c.width, c.height));
    EXPECT_EQ(c.expect, GetOriginalJpegSize(dib.get()));
    FITAG* tag = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(FIMD_COMMENTS, dib.get(), "OriginalJPEGWidth", &tag));
    // The tag holds the width as passed in, since swapping happens on reading. Count and length
    // include the terminating NUL, so "4000" gives 5.
    const std::string text = std::to_string(c.width);
    EXPECT_EQ(FIDT_ASCII, FreeImage_GetTagType(tag));
    EXPECT_EQ(text.size() + 1, FreeImage_GetTagCount(tag));
    EXPECT_EQ(text.size() + 1, FreeImage_GetTagLength(tag));
    EXPECT_STREQ(text.c_str(), static_cast<const char*>(FreeImage_GetTagValue(tag)));
    EXPECT_EQ(2u, FreeImage_GetMetadataCount(FIMD_COMMENTS, dib.get()));
  }
  EXPECT_EQ(wxSize(0, 0), GetOriginalJpegSize(nullptr));
  EXPECT_FALSE(SetOriginalJpegSize(nullptr, 1, 1));
}

// Both tags must be present and numeric before a size is reported. The same bitmap goes from width
// only, to a height that is no number, to a complete pair.
TEST(OriginalJpegSize, HalfAMarkerOrNonsenseIsNoMarker) {
  pvBitmapPtr dib(FreeImage_Allocate(10, 10, 24));
  FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, dib.get(), "OriginalJPEGWidth", "400");
  EXPECT_EQ(wxSize(0, 0), GetOriginalJpegSize(dib.get()));
  FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, dib.get(), "OriginalJPEGHeight", "lots");
  EXPECT_EQ(wxSize(0, 0), GetOriginalJpegSize(dib.get()));
  FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, dib.get(), "OriginalJPEGHeight", "300");
  EXPECT_EQ(wxSize(400, 300), GetOriginalJpegSize(dib.get()));
}

// Seconds are given in hundredths, so 48, 51, 2950 means 48 + 51/60 + 29.50/3600 = 48.858194. S
// and W make the result negative.
TEST(Gps, DegreesFromRationalsAndTheReferenceSign) {
  pvTempDir dir;
  const wxString plain = dir.Join("plain.jpg");
  ASSERT_TRUE(pvWritePicture(plain, 64, 48));
  const std::string bytes = pvReadFile(plain);
  const struct {
    pvGpsPosition gps;
    double latitude, longitude;
  } cases[] = {
      {{48, 51, 2950, 'N', 2, 17, 4000, 'E'}, 48.858194, 2.294444},
      {{33, 51, 3600, 'S', 151, 12, 3000, 'E'}, -33.86, 151.208333},
      {{40, 41, 2100, 'N', 74, 2, 4000, 'W'}, 40.689167, -74.044444},
      {{0, 0, 0, 'S', 0, 0, 0, 'W'}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latitude);
    const wxString path = dir.Join("gps.jpg");
    ASSERT_TRUE(pvWriteFile(path, pvJpegWithExif(bytes, 1, &c.gps)));
    // Reduced renditions keep the metadata the full picture carries.
    for (int box : {0, 32}) {
      pvBitmapPtr dib(LoadFiBitmap(path, false, box, box, 0));
      ASSERT_TRUE(dib);
      EXPECT_NEAR(c.latitude, GetGpsLatitude(dib.get()), 1e-5);
      EXPECT_NEAR(c.longitude, GetGpsLongitude(dib.get()), 1e-5);
    }
  }
  pvBitmapPtr none(LoadFiBitmap(plain, false, 0, 0, 0));
  // 100 and 200 lie outside the ranges of latitude (90) and longitude (180), so they can't be
  // confused with a real position such as 0, 0 in the last case above.
  EXPECT_EQ(100.0, GetGpsLatitude(none.get()));
  EXPECT_EQ(200.0, GetGpsLongitude(none.get()));
  EXPECT_EQ(100.0, GetGpsLatitude(nullptr));
  EXPECT_EQ(200.0, GetGpsLongitude(nullptr));
}

TEST(Gps, MalformedValuesGiveTheSentinels) {
  pvBitmapPtr dib(FreeImage_Allocate(4, 4, 24));
  // Type, count and length are set before the value because FreeImage uses them to check and copy
  // it. The bitmap stores its own copy of the tag, so this one is deleted here.
  auto setTag = [&](const char* key, FREE_IMAGE_MDTYPE type, DWORD count, DWORD length,
                    const void* value) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, count);
    FreeImage_SetTagLength(tag, length);
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FIMD_EXIF_GPS, dib.get(), key, tag);
    FreeImage_DeleteTag(tag);
  };
  const DWORD two[4] = {10, 1, 30, 1};
  setTag("GPSLatitude", FIDT_RATIONAL, 2, 16, two);
  setTag("GPSLatitudeRef", FIDT_ASCII, 2, 2, "N");
  EXPECT_EQ(100.0, GetGpsLatitude(dib.get())) << "two rationals instead of three";
  // Degrees 10/0 and seconds 36/0 are dropped, leaving only the minutes: 30/60 = 0.5.
  const DWORD zeroDenominators[6] = {10, 0, 30, 1, 36, 0};
  setTag("GPSLatitude", FIDT_RATIONAL, 3, 24, zeroDenominators);
  EXPECT_DOUBLE_EQ(0.5, GetGpsLatitude(dib.get())) << "terms over 0 are left out";
  setTag("GPSLongitude", FIDT_RATIONAL, 3, 24, zeroDenominators);
  EXPECT_EQ(200.0, GetGpsLongitude(dib.get())) << "no reference";
  setTag("GPSLongitudeRef", FIDT_ASCII, 2, 2, "X");
  EXPECT_DOUBLE_EQ(-0.5, GetGpsLongitude(dib.get())) << "anything but E is west";
}

// The array position is the model number, so the order of the names matters. FIMD_ANIMATION is
// pinned to 9 as the last named model, and the numbers on either side of the range give an empty
// name.
TEST(MetadataModelNames, OneNamePerModel) {
  const char* names[] = {"Comments",         "Main", "Exif", "GPS",     "Maker Note",
                         "Interoperability", "IPTC", "XMP",  "GeoTIFF", "Animation"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(wxString(names[i]), GetMetadataModelName(i));
  EXPECT_EQ(FIMD_ANIMATION, 9);
  EXPECT_EQ("", GetMetadataModelName(-1));
  EXPECT_EQ("", GetMetadataModelName(10));
}

}  // namespace
