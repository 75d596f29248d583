// Fills the real main window's thumbnail panel with a folder of pictures and
// prints how long it took and the longest the event loop was held up. Run by
// bench/thumbnails.sh under an X server of its own; it asserts nothing.
//
//   PV_THUMB_BENCH_RUNS="label=FOLDER[,label=FOLDER...]" pv_thumbnail_bench
//
// PV_THUMB_BENCH_HOLD_MS keeps the window up that long after each run, for
// looking at (or taking a picture of) the filled panel.
//
//   PV_THUMB_BENCH_MAKE=FOLDER pv_thumbnail_bench
//
// times what a worker spends on each picture of FOLDER (pvMakeThumbnailImage
// on one thread, the cache looked up but not written), twice, and prints
// the medians.
//
// Each run clears the panel, adds the folder (AddThumbs) and waits for the
// last button to be added and painted. The thumbnail cache is the one
// XDG_CACHE_HOME names, so a folder listed twice is served from the cache
// the second time.

#include <wx/dir.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "browse/pvMultipleScrolled.h"
#include "browse/pvThumbnailCache.h"
#include "browse/pvThumbnailMaker.h"
#include "frame/pvFrame.h"
#include "support/pvGuiTest.h"

namespace {

// Measures the event loop's stalls: a 5 ms timer's largest lateness.
class StallProbe : public wxTimer {
 public:
  void Begin() {
    worst = 0;
    watch.Start();
    last = 0;
    Start(kTickMs);
  }
  void Notify() override {
    const long now = watch.Time();
    worst = std::max(worst, now - last - kTickMs);
    last = now;
  }
  long Worst() const { return std::max(0L, worst); }

 private:
  static constexpr long kTickMs = 5;
  wxStopWatch watch;
  long last = 0;
  long worst = 0;
};

TEST(ThumbnailBench, Fill) {
  const char* runs = std::getenv("PV_THUMB_BENCH_RUNS");
  if (!runs) GTEST_SKIP() << "PV_THUMB_BENCH_RUNS not set";
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  frame->SetThumbnailPanel(true);
  pvMultipleScrolled* panel = frame->thumbnailPanel;
  pvPumpEvents(200);
  wxStringTokenizer entries(wxString::FromUTF8(runs), ",");
  while (entries.HasMoreTokens()) {
    const wxString entry = entries.GetNextToken();
    const wxString label = entry.BeforeFirst('=');
    const wxString folder = entry.AfterFirst('=');
    panel->ClearAll();
    // The previous run's thumbnails are stored for the next visit once it
    // has taken them all; that work would otherwise fall into this run.
    pvPumpEvents(1500);
    StallProbe probe;
    probe.Begin();
    wxStopWatch watch;
    wxArrayString paths;
    paths.push_back(folder);
    panel->AddThumbs(paths);
    pvWaitUntil([panel] { return !panel->IsFilling(); }, 600000);
    panel->Update();
    const long ms = watch.Time();
    pvPumpEvents(20);
    probe.Stop();
    if (const char* hold = std::getenv("PV_THUMB_BENCH_HOLD_MS")) pvPumpEvents(std::atoi(hold));
    const size_t count = panel->thumbPaths.size();
    std::printf(
        "%-28s %4zu thumbnails in %6ld ms = %7.1f pictures/s; largest event-loop stall %ld ms\n",
        static_cast<const char*>(label.utf8_str()), count, ms, ms > 0 ? count * 1000.0 / ms : 0.0,
        probe.Worst());
    std::fflush(stdout);
  }
}

TEST(ThumbnailBench, Make) {
  const char* folder = std::getenv("PV_THUMB_BENCH_MAKE");
  if (!folder) GTEST_SKIP() << "PV_THUMB_BENCH_MAKE not set";
  wxArrayString files;
  wxDir::GetAllFiles(wxString::FromUTF8(folder), &files, "", wxDIR_FILES);
  files.Sort();
  const pvThumbnailCache cache;
  const auto dropStore = [](std::function<void()>) {};
  for (const char* round : {"first", "second"}) {
    std::vector<double> times;
    for (const wxString& file : files) {
      const auto start = std::chrono::steady_clock::now();
      const wxImage image = pvMakeThumbnailImage(file, false, pvMultipleScrolled::kThumbBox, &cache,
                                                 nullptr, dropStore);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      ASSERT_TRUE(image.IsOk()) << file;
    }
    std::sort(times.begin(), times.end());
    std::printf("%s round: %zu thumbnails made, median %.3f ms, slowest %.3f ms\n", round,
                times.size(), times[times.size() / 2], times.back());
  }
}

}  // namespace
