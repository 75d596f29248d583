#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/pvLoadThread.h"
#include "engine/pvPrefetchOrder.h"
#include "pvCacheTestHelpers.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

#if defined(__SANITIZE_THREAD__)
// wxWidgets is not built with ThreadSanitizer. A detached wxThread touches
// wx's own per-thread bookkeeping as it ends, after the last point the main
// thread can synchronise with, and wx destroys that bookkeeping's mutex at
// exit: a report about wx's internals, not about this program. Accesses made
// inside uninstrumented libraries are left unchecked; locking through them
// is still modelled and every access of our own is still checked.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

namespace {

class TestHost : public pvLoaderHost {
 public:
  bool IsQuitting() const override { return quitting; }
  int GetCacheCapacity() const override { return 10; }
  int GetRotationSetting() const override { return 0; }
  void SetLoaderStopRequest(bool request) override { stopRequest = request; }
  bool IsLoaderStopRequested() const override { return stopRequest; }

  std::atomic<bool> quitting{false};
  std::atomic<bool> stopRequest{false};
};

// Stands in for the main window: collects the load-finished events that reach
// it through its pending events.
class EventCollector : public wxEvtHandler {
 public:
  EventCollector() { Bind(pvEVT_LOAD_FINISHED, &EventCollector::OnLoadFinished, this); }
  std::vector<wxString> locations;

 private:
  void OnLoadFinished(wxCommandEvent& event) {
    EXPECT_TRUE(wxThread::IsMain());
    locations.push_back(event.GetString());
  }
};

class LoadThreadTest : public testing::Test {
 protected:
  void TearDown() override {
    if (thread) Stop();
  }

  wxString Picture(const wxString& name, int width = 400, int height = 300) {
    const wxString path = dir.Join(name + ".jpg");
    EXPECT_TRUE(pvWritePicture(path, width, height));
    return path;
  }
  void Start(pvDecoder decoder) {
    thread = new pvLoadThread(&collector, &host, std::move(decoder));
    ASSERT_TRUE(thread->Start());
  }
  void Start() { Start(pvCountingDecoder(decodes)); }
  void Stop() {
    thread->Stop();
    thread = nullptr;
    EXPECT_FALSE(host.stopRequest);
  }
  // Processes the collector's pending events until `done` holds; false after
  // a minute without it.
  bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      ProcessEvents();
      if (done()) return true;
      wxMilliSleep(5);
    }
    return false;
  }
  void ProcessEvents() {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  }
  bool WaitForEvents(size_t count) {
    return WaitUntil([&] { return collector.locations.size() >= count; });
  }

  pvTempDir dir;
  TestHost host;
  EventCollector collector;
  std::shared_ptr<pvDecodeCounter> decodes = std::make_shared<pvDecodeCounter>();
  pvLoadThread* thread = nullptr;
};

// With the loader idle, a preview would decode the same picture a second
// time beside the loader's full-quality decode: the view waits for the
// loader instead and gets the full picture from one decode.
TEST_F(LoadThreadTest, MissWithAnIdleLoaderGetsTheFullPictureFromOneDecode) {
  const wxString a = Picture("a", 1600, 1200);
  Start();
  bool fullQuality = false;
  FIBITMAP* shown = thread->GetFiBitmap(a, false, 400, 300, 0, 64, &fullQuality);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(fullQuality);
  EXPECT_EQ(FreeImage_GetWidth(shown), 400u);
  EXPECT_EQ(pvTopLeftQuadrant(shown), 0xff0000u);
  FreeImage_Unload(shown);
  EXPECT_EQ(decodes->onMain, 0);
  EXPECT_EQ(decodes->onWorker, 1);

  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(collector.locations[0], a);
  FIBITMAP* again = thread->GetFiBitmap(a, false, 400, 300, 0, 64, &fullQuality);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(fullQuality);
  FreeImage_Unload(again);
  EXPECT_EQ(decodes->Total(), 1);
  Stop();
}

