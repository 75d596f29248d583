#include "engine/pvEngineTestSupport.h"

#include <unistd.h>

#include <cstdio>

#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>

#include <cstdlib>
#include <vector>

#include "engine/pvImageEngine.h"

namespace {

class EngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(InitImageLibrary()); }
  void TearDown() override { ShutdownImageLibrary(); }
};

const testing::Environment* const engineEnvironment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

void Put16(std::string& out, unsigned value) {
  out += char(value & 0xff);
  out += char((value >> 8) & 0xff);
}

void Put32(std::string& out, unsigned long value) {
  Put16(out, unsigned(value & 0xffff));
  Put16(out, unsigned((value >> 16) & 0xffff));
}

struct IfdEntry {
  unsigned tag, type;
  unsigned long count;
  std::string value;  // inline when at most 4 bytes, else stored after the IFD
};

// Lays out one IFD at `offset` (from the TIFF header) followed by its data.
std::string Ifd(const std::vector<IfdEntry>& entries, unsigned long offset) {
  std::string table, data;
  Put16(table, unsigned(entries.size()));
  const unsigned long dataStart = offset + 2 + 12 * entries.size() + 4;
  for (const IfdEntry& e : entries) {
    Put16(table, e.tag);
    Put16(table, e.type);
    Put32(table, e.count);
    if (e.value.size() <= 4) {
      std::string inlineValue = e.value;
      inlineValue.resize(4, '\0');
      table += inlineValue;
    } else {
      Put32(table, dataStart + data.size());
      data += e.value;
    }
  }
  Put32(table, 0);
  return table + data;
}

std::string Rationals(unsigned a, unsigned b, unsigned c) {
  std::string out;
  Put32(out, a);
  Put32(out, 1);
  Put32(out, b);
  Put32(out, 1);
  Put32(out, c);
  Put32(out, 100);
  return out;
}

}  // namespace

unsigned long pvPixelColour(FIBITMAP* dib, int x, int y) {
  const unsigned bpp = FreeImage_GetBPP(dib);
  const bool direct = FreeImage_GetImageType(dib) == FIT_BITMAP && (bpp == 24 || bpp == 32);
  FIBITMAP* rgb = direct ? dib : FreeImage_ConvertTo24Bits(dib);
  if (!rgb) return 0xdeadbeef;
  const BYTE* p = FreeImage_GetScanLine(rgb, y) + (FreeImage_GetBPP(rgb) / 8) * x;
  const unsigned long colour =
      (unsigned long)p[FI_RGBA_RED] << 16 | (unsigned long)p[FI_RGBA_GREEN] << 8 | p[FI_RGBA_BLUE];
  if (rgb != dib) FreeImage_Unload(rgb);
  return colour;
}

bool pvColourNear(unsigned long a, unsigned long b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = int((a >> shift) & 0xff);
    const int cb = int((b >> shift) & 0xff);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

std::string pvQuadrantNames(FIBITMAP* dib) {
  if (!dib) return "(null)";
  const int w = int(FreeImage_GetWidth(dib));
  const int h = int(FreeImage_GetHeight(dib));
  const int xs[] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4};
  const int ys[] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
  const struct {
    unsigned long colour;
    const char* name;
  } names[] = {{0xff0000, "red"},
               {0x00ff00, "green"},
               {0x0000ff, "blue"},
               {0xffffff, "white"},
               {0x000000, "black"}};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const unsigned long c = pvPixelColour(dib, xs[i], ys[i]);
    const char* found = "?";
    for (const auto& n : names) {
      if (pvColourNear(c, n.colour, 64)) found = n.name;
    }
    if (!out.empty()) out += ' ';
    out += found;
  }
  return out;
}

std::string pvJpegWithExif(const std::string& jpeg, int orientation, const pvGpsPosition* gps) {
  std::vector<IfdEntry> main;
  if (orientation >= 1 && orientation <= 8) {
    std::string v;
    Put16(v, unsigned(orientation));
    main.push_back({0x0112, 3, 1, v});
  }
  const unsigned long mainOffset = 8;
  std::string gpsIfd;
  if (gps) {
    main.push_back({0x8825, 4, 1, std::string(4, '\0')});
    const unsigned long gpsOffset = mainOffset + Ifd(main, mainOffset).size();
    std::string v;
    Put32(v, gpsOffset);
    main.back().value = v;
    gpsIfd =
        Ifd({{0x0001, 2, 2, std::string(1, gps->latitudeRef) + '\0'},
             {0x0002, 5, 3, Rationals(gps->degrees, gps->minutes, gps->secondsTimes100)},
             {0x0003, 2, 2, std::string(1, gps->longitudeRef) + '\0'},
             {0x0004, 5, 3, Rationals(gps->lonDegrees, gps->lonMinutes, gps->lonSecondsTimes100)}},
            gpsOffset);
  }
  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, mainOffset);
  tiff += Ifd(main, mainOffset) + gpsIfd;
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xff\xe1";
  const size_t length = payload.size() + 2;
  segment += char((length >> 8) & 0xff);
  segment += char(length & 0xff);
  segment += payload;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

wxString pvFileUrl(const wxString& path) { return wxFileSystem::FileNameToURL(wxFileName(path)); }

std::string pvCaptureStderr(const std::function<void()>& action) {
  pvTempDir dir;
  const wxString path = dir.Join("stderr.txt");
  fflush(stderr);
  const int saved = dup(2);
  FILE* capture = fopen(path.utf8_str(), "w");
  dup2(fileno(capture), 2);
  action();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(capture);
  return pvReadFile(path);
}
