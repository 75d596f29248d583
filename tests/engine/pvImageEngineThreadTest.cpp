// The engine on several threads at once, as the GUI thread, the loader
// thread and task workers use it. Built and run under ThreadSanitizer too.

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

struct Job {
  wxString location;
  bool inArchive;
  int width, height, fast;
  wxSize expect;
};

TEST(EngineThreads, LoadsOnSeveralThreadsAtOnce) {
  // Zip entries carry local times. Without TZ, glibc frees and copies its
  // time-zone name on every mktime under a lock the thread sanitizer cannot
  // see; with TZ set the name stays put after the first call here.
  setenv("TZ", "UTC", 0);
  tzset();
  pvTempDir dir;
  const wxString jpeg = dir.Join("big photo.jpg");
  ASSERT_TRUE(pvWritePicture(jpeg, 1600, 1200));
  const wxString png = dir.Join("p#1.png");
  ASSERT_TRUE(pvWritePicture(png, 120, 90));
  const pvGpsPosition gps{48, 51, 2950, 'N', 2, 17, 4000, 'E'};
  const wxString tagged = dir.Join("tagged.jpg");
  ASSERT_TRUE(pvWriteFile(tagged, pvJpegWithExif(pvReadFile(jpeg), 6, &gps)));
  const std::vector<pvArchiveEntry> entries = {{"a/x.jpg", pvReadFile(jpeg)},
                                               {"b/y.png", pvReadFile(png)}};
  const wxString zip = dir.Join("set.zip");
  const wxString tgz = dir.Join("set.tar.gz");
  const wxString gz = dir.Join("single.png.gz");
  ASSERT_TRUE(pvWriteZip(zip, entries));
  ASSERT_TRUE(pvWriteTarGz(tgz, entries));
  ASSERT_TRUE(pvWriteGzip(gz, pvReadFile(png)));
  const wxString broken = dir.Join("broken.png");
  ASSERT_TRUE(pvWriteFile(broken, "not a png"));

  const std::vector<Job> jobs = {
      {jpeg, false, 0, 0, 0, wxSize(1600, 1200)},
      {jpeg, false, 400, 400, 0, wxSize(400, 300)},
      {jpeg, false, 1000, 800, 64, wxSize(1000, 750)},
      {tagged, false, 300, 300, 0, wxSize(225, 300)},
      {png, false, 50, 50, 0, wxSize(120, 90)},
      {pvFileUrl(zip) + "#zip:a\\x.jpg", true, 200, 200, 0, wxSize(200, 150)},
      {pvFileUrl(zip) + "#zip:b\\y.png", true, 0, 0, 0, wxSize(120, 90)},
      {pvFileUrl(tgz) + "#gzip:#tar:a\\x.jpg", true, 800, 800, 2, wxSize(800, 600)},
      {pvFileUrl(gz) + "#gzip:", true, 0, 0, 0, wxSize(120, 90)},
      {broken, false, 0, 0, 0, wxSize(0, 0)},
      {pvFileUrl(zip) + "#zip:missing.jpg", true, 0, 0, 0, wxSize(0, 0)},
  };

  std::atomic<int> mainMessages{0};
  pvSetImageMessageHandler([&](const wxString&, bool) {
    EXPECT_TRUE(wxThread::IsMain());
    ++mainMessages;
  });

  std::atomic<int> failures{0};
  auto work = [&](int seed) {
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[(i + size_t(seed)) % jobs.size()];
        pvBitmapPtr dib(LoadFiBitmap(job.location, job.inArchive, job.width, job.height, job.fast));
        const wxSize got =
            dib ? wxSize(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()))
                : wxSize(0, 0);
        if (got != job.expect) {
          ++failures;
          ADD_FAILURE() << job.location << ": " << got.x << "x" << got.y;
          continue;
        }
        if (!dib) continue;
        if (job.location == tagged && (GetGpsLatitude(dib.get()) < 48.8 ||
                                       GetOriginalJpegSize(dib.get()) != wxSize(1200, 1600))) {
          ++failures;
        }
        wxImage image;
        if (!FiBitmapToImage(dib.get(), image) || image.GetSize() != got) ++failures;
        const wxImage thumbnail = LoadThumbnailImage(job.location, job.inArchive, 100, 100);
        if (!thumbnail.IsOk()) ++failures;
      }
      if (!IsSupportedFile("x.JPG") || IsSupportedFile("x.txt")) ++failures;
      wxArrayString files;
      ListImageFiles(dir.Path(), files);
      if (files.size() != 4) ++failures;  // the three pictures and broken.png
      OnImageLibraryMessage(FIF_JPEG, "Warning: from any thread");
    }
  };

  std::vector<std::thread> workers;
  for (int t = 1; t <= 4; ++t) workers.emplace_back(work, t);
  work(0);  // the main thread loads at the same time
  for (std::thread& t : workers) t.join();
  pvSetImageMessageHandler(nullptr);

  EXPECT_EQ(0, failures.load());
  // Only the main thread's messages arrive: each round its own warning plus
  // the failures of the broken file and the missing member, three loads each.
  EXPECT_GT(mainMessages.load(), 0);
  EXPECT_TRUE(pvTakeImageMessages().empty());
}

}  // namespace
