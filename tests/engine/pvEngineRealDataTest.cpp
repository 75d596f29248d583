// Tests over the shared real-world samples; each skips when they are absent.

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

#include <wx/dir.h>

#include <functional>
#include <set>
#include <string>

#include "engine/pvDecoderPool.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

#define PV_REQUIRE_REALDATA(dir)        \
  const wxString dir = pvRealDataDir(); \
  if (dir.empty()) GTEST_SKIP() << "no shared real-world samples here"

// Mean difference per channel between two bitmaps of the same size, over a
// grid of sample points.
double MeanDifference(FIBITMAP* a, FIBITMAP* b) {
  const int w = int(FreeImage_GetWidth(a));
  const int h = int(FreeImage_GetHeight(a));
  double total = 0;
  int samples = 0;
  for (int gy = 1; gy < 12; ++gy) {
    for (int gx = 1; gx < 12; ++gx) {
      const unsigned long ca = pvPixelColour(a, gx * w / 12, gy * h / 12);
      const unsigned long cb = pvPixelColour(b, gx * w / 12, gy * h / 12);
      for (int shift = 0; shift <= 16; shift += 8) {
        total += std::abs(int((ca >> shift) & 0xff) - int((cb >> shift) & 0xff));
        ++samples;
      }
    }
  }
  return total / samples;
}

TEST(RealData, AllEightOrientationsComeOutUpright) {
  PV_REQUIRE_REALDATA(root);
  const wxString folder = root + "/photos/exif-samples/orientation/";
  for (const char* shape : {"landscape", "portrait"}) {
    const wxSize upright = wxString(shape) == "landscape" ? wxSize(600, 450) : wxSize(450, 600);
    for (int box : {0, 150}) {
      const wxString first = folder + wxString::Format("%s_1.jpg", shape);
      pvBitmapPtr reference(LoadFiBitmap(first, false, box, box, 0));
      ASSERT_TRUE(reference) << first;
      for (int orientation = 1; orientation <= 8; ++orientation) {
        const wxString path = folder + wxString::Format("%s_%d.jpg", shape, orientation);
        SCOPED_TRACE(testing::Message() << path << " box " << box);
        pvBitmapPtr dib(LoadFiBitmap(path, false, box, box, 0));
        ASSERT_TRUE(dib);
        ASSERT_EQ(FreeImage_GetWidth(reference.get()), FreeImage_GetWidth(dib.get()));
        ASSERT_EQ(FreeImage_GetHeight(reference.get()), FreeImage_GetHeight(dib.get()));
        EXPECT_LT(MeanDifference(reference.get(), dib.get()), 20.0);
        if (box != 0) {
          EXPECT_EQ(upright, GetOriginalJpegSize(dib.get()));
        }
      }
    }
  }
}

TEST(RealData, GpsOfARealPhotograph) {
  PV_REQUIRE_REALDATA(root);
  pvBitmapPtr dib(LoadFiBitmap(root + "/photos/tahoe-gps.jpg", false, 320, 320, 64));
  ASSERT_TRUE(dib);
  EXPECT_NEAR(39.3067777777778, GetGpsLatitude(dib.get()), 1e-6);
  EXPECT_NEAR(-120.335069444444, GetGpsLongitude(dib.get()), 1e-6);
  EXPECT_EQ(wxSize(2048, 1536), GetOriginalJpegSize(dib.get()));
}

TEST(RealData, CameraRawGivesThePreviewOrAHalfSizePicture) {
  PV_REQUIRE_REALDATA(root);
  const struct {
    const char* file;
    int box;
    wxSize expect;  // (0, 0): nothing to show
  } cases[] = {
      {"raw/exiftool-t-images/FujiFilm.raf", 160, wxSize(160, 120)},  // embedded preview
      {"raw/exiftool-t-images/Nikon.nef", 160, wxSize(1519, 1007)},   // no preview: half size
      {"raw/exiftool-t-images/DNG.dng", 160, wxSize(1737, 1157)},
      {"raw/exiftool-t-images/Nikon.nef", 0, wxSize(3039, 2014)},  // full development
      {"raw/exiftool-t-images/CanonRaw.crw", 160, wxSize(0, 0)},   // pruned sample
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " box " << c.box);
    pvTakeImageMessages();
    pvBitmapPtr dib(LoadFiBitmap(root + "/" + c.file, false, c.box, c.box, 0));
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    if (c.expect == wxSize(0, 0)) {
      EXPECT_FALSE(dib);
      EXPECT_FALSE(messages.empty());
      continue;
    }
    ASSERT_TRUE(dib);
    EXPECT_EQ(c.expect, wxSize(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get())));
    EXPECT_EQ(24u, FreeImage_GetBPP(dib.get()));
    // The failed preview attempt before the half-size one stays silent.
    for (const pvImageMessage& m : messages) ADD_FAILURE() << m.text;
  }
}

