// Browsing an archive in the real main window: the time from selecting an
// archive in the folder tree to its tree listed and its first picture
// painted, and then from a step (the next-picture command, as a key gives
// it) to the next member painted, once prefetching has caught up. Run by
// bench/archive.sh under an X server of its own; it asserts nothing.
//
//   PV_ARCHIVE_BENCH_RUNS="label=ARCHIVE[,label=ARCHIVE...]" pv_archive_gui_bench

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvLoadThread.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvGuiTest.h"
#include "view/pvSingleScrolled.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TEST(ArchiveGuiBench, OpenAndStep) {
  const char* runs = std::getenv("PV_ARCHIVE_BENCH_RUNS");
  if (!runs) GTEST_SKIP() << "PV_ARCHIVE_BENCH_RUNS not set";
  const int steps =
      std::getenv("PV_ARCHIVE_BENCH_STEPS") ? std::atoi(std::getenv("PV_ARCHIVE_BENCH_STEPS")) : 40;
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  pvApp& app = wxGetApp();
  app.settings.prefetch = true;
  // The background loader, as the program starts it: prefetching fills the
  // cache the steps are served from.
  if (!app.loadThread) {
    app.loadThread = new pvLoadThread(frame, &app);
    if (!app.loadThread->Start(30)) {
      delete app.loadThread;
      app.loadThread = nullptr;
    }
  }
  pvPumpEvents(300);
  wxStringTokenizer entries(wxString::FromUTF8(runs), ",");
  while (entries.HasMoreTokens()) {
    const wxString entry = entries.GetNextToken();
    const wxString label = entry.BeforeFirst('=');
    const wxString archive = entry.AfterFirst('=');
    // A folder of the same pictures, for comparison: stepping through files.
    const bool files = wxFileName::DirExists(archive);
    if (files != !frame->archiveShown) frame->SetArchivePanel(!files);
    wxString target = archive;
    if (files) {
      wxArrayString pictures;
      wxDir::GetAllFiles(archive, &pictures, "*.jpg", wxDIR_FILES);
      pictures.Sort();
      if (pictures.empty()) continue;
      target = pictures[0];
    }
    // The folder is listed first, as a user has it open before choosing.
    frame->dirCtrl->SetPath(wxFileName(target).GetPath());
    pvPumpEvents(200);
    const auto start = std::chrono::steady_clock::now();
    frame->dirCtrl->SetPath(target);
    frame->pictureView->Update();
    const double opened = Since(start);
    const bool shown = frame->pictureView->GetBitmap() != nullptr;
    std::printf("%s: select -> tree listed and first picture painted: %.1f ms%s\n",
                static_cast<const char*>(label.utf8_str()), opened,
                shown ? "" : " (nothing shown!)");
    // Prefetching catches up, as while a user looks at the picture.
    pvPumpEvents(1500);
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
      const auto step = std::chrono::steady_clock::now();
      if (!frame->Action(pvID_NEXT_IN_DIR)) break;
      frame->pictureView->Update();
      times.push_back(Since(step));
      pvPumpEvents(250);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "%s: next picture, key to painted, %zu steps 250 ms apart: median %.1f ms, "
        "90th percentile %.1f ms, worst %.1f ms\n",
        static_cast<const char*>(label.utf8_str()), times.size(), Median(times),
        times.empty() ? 0 : times[times.size() * 9 / 10], times.empty() ? 0 : times.back());
  }
  if (frame->archiveShown) frame->SetArchivePanel(false);
  if (app.loadThread) {
    app.loadThread->Stop();
    app.loadThread = nullptr;
  }
  pvTestDestroyFrame();
}

}  // namespace
