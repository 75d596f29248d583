// Helper of bench/startup.sh, which times the real program from process
// start to its first and its full-quality painted picture. This helper makes
// the pieces to compare with, each in its own process:
//   pv_startup_bench make-jpeg PATH WIDTH HEIGHT
//       writes a photograph-like JPEG (smooth shading with grain, quality 90);
//   pv_startup_bench decode PATH WIDTH HEIGHT FAST RUNS
//       prints the median time in ms of the engine's decode of PATH for a
//       WIDTH x HEIGHT view (LoadFiBitmap, the loader's own call with FAST 0);
//   pv_startup_bench bare-frame
//       shows a bare 1000 x 618 frame and, with PICTOVA_TRACE=1, traces
//       "bare frame painted" at its first paint, then ends.

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/pvImageEngine.h"
#include "engine/pvTrace.h"

namespace {

bool MakeJpeg(const char* path, int width, int height) {
  FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
  if (!dib) return false;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(dib, y);
    for (int x = 0; x < width; ++x) {
      // Broad shapes and colour fields, as a landscape has, plus sensor grain.
      const int sky = 255 * y / height;
      const int hill = (x * 7 / width + y * 5 / height) % 2 ? 60 : 0;
      auto clamp = [](int v) { return BYTE(std::clamp(v, 0, 255)); };
      line[FI_RGBA_RED] = clamp(sky / 2 + hill + grain(random));
      line[FI_RGBA_GREEN] = clamp(180 - sky / 3 + hill + grain(random));
      line[FI_RGBA_BLUE] = clamp(255 - sky + grain(random));
      line += 3;
    }
  }
  const bool ok = FreeImage_Save(FIF_JPEG, dib, path, 90);
  FreeImage_Unload(dib);
  return ok;
}

double Decode(const char* path, int width, int height, int fast, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    FIBITMAP* dib = LoadFiBitmap(wxString::FromUTF8(path), false, width, height, fast);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (!dib) return -1;
    FreeImage_Unload(dib);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class BareFrameApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare", wxDefaultPosition, wxSize(1000, 618));
    auto* panel = new wxPanel(frame);
    panel->Bind(wxEVT_PAINT, [this, panel](wxPaintEvent&) {
      wxPaintDC dc(panel);
      dc.DrawRectangle(10, 10, 100, 100);
      if (painted) return;
      painted = true;
      pvTrace("bare frame painted");
      CallAfter([] { wxTheApp->GetTopWindow()->Destroy(); });
    });
    frame->CreateStatusBar(7);
    frame->Centre();
    frame->Show();
    return true;
  }

 private:
  bool painted = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: pv_startup_bench make-jpeg PATH W H | decode PATH W H FAST RUNS | "
               "bare-frame\n");
  return 2;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BareFrameApp);

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "bare-frame") == 0) return wxEntry(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "make-jpeg") == 0) {
    FreeImage_Initialise(FALSE);
    const bool ok = MakeJpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    FreeImage_DeInitialise();
    return ok ? 0 : 1;
  }
  if (argc == 7 && std::strcmp(argv[1], "decode") == 0) {
    InitImageLibrary();
    const double ms = Decode(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                             std::max(1, std::atoi(argv[6])));
    ShutdownImageLibrary();
    if (ms < 0) return 1;
    std::printf("%.1f\n", ms);
    return 0;
  }
  return Usage();
}