TEST(RealData, LibTiffAndLibRawChatterStaysOffStderr) {
  PV_REQUIRE_REALDATA(root);
  const char* files[] = {
      "conformance/oiio-images/libtiffpic/caspian.tif",     // libtiff warnings
      "conformance/oiio-images/libtiffpic/text.tif",        // libtiff decode error
      "raw/exiv2-test-data/exiv2-canon-powershot-s40.crw",  // LibRaw data error
      "raw/exiftool-t-images/PhaseOne.iiq",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string err = pvCaptureStderr([&] {
      // Decoders started now write to the captured stderr.
      pvDecoderPool::Get().Shutdown();
      for (int box : {0, 160}) pvBitmapPtr(LoadFiBitmap(root + "/" + file, false, box, box, 0));
      pvDecoderPool::Get().Shutdown();
    });
    EXPECT_EQ("", err);
  }
  pvTakeImageMessages();
}

// The bitmaps and messages a decoder process hands back are those a decode
// in the program gives, for every real sample: pixels, metadata models and
// tags, profile, original-size marker.
TEST(RealData, IsolatedDecodesEqualDecodesInTheProgram) {
  PV_REQUIRE_REALDATA(root);
  // These crash the image library in the program (which is why decoding is
  // isolated); the robustness test puts them through the isolated path.
  const std::set<std::string> crashInProcess = {
      "photos/exiftool-t-images/ExifTool.tif",
      "conformance/pillow/tiff_16bit_RGBa.tiff",
      "photos/exifr-fixtures/tif-with-iptc-icc-xmp.tif",
      "conformance/pillow/hopper_bad_exif.jpg",
  };
  // The TIFF reader leaves the last entry of this file's transparency table
  // as it finds the memory, so it differs from one process to the next.
  const std::string kStrayTransparency = "photos/exiftool-t-images/GeoTiff.tif";
  wxArrayString files;
  wxDir::GetAllFiles(root, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
  files.Sort();
  int compared = 0;
  for (const wxString& path : files) {
    const std::string relative = path.Mid(root.size() + 1).utf8_string();
    if (crashInProcess.count(relative) || !IsSupportedFile(path)) continue;
    // Camera raw developments take seconds each; their previews suffice.
    const bool raw = relative.rfind("raw/", 0) == 0;
    for (const wxSize box : {wxSize(0, 0), wxSize(1000, 800)}) {
      if (raw && box.x == 0) continue;
      SCOPED_TRACE(testing::Message() << relative << " box " << box.x);
      const int fast = box.x == 0 ? 0 : 64;
      pvTakeImageMessages();
      pvBitmapPtr here(pvLoadFiBitmapInProcess(path, false, box.x, box.y, fast));
      const std::vector<pvImageMessage> hereMessages = pvTakeImageMessages();
      pvBitmapPtr there(LoadFiBitmap(path, false, box.x, box.y, fast));
      const std::vector<pvImageMessage> thereMessages = pvTakeImageMessages();
      if (here && there && relative == kStrayTransparency) {
        FreeImage_GetTransparencyTable(there.get())[255] =
            FreeImage_GetTransparencyTable(here.get())[255];
      }
      EXPECT_TRUE(pvSameBitmap(here.get(), there.get()));
      EXPECT_EQ(hereMessages.size(), thereMessages.size());
      for (size_t i = 0; i < std::min(hereMessages.size(), thereMessages.size()); ++i) {
        EXPECT_EQ(hereMessages[i].text, thereMessages[i].text);
      }
      if (here) ++compared;
    }
  }
  std::cout << compared << " decodes compared\n";
  EXPECT_GT(compared, 100);
}

}  // namespace
