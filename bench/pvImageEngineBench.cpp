// Image engine speed against the libjpeg-turbo floor.
//
// Generates a 12 MP and a 24 MP baseline JPEG (4:2:0, quality 90, photo-like
// detail so that the files have the size of real photographs) and measures,
// in interleaved rounds so that a busy machine slows every case alike:
//   - LoadFiBitmap into a 1000 x 800 box with fast factor 0 and 64,
//   - LoadThumbnailImage at 100 x 100,
//   - LoadFiBitmap at full size,
//   - each of these also decoded in this process (pvLoadFiBitmapInProcess)
//     instead of in a decoder process, so that the cost of isolation shows:
//     the target is at most 1.1 x in process for 1000 x 800 and thumbnails,
//   - the floor: reading the file and decoding it with TurboJPEG
//     (tjDecompress2) at the scale the engine's decoder picks for each case.
// Prints the median of each and its ratio to the floor of the same run.
//
// Usage: pv_image_engine_bench [rounds]   (default 15)

#include <turbojpeg.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/pvImageEngine.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
    std::fclose(f);
  }
  return bytes;
}

// A picture with gradients, soft shapes and fine grain, compressed the way
// cameras do; the grain keeps the file as large as a real photograph's.
bool WriteTestJpeg(const std::string& path, int width, int height) {
  std::vector<unsigned char> rgb(size_t(width) * height * 3);
  unsigned seed = 12345;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rgb.data() + size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int((seed >> 16) % 25) - 12;
      const int cx = (x * 7 / width) % 2;
      const int cy = (y * 5 / height) % 2;
      const int r = x * 200 / width + 30 * cx + grain;
      const int g = y * 200 / height + 30 * cy + grain;
      const int b = ((x + y) * 160 / (width + height)) + 60 * (cx ^ cy) + grain;
      row[3 * x] = (unsigned char)std::clamp(r, 0, 255);
      row[3 * x + 1] = (unsigned char)std::clamp(g, 0, 255);
      row[3 * x + 2] = (unsigned char)std::clamp(b, 0, 255);
    }
  }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool ok =
      tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) == 0;
  tjDestroy(tj);
  if (ok) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg), std::streamsize(size));
  }
  tjFree(jpeg);
  return ok;
}

// The floor: the file read and decoded by TurboJPEG at 1 / denominator into
// fresh memory, as every real decode needs. `flags` 0 is TurboJPEG's
// default (accurate DCT, smooth upsampling).
int FloorDecode(const std::string& path, int denominator, int flags, tjhandle tj) {
  const std::string jpeg = ReadFile(path);
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  if (tjDecompressHeader3(tj, data, jpeg.size(), &width, &height, &subsamp, &colorspace) != 0) {
    return 0;
  }
  const int w = TJSCALED(width, (tjscalingfactor{1, denominator}));
  const int h = TJSCALED(height, (tjscalingfactor{1, denominator}));
  std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(w) * h * 3]);
  if (tjDecompress2(tj, data, jpeg.size(), pixels.get(), w, 0, h, TJPF_BGR, flags) != 0) return 0;
  return w;
}

// The scale the JPEG decoder picks for a size hint (as the engine asks it).
int DecoderDenominator(int longerSide, int hint) {
  if (hint == 0) return 1;
  const int quotient = longerSide / hint;
  return quotient >= 8 ? 8 : quotient >= 4 ? 4 : quotient >= 2 ? 2 : 1;
}

