// The decoder pool and the decode-failure notice serving several threads at
// once, as the GUI thread, the loader and task workers use them. Built and
// run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Six threads make 200 reports each, cycling through the same five locations. Of those 1200 calls
// exactly five may return true, one per location, whichever thread gets there first.
TEST(DecodeFailureNotice, OncePerLocationWhateverTheThread) {
  pvForgetDecodeFailures();
  std::mutex lock;
  // A multiset keeps duplicates, so a location noticed twice raises the size above five, while the
  // set built from it below shows that the five are distinct.
  std::multiset<wxString> noticed;
  pvSetDecodeFailureHandler([&](const wxString& location) {
    std::lock_guard<std::mutex> guard(lock);
    noticed.insert(location);
  });
  std::atomic<int> firsts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (pvReportDecodeFailure(wxString::Format("/pictures/%d.tif", i % 5))) ++firsts;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(5, firsts.load());
  EXPECT_EQ(5u, noticed.size());
  EXPECT_EQ(5u, std::set<wxString>(noticed.begin(), noticed.end()).size());
  // Forgotten failures are reported again; no handler is no harm.
  pvForgetDecodeFailures();
  // The old handler refers to this test's local lock and set, so it has to be replaced before they
  // go out of scope.
  pvSetDecodeFailureHandler(nullptr);
  EXPECT_TRUE(pvReportDecodeFailure("/pictures/0.tif"));
  EXPECT_FALSE(pvReportDecodeFailure("/pictures/0.tif"));
  pvForgetDecodeFailures();
}

TEST(DecoderPoolThreads, CallersOnManyThreadsShareDecodersThatCrash) {
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.SetProgram(PV_FAULTY_DECODER);
  pvForgetDecodeFailures();
  std::atomic<int> notices{0};
  pvSetDecodeFailureHandler([&](const wxString&) { ++notices; });
  pvTempDir dir;
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 120, 90));
  const wxString jpeg = dir.Join("good.jpg");
  ASSERT_TRUE(pvWritePicture(jpeg, 800, 600));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Two more callers than the pool's maximum, so threads compete for decoders while some of those
  // are failing.
  const int kThreads = pool.GetMaxCount() + 2;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) {
        // Shifting by t mixes the three kinds of load across threads: thread 0 loads its bad file
        // at i = 0, 3 and 6, thread 1 at 2 and 5.
        if ((i + t) % 3 == 0) {
          const wxString bad = dir.Join(wxString::Format("crash-the-decoder-%d.png", t));
          if (LoadFiBitmap(bad, false, 0, 0, 0)) ++wrong;
        } else if (i % 2 == 0) {
          pvBitmapPtr dib(LoadFiBitmap(good, false, 0, 0, 0));
          if (!dib || pvQuadrantNames(dib.get()) != pvWrittenQuadrants()) ++wrong;
        } else {
          pvBitmapPtr dib(LoadFiBitmap(jpeg, false, 200, 200, 0));
          // 800x600 fitted into a 200x200 box is limited by its width, which becomes 200.
          if (!dib || FreeImage_GetWidth(dib.get()) != 200) ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
  // Each thread has its own bad file name and fails on it two or three times, but a location is
  // noticed once, which leaves one notice per thread.
  EXPECT_EQ(kThreads, notices.load());
  EXPECT_LE(pool.GetRunningCount(), pool.GetMaxCount());
  pool.SetProgram("");
  pvSetDecodeFailureHandler(nullptr);
  pvForgetDecodeFailures();
}

}  // namespace