// Holds the decodes of chosen pictures until the test lets them go.
class DecodeGate {
 public:
  pvDecoder Wrap(pvDecoder inner) {
    return
        [this, inner](const wxString& location, bool inArchive, int width, int height, int fast) {
          {
            std::unique_lock<std::mutex> lock(mutex);
            if (held.count(location)) {
              started.insert(location);
              changed.notify_all();
              changed.wait(lock, [&] { return !held.count(location); });
            }
          }
          return inner(location, inArchive, width, height, fast);
        };
  }
  void Hold(const wxString& location) {
    std::lock_guard<std::mutex> lock(mutex);
    held.insert(location);
  }
  void Release(const wxString& location) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      held.erase(location);
    }
    changed.notify_all();
  }
  bool WaitStarted(const wxString& location) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30),
                            [&] { return started.count(location) > 0; });
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  std::set<wxString> held, started;
};

// A prefetch that decodes for long (a large picture, or one whose decoder
// hangs until its time limit) must not hold up the picture being shown: its
// full-quality load goes to the loader's other lane and arrives while the
// prefetch still decodes.
TEST_F(LoadThreadTest, APictureShownWhileAPrefetchDecodesForLongIsNotHeldUp) {
  const wxString a = Picture("a", 1600, 1200);
  const wxString slow = Picture("slow", 400, 300);
  DecodeGate gate;
  gate.Hold(slow);
  Start(gate.Wrap(pvCountingDecoder(decodes)));
  thread->Append(slow, false, 400, 300, 0);
  ASSERT_TRUE(gate.WaitStarted(slow));

  bool fullQuality = false;
  FIBITMAP* shown = thread->GetFiBitmap(a, false, 400, 300, 0, 64, &fullQuality);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(fullQuality);
  EXPECT_EQ(FreeImage_GetWidth(shown), 400u);
  FreeImage_Unload(shown);
  EXPECT_EQ(decodes->onMain, 0);
  ASSERT_TRUE(WaitUntil([&] {
    return std::find(collector.locations.begin(), collector.locations.end(), a) !=
           collector.locations.end();
  }));
  // The prefetch is still decoding all this while.
  EXPECT_EQ(std::find(collector.locations.begin(), collector.locations.end(), slow),
            collector.locations.end());
  gate.Release(slow);
  ASSERT_TRUE(WaitForEvents(2));
  Stop();
}

// With both lanes busy the view shows a coarse preview at once, and the
// full picture follows as soon as the shown pictures' lane is free, without
// waiting for the prefetch.
TEST_F(LoadThreadTest, MissWhileBothLanesDecodeShowsAPreviewThenTheFullPicture) {
  const wxString a = Picture("a", 1600, 1200);
  const wxString slow = Picture("slow", 400, 300);
  const wxString before = Picture("before", 400, 300);
  DecodeGate gate;
  gate.Hold(slow);
  gate.Hold(before);
  Start(gate.Wrap(pvCountingDecoder(decodes)));
  thread->Append(slow, false, 400, 300, 0);
  ASSERT_TRUE(gate.WaitStarted(slow));
  thread->Prepend(before, false, 400, 300, 0);
  ASSERT_TRUE(gate.WaitStarted(before));

  bool fullQuality = true;
  FIBITMAP* preview = thread->GetFiBitmap(a, false, 400, 300, 0, 64, &fullQuality);
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(fullQuality);
  FreeImage_Unload(preview);
  EXPECT_EQ(decodes->onMain, 1);

  gate.Release(before);
  ASSERT_TRUE(WaitUntil([&] {
    return std::find(collector.locations.begin(), collector.locations.end(), a) !=
           collector.locations.end();
  }));
  EXPECT_EQ(std::find(collector.locations.begin(), collector.locations.end(), slow),
            collector.locations.end());
  FIBITMAP* full = thread->GetFiBitmap(a, false, 400, 300, 0, 64, &fullQuality);
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(fullQuality);
  EXPECT_EQ(FreeImage_GetWidth(full), 400u);
  FreeImage_Unload(full);
  EXPECT_EQ(decodes->onMain, 1);
  gate.Release(slow);
  Stop();
}