struct Case {
  std::string name;
  std::function<std::string()> run;  // returns the result's size as text
  int floor = -1;                    // index of the floor it is compared with
  double target = 0;                 // 0: none
  int denominator = 0;               // a floor's scale: 1 / denominator
  int inProcess = -1;                // index of the same decode in this process
  double isolationTarget = 0;        // 0: none
  std::vector<double> ms;
  std::string result;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string SizeText(FIBITMAP* dib) {
  std::string text = "failed";
  if (dib) {
    text = std::to_string(FreeImage_GetWidth(dib)) + "x" + std::to_string(FreeImage_GetHeight(dib));
    FreeImage_Unload(dib);
  }
  return text;
}

void Bench(const std::string& path, int width, int height, int rounds) {
  tjhandle tj = tjInitDecompress();
  const int longer = std::max(width, height);
  const wxString location = wxString::FromUTF8(path.c_str());
  std::vector<Case> cases;

  // The floor at one scale, added once.
  auto floorAt = [&](int denominator) {
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].denominator == denominator) return int(i);
    }
    Case floor;
    floor.name = "floor: read + tjDecompress2 at 1/" + std::to_string(denominator);
    floor.run = [&, denominator] {
      const int w = FloorDecode(path, denominator, 0, tj);
      return w ? std::to_string(w) + " wide" : std::string("failed");
    };
    floor.denominator = denominator;
    cases.push_back(floor);
    return int(cases.size() - 1);
  };
  auto engineCase = [&](std::string name, int hint, double target,
                        std::function<std::string()> run) {
    Case c;
    c.name = std::move(name);
    c.run = std::move(run);
    c.floor = floorAt(DecoderDenominator(longer, hint));
    c.target = target;
    cases.push_back(c);
  };
  // The same decode in this process, listed right after the isolated one.
  auto inProcessCase = [&](std::string name, int hint, double isolationTarget,
                           std::function<std::string()> run) {
    engineCase("  in process: " + name, hint, 0, std::move(run));
    cases[cases.size() - 2].inProcess = int(cases.size() - 1);
    cases[cases.size() - 2].isolationTarget = isolationTarget;
  };
  auto thumbnailText = [](const wxImage& image) {
    return image.IsOk() ? std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight())
                        : std::string("failed");
  };
  engineCase("LoadFiBitmap 1000x800 fast 0", 1000, 1.25,
             [&] { return SizeText(LoadFiBitmap(location, false, 1000, 800, 0)); });
  inProcessCase("same", 1000, 1.1,
                [&] { return SizeText(pvLoadFiBitmapInProcess(location, false, 1000, 800, 0)); });
  engineCase("LoadFiBitmap 1000x800 fast 64", 1000 / 64, 0,
             [&] { return SizeText(LoadFiBitmap(location, false, 1000, 800, 64)); });
  inProcessCase("same", 1000 / 64, 0,
                [&] { return SizeText(pvLoadFiBitmapInProcess(location, false, 1000, 800, 64)); });
  engineCase("LoadThumbnailImage 100x100", 100, 1.1,
             [&] { return thumbnailText(LoadThumbnailImage(location, false, 100, 100)); });
  inProcessCase("same", 100, 1.1, [&] {
    // LoadThumbnailImage's steps around the in-process decode.
    FIBITMAP* dib = pvLoadFiBitmapInProcess(location, false, 100, 100, 0);
    if (!dib) return std::string("failed");
    if (100 < int(FreeImage_GetWidth(dib)) && 100 < int(FreeImage_GetHeight(dib))) {
      if (FIBITMAP* thumbnail = FreeImage_MakeThumbnail(dib, 100, TRUE)) {
        FreeImage_Unload(dib);
        dib = thumbnail;
      }
    }
    wxImage image;
    FiBitmapToImage(dib, image);
    FreeImage_Unload(dib);
    return thumbnailText(image);
  });
  engineCase("LoadFiBitmap full size", 0, 0,
             [&] { return SizeText(LoadFiBitmap(location, false, 0, 0, 0)); });
  inProcessCase("same", 0, 0,
                [&] { return SizeText(pvLoadFiBitmapInProcess(location, false, 0, 0, 0)); });
  // For information: the floor with the settings the engine decodes with
  // (FreeImage's defaults, fast DCT and plain upsampling).
  const int boxDenominator = DecoderDenominator(longer, 1000);
  for (int denominator : {boxDenominator, 1}) {
    Case c;
    c.name = "  same, fast DCT + upsampling, 1/" + std::to_string(denominator);
    c.run = [&, denominator] {
      const int w = FloorDecode(path, denominator, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE, tj);
      return w ? std::to_string(w) + " wide" : std::string("failed");
    };
    cases.push_back(c);
  }

  for (Case& c : cases) c.result = c.run();  // warm the page cache and the libraries
  for (int round = 0; round < rounds; ++round) {
    for (Case& c : cases) {
      const auto start = std::chrono::steady_clock::now();
      c.result = c.run();
      c.ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  tjDestroy(tj);

  std::printf("\n%d x %d (%.1f MP), %.1f MB\n", width, height, width * height / 1e6,
              double(ReadFile(path).size()) / (1024 * 1024));
  for (const Case& c : cases) {
    const double median = Median(c.ms);
    std::printf("  %-40s %8.1f ms  %-12s", c.name.c_str(), median, c.result.c_str());
    if (c.floor >= 0) {
      const double ratio = median / Median(cases[size_t(c.floor)].ms);
      std::printf("  %5.2f x floor 1/%d", ratio, cases[size_t(c.floor)].denominator);
      if (c.target > 0) {
        std::printf("  (target %.2f: %s)", c.target, ratio <= c.target ? "met" : "MISSED");
      }
    }
    if (c.inProcess >= 0) {
      const double ratio = median / Median(cases[size_t(c.inProcess)].ms);
      std::printf("\n  %-40s %8s     %-12s  %5.2f x in process", "  isolation cost", "", "", ratio);
      if (c.isolationTarget > 0) {
        std::printf("  (target %.2f: %s)", c.isolationTarget,
                    ratio <= c.isolationTarget ? "met" : "MISSED");
      }
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  if (!wx.IsOk()) return 1;
  InitImageLibrary();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  // No decode may wait for a decoder to start.
  FIBITMAP* warm = LoadFiBitmap("/nonexistent.png", false, 0, 0, 0);
  if (warm) FreeImage_Unload(warm);
  char folder[] = "/tmp/pictova-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::printf(
      "Image engine benchmark: median of %d interleaved rounds per case; each engine\n"
      "case is compared with TurboJPEG decoding the same file at the scale the\n"
      "engine's decoder uses, measured in the same rounds, and the decodes in a\n"
      "decoder process (as the program runs them) with the same in this process.\n",
      rounds);
  const struct { int width, height; } sizes[] = {{4000, 3000}, {6000, 4000}};
  int status = 0;
  for (const auto& size : sizes) {
    const std::string path = std::string(folder) + "/bench-" + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + ".jpg";
    if (!WriteTestJpeg(path, size.width, size.height)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      status = 1;
      continue;
    }
    Bench(path, size.width, size.height, rounds);
    std::remove(path.c_str());
  }
  rmdir(folder);
  ShutdownImageLibrary();
  return status;
}