TEST_F(LoadThreadTest, PrefetchedNeighboursLoadNearestFirstAndThenHit) {
  std::vector<wxString> pictures;
  for (int i = 0; i < 9; ++i) pictures.push_back(Picture(wxString::Format("p%d", i)));
  Start();
  const int selected = 4;
  FreeImage_Unload(thread->GetFiBitmap(pictures[selected], false, 200, 150, 0, 64));
  // The shown picture came from the other lane, which posts its event after
  // the view has the picture: only the prefetches' order is the loader's own.
  ASSERT_TRUE(WaitForEvents(1));
  thread->ClearQueue(true);
  const std::vector<int> order = pvPrefetchOrder(selected, 9, {2, 1, 3, 2});
  for (int i : order) thread->Append(pictures[i], false, 200, 150, 0);

  std::vector<wxString> expected = {pictures[selected]};
  for (int i : order) expected.push_back(pictures[i]);
  ASSERT_TRUE(WaitForEvents(expected.size()));
  EXPECT_EQ(collector.locations, expected);
  const int mainDecodes = decodes->onMain;
  for (int i = 1; i < 9; ++i) {
    FIBITMAP* bitmap = thread->GetFiBitmap(pictures[i], false, 200, 150, 0, 64);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(bitmap), 200u);
    FreeImage_Unload(bitmap);
  }
  EXPECT_EQ(decodes->onMain, mainDecodes);
  Stop();
}

TEST_F(LoadThreadTest, EleventhPictureLoadedByTheThreadEvictsTheFirst) {
  std::vector<wxString> pictures;
  for (int i = 0; i < 11; ++i) pictures.push_back(Picture(wxString::Format("p%02d", i), 64, 48));
  Start();
  for (const wxString& p : pictures) thread->Append(p, false, 0, 0, 0);
  ASSERT_TRUE(WaitForEvents(11));
  const wxArrayString order = thread->GetCache().GetOrder();
  ASSERT_EQ(order.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(order[i], pictures[i + 1]);
  Stop();
}

TEST_F(LoadThreadTest, UndecodableLocationIsLoadedOnceAndServedAsNull) {
  const wxString broken = dir.Join("broken.png");
  ASSERT_TRUE(pvWriteFile(broken, "not a png"));
  const wxString good = Picture("good");
  Start();
  thread->Append(broken, false, 200, 150, 0);
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(collector.locations[0], broken);
  EXPECT_EQ(thread->GetFiBitmap(broken, false, 200, 150, 0, 64), nullptr);
  thread->Append(broken, false, 200, 150, 0);
  thread->Append(good, false, 200, 150, 0);
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_EQ(collector.locations[1], good);
  EXPECT_EQ(decodes->Total(), 2);
  Stop();
}

TEST_F(LoadThreadTest, StoppingDuringADecodePostsNothingAndTheHandshakeWaitsForTheDecode) {
  const wxString a = Picture("a");
  // Quitting set first, as the main window's close does; or the handshake
  // alone, which must keep the window it leaves behind free of events too.
  for (bool quitting : {true, false}) {
    SCOPED_TRACE(quitting ? "quitting" : "not quitting");
    std::mutex gateLock;
    std::condition_variable gate;
    bool open = false;
    std::atomic<bool> decodeStarted{false}, decodeFinished{false};
    Start([&](const wxString& l, bool in, int w, int h, int fast) {
      decodeStarted = true;
      {
        std::unique_lock<std::mutex> lock(gateLock);
        gate.wait(lock, [&] { return open; });
      }
      FIBITMAP* bitmap = LoadFiBitmap(l, in, w, h, fast);
      decodeFinished = true;
      return bitmap;
    });
    thread->Prepend(a, false, 200, 150, 0);
    ASSERT_TRUE(WaitUntil([&] { return bool(decodeStarted); }));

    host.quitting = quitting;
    std::thread opener([&] {
      wxMilliSleep(300);
      std::lock_guard<std::mutex> lock(gateLock);
      open = true;
      gate.notify_all();
    });
    Stop();
    EXPECT_TRUE(decodeFinished);
    opener.join();
    ProcessEvents();
    EXPECT_TRUE(collector.locations.empty());
  }
}

TEST_F(LoadThreadTest, StopWhileIdleDropsTheQueueAndReleasesTheCache) {
  const wxString a = Picture("a");
  Start();
  FreeImage_Unload(thread->GetFiBitmap(a, false, 200, 150, 0, 0));
  Stop();
  // Leaks of cached bitmaps show under the address sanitizer.
  EXPECT_FALSE(host.stopRequest);
}

}  // namespace
