/*
 * Exercises the thumbnail cache on disk, the maker that picks between a cached, an embedded and a
 * freshly decoded image, and the loader that runs makers on worker threads. The cache tests share
 * a fixture that writes one 400x300 picture with a known modification time, then change the
 * picture, its time or the stored file and look at what comes back. Loader tests queue locations
 * from the test thread and poll for results until a deadline, so a lost result fails the test
 * instead of hanging it. Stores may be handed over as deferred tasks, and two tests check when
 * those run.
 */
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browse/pvThumbnailCache.h"
#include "browse/pvThumbnailLoader.h"
#include "browse/pvThumbnailMaker.h"
#include "engine/pvEmbeddedThumbnail.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Sets the image library up once before the first test and shuts it down after the last, as the
// tests below call FreeImage directly.
class ThumbEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(InitImageLibrary()); }
  void TearDown() override { ShutdownImageLibrary(); }
};
// The constant exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment, so it must not be deleted here.
const testing::Environment* const thumbEnvironment =
    testing::AddGlobalTestEnvironment(new ThumbEnvironment);

// Reads one text entry of a PNG. A file that does not load gives "<unreadable>" and a missing
// entry gives an empty string, so a failed comparison tells the two apart.
std::string TextOf(const wxString& png, const char* key) {
  FIBITMAP* dib = FreeImage_Load(FIF_PNG, png.utf8_str(), 0);
  if (!dib) return "<unreadable>";
  FITAG* tag = nullptr;
  std::string text;
  if (FreeImage_GetMetadata(FIMD_COMMENTS, dib, key, &tag) && tag)
    text = static_cast<const char*>(FreeImage_GetTagValue(tag));
  // The tag belongs to the bitmap, so its text had to be copied before this call.
  FreeImage_Unload(dib);
  return text;
}

// Sets a file's time in whole seconds, which is how the tests compare it with Thumb::MTime. The
// return type must stay void because ASSERT_EQ returns without a value.
void SetMTime(const wxString& path, long seconds) {
  struct utimbuf times;
  times.actime = seconds;
  times.modtime = seconds;
  ASSERT_EQ(utime(path.utf8_str(), &times), 0);
}

class ThumbnailCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    picture = dir.Join("a picture.jpg");
    ASSERT_TRUE(pvWritePicture(picture, 400, 300));
    // The fixed time makes the expected Thumb::MTime text a constant and lets other files be given
    // exactly the same time.
    SetMTime(picture, 1700000000);
  }
  pvTempDir dir;
  // A cache built without a root puts its folder below this home's cache folder, so the tests keep
  // to a temporary place.
  pvTempHome home;
  wxString picture;
};

TEST_F(ThumbnailCacheTest, FollowsTheDesktopsNamesAndFolders) {
  const pvThumbnailCache cache;
  EXPECT_EQ(cache.Root(), home.CacheHome() + "/thumbnails");
  // Slashes stay as they are, while the space becomes %20 and the # becomes %23; a bare # would
  // start a fragment in the URI.
  EXPECT_EQ(pvThumbnailCache::FileUri("/a b/c#1.jpg"), "file:///a%20b/c%231.jpg");
  // A file URI needs an absolute path, so a relative one gives the empty string.
  EXPECT_EQ(pvThumbnailCache::FileUri("relative.jpg"), "");
  // MD5 of "file:///home/x/a.jpg", as every other reader of the cache names it.
  const pvThumbnailCache fixed("/c");
  EXPECT_EQ(fixed.ThumbnailPath("/home/x/a.jpg", pvThumbnailCache::kNormal),
            "/c/normal/199812213f95653ebc1544b1ff0f9fa7.png");
  // Both sizes share one file name, since it is hashed from the URI alone; only the folder
  // differs.
  EXPECT_EQ(fixed.ThumbnailPath("/home/x/a.jpg", pvThumbnailCache::kLarge),
            "/c/large/199812213f95653ebc1544b1ff0f9fa7.png");
}

TEST_F(ThumbnailCacheTest, AThumbnailWrittenIsReadBack) {
  const pvThumbnailCache cache;
  FIBITMAP* source = LoadFiBitmap(picture, false, 0, 0, 0);
  ASSERT_NE(source, nullptr);
  // The cache scales the full-size bitmap itself and the caller keeps ownership, hence the unload
  // that follows.
  ASSERT_TRUE(cache.Write(picture, pvThumbnailCache::kNormal, source));
  FreeImage_Unload(source);

  const wxString file = cache.ThumbnailPath(picture, pvThumbnailCache::kNormal);
  EXPECT_EQ(TextOf(file, "Thumb::URI"), std::string(pvThumbnailCache::FileUri(picture).utf8_str()));
  EXPECT_EQ(TextOf(file, "Thumb::MTime"), "1700000000");
  struct stat info;
  ASSERT_EQ(stat(file.utf8_str(), &info), 0);
  // Only the owner may read or write the file; the mask drops the file type bits from the mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  wxArrayString left;
  wxDir::GetAllFiles(file.BeforeLast('/'), &left);
  EXPECT_EQ(left.size(), 1u);

  FIBITMAP* back = cache.Read(picture, pvThumbnailCache::kNormal);
  ASSERT_NE(back, nullptr);
  // 400x300 is fitted into 128x128: the factor is 128/400 = 0.32, and 300 * 0.32 = 96.
  EXPECT_EQ(FreeImage_GetWidth(back), 128u);
  EXPECT_EQ(FreeImage_GetHeight(back), 96u);
  // Top row first, as every bitmap of the program: the top left is red.
  wxImage image;
  ASSERT_TRUE(FiBitmapToImage(back, image));
  // The sample lies a little inside the corner and the limits are loose, because JPEG and scaling
  // both shift colours slightly.
  EXPECT_GT(image.GetRed(5, 5), 200);
  EXPECT_LT(image.GetBlue(5, 5), 60);
  FreeImage_Unload(back);
}

TEST_F(ThumbnailCacheTest, AStaleThumbnailIsReplaced) {
  const pvThumbnailCache cache;
  pvThumbnailSource source;
  // With no deferral function passed, the thumbnail is stored before the call returns, which is
  // why the same call below finds it in the cache.
  ASSERT_TRUE(pvMakeThumbnailImage(picture, false, 100, &cache, &source).IsOk());
  EXPECT_EQ(source, pvThumbnailSource::Decoded);
  ASSERT_TRUE(pvMakeThumbnailImage(picture, false, 100, &cache, &source).IsOk());
  EXPECT_EQ(source, pvThumbnailSource::Cache);

  // The stored thumbnail still says 1700000000, so its time no longer equals the picture's and it
  // must be refused.
  SetMTime(picture, 1700000500);
  EXPECT_EQ(cache.Read(picture, pvThumbnailCache::kNormal), nullptr);
  const wxImage again = pvMakeThumbnailImage(picture, false, 100, &cache, &source);
  ASSERT_TRUE(again.IsOk());
  EXPECT_EQ(source, pvThumbnailSource::Decoded);
  // The box of 100 bounds the longer side: 400x300 becomes 100x75.
  EXPECT_EQ(again.GetSize(), wxSize(100, 75));
  // The path depends on the URI and not on the time, so the new thumbnail takes the place of the
  // stale one.
  EXPECT_EQ(TextOf(cache.ThumbnailPath(picture, pvThumbnailCache::kNormal), "Thumb::MTime"),
            "1700000500");
  pvMakeThumbnailImage(picture, false, 100, &cache, &source);
  EXPECT_EQ(source, pvThumbnailSource::Cache);
}

// Stored later, a thumbnail goes to the cache only while the picture is
// still the one it was made from.
TEST_F(ThumbnailCacheTest, ADeferredStoreSkipsAPictureRewrittenMeanwhile) {
  const pvThumbnailCache cache;
  // The rewritten case has to come first. It leaves nothing in the cache, whereas the unchanged
  // case stores a thumbnail that would break the "stored at once" check of a pass after it.
  for (bool rewritten : {true, false}) {
    SCOPED_TRACE(rewritten ? "rewritten" : "unchanged");
    std::vector<std::function<void()>> tasks;
    // Collects the store instead of running it, so the test can change the picture between making
    // and storing.
    const auto later = [&tasks](std::function<void()> task) { tasks.push_back(std::move(task)); };
    ASSERT_TRUE(pvMakeThumbnailImage(picture, false, 100, &cache, nullptr, later).IsOk());
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(cache.Read(picture, pvThumbnailCache::kNormal), nullptr) << "stored at once";
    if (rewritten) {
      ASSERT_TRUE(pvWritePicture(picture, 200, 300));
      SetMTime(picture, 1700000900);
    }
    // Runs the store now. In the first pass the picture's time has moved from 1700000000 to
    // 1700000900 since the thumbnail was made.
    tasks[0]();
    FIBITMAP* stored = cache.Read(picture, pvThumbnailCache::kNormal);
    EXPECT_EQ(stored != nullptr, !rewritten);
    if (stored) FreeImage_Unload(stored);
    // Read would also refuse a stale file, so this checks separately that none was written at all.
    EXPECT_EQ(wxFileName::FileExists(cache.ThumbnailPath(picture, pvThumbnailCache::kNormal)),
              !rewritten);
  }
}

TEST_F(ThumbnailCacheTest, ForeignOrBrokenThumbnailsAreIgnored) {
  const pvThumbnailCache cache;
  const wxString other = dir.Join("other.jpg");
  ASSERT_TRUE(pvWritePicture(other, 200, 100));
  // The same time as the fixture's picture, so that the time check cannot be what rejects the
  // copied thumbnail below.
  SetMTime(other, 1700000000);
  FIBITMAP* source = LoadFiBitmap(other, false, 0, 0, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(cache.Write(other, pvThumbnailCache::kNormal, source));
  FreeImage_Unload(source);
  const wxString file = cache.ThumbnailPath(picture, pvThumbnailCache::kNormal);

  // Another picture's thumbnail under this picture's name (same time).
  ASSERT_TRUE(wxCopyFile(cache.ThumbnailPath(other, pvThumbnailCache::kNormal), file));
  // The copied file is a valid PNG with a matching time; only its Thumb::URI shows that it belongs
  // to another picture.
  EXPECT_EQ(cache.Read(picture, pvThumbnailCache::kNormal), nullptr);

  // Three kinds of damage: an empty file, plain text, and a PNG that ends inside its first chunk.
  // The length of 16 is given because the bytes contain zeros, at which a plain C string would
  // end.
  const std::string broken[] = {"", "not a png at all",
                                std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)};
  for (const std::string& bytes : broken) {
    SCOPED_TRACE(bytes.size());
    // Has to be written anew in each round, because the maker call of the round before stored a
    // good thumbnail under this name.
    ASSERT_TRUE(pvWriteFile(file, bytes));
    EXPECT_EQ(cache.Read(picture, pvThumbnailCache::kNormal), nullptr);
    pvThumbnailSource from;
    EXPECT_EQ(pvMakeThumbnailImage(picture, false, 100, &cache, &from).GetSize(), wxSize(100, 75));
    EXPECT_EQ(from, pvThumbnailSource::Decoded);
  }
  // A picture that is not there has nothing cached and no thumbnail.
  EXPECT_FALSE(pvMakeThumbnailImage(dir.Join("gone.jpg"), false, 100, &cache).IsOk());
  EXPECT_FALSE(cache.Write(dir.Join("gone.jpg"), pvThumbnailCache::kNormal, nullptr));
}

// An embedded 160x120 preview with orientation 6 is turned to 120x160 and fitted into 100, giving
// 75x100. For a box of 200 the preview is too small, so the full picture, 1200x1600 once turned,
// is used and gives a width of 150.
TEST_F(ThumbnailCacheTest, EmbeddedExifThumbnailIsUsedUpright) {
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool missing";
  const wxString big = dir.Join("big.jpg");
  const wxString small = dir.Join("small.jpg");
  ASSERT_TRUE(pvWritePicture(big, 1600, 1200));
  ASSERT_TRUE(pvWritePicture(small, 160, 120));
  // The # after Orientation makes exiftool take the 6 as the raw value instead of a description.
  const wxString command = wxString::Format(
      "exiftool -q -overwrite_original '-ThumbnailImage<=%s' -Orientation#=6 '%s'", small, big);
  ASSERT_EQ(std::system(command.utf8_str()), 0);
  const pvThumbnailCache cache;
  pvThumbnailSource source;
  const wxImage image = pvMakeThumbnailImage(big, false, 100, &cache, &source);
  EXPECT_EQ(source, pvThumbnailSource::Embedded);
  ASSERT_EQ(image.GetSize(), wxSize(75, 100));
  // Turned clockwise: the picture's top left (red) is now at the top right.
  EXPECT_GT(image.GetRed(70, 5), 200);
  EXPECT_LT(image.GetBlue(70, 5), 60);

  // A preview smaller than the box is not good enough.
  EXPECT_EQ(pvMakeThumbnailImage(big, false, 200, nullptr).GetSize().GetWidth(), 150);
}

TEST_F(ThumbnailCacheTest, DamagedExifBlocksGiveNoEmbeddedThumbnail) {
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool missing";
  const wxString big = dir.Join("big.jpg");
  const wxString small = dir.Join("small.jpg");
  ASSERT_TRUE(pvWritePicture(big, 800, 600));
  ASSERT_TRUE(pvWritePicture(small, 160, 120));
  const wxString command =
      wxString::Format("exiftool -q -overwrite_original '-ThumbnailImage<=%s' '%s'", small, big);
  ASSERT_EQ(std::system(command.utf8_str()), 0);
  const std::string original = pvReadFile(big);
  // Proves that the preview is found in the undamaged file; without this the loop below could pass
  // by getting null each time.
  FIBITMAP* intact = pvLoadEmbeddedThumbnail(big, 100);
  ASSERT_NE(intact, nullptr);
  FreeImage_Unload(intact);

  // Every cut and many overwritten bytes in the header: never a crash, and
  // whatever comes back is a whole preview.
  const wxString damaged = dir.Join("damaged.jpg");
  // Damage is kept to the first 8000 bytes at most, where the metadata sits, instead of being
  // spread over the image data.
  const size_t header = std::min<size_t>(original.size(), 8000);
  // A fixed seed repeats the same damage on each run with the same C library, so a failing round
  // can be reproduced.
  std::srand(7);
  for (int round = 0; round < 600; ++round) {
    std::string bytes = original;
    if (round < 100) {
      // Rounds 0 to 99 cut the file: with a header of 8000, round 50 leaves 4000 bytes and round 0
      // an empty file.
      bytes.resize(header * size_t(round) / 100);
    } else {
      // Rounds from 100 on overwrite one to four bytes, with 0xFF in odd rounds and random values
      // in even ones. Round 101 writes 1 + 101 % 4 = 2 bytes of 0xFF.
      for (int n = 0; n < 1 + round % 4; ++n) {
        const size_t at = size_t(std::rand()) % header;
        bytes[at] = char(round % 2 ? 0xFF : std::rand());
      }
    }
    ASSERT_TRUE(pvWriteFile(damaged, bytes));
    // Null is a correct answer for a damaged file. A bitmap must still fill the box of 100 on its
    // longer side.
    if (FIBITMAP* got = pvLoadEmbeddedThumbnail(damaged, 100)) {
      EXPECT_GE(std::max(FreeImage_GetWidth(got), FreeImage_GetHeight(got)), 100u);
      FreeImage_Unload(got);
    }
  }
}

TEST(ThumbnailLoader, HandsBackInRequestOrderAndForgetsCancelled) {
  std::atomic<int> made{0};
  pvThumbnailLoader loader(
      [&made](const wxString& location, bool, const pvThumbnailLoader::Later&) {
        long n = 0;
        location.ToLong(&n);
        // Later requests finish first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 - n));
        ++made;
        // Multiples of three fail with an invalid image. A failure must still be handed back in
        // its turn, or the requests behind it would wait for ever.
        return n % 3 == 0 ? wxImage() : wxImage(int(n) + 1, 1);
      },
      4);
  for (int i = 0; i < 12; ++i) loader.Enqueue(wxString::Format("%d", i), false);
  std::vector<long> order;
  pvThumbnailLoader::Result result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (order.size() < 12 && std::chrono::steady_clock::now() < deadline) {
    // False means that the next result in request order is not ready, even if later ones are.
    if (!loader.TakeNext(result)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    long n = 0;
    result.location.ToLong(&n);
    EXPECT_EQ(result.image.IsOk(), n % 3 != 0);
    order.push_back(n);
  }
  ASSERT_EQ(order.size(), 12u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], long(i));
  EXPECT_EQ(loader.Outstanding(), 0u);

  // Each of these sleeps 15 ms, so four workers would need about 150 ms for all 40. Cancelling at
  // once must drop the ones not yet started.
  for (int i = 0; i < 40; ++i) loader.Enqueue("5", false);
  loader.Cancel();
  EXPECT_EQ(loader.Outstanding(), 0u);
  // Gives makers already running at the cancel time to finish; their results must not turn up
  // either.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(loader.TakeNext(result));
  EXPECT_LT(made.load(), 12 + 40);
}

TEST(ThumbnailLoader, DeferredWorkWaitsForEveryThumbnailAskedFor) {
  // Guards the event list, which the worker appends to while the test thread reads its size.
  std::mutex guard;
  std::vector<std::string> events;
  auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> hold(guard);
    events.push_back(what);
  };
  // Declared after the list, the mutex and the note function, so it is destroyed before them; its
  // worker uses all three. With a single worker the events have one possible order.
  pvThumbnailLoader loader(
      [&](const wxString& location, bool, const pvThumbnailLoader::Later& later) {
        // The first one takes long enough for the rest to be queued.
        if (location == "0") std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string name(location.utf8_str());
        note("make " + name);
        // The name is copied into the task because the task runs after this maker call has
        // returned.
        later([&note, name] { note("store " + name); });
        return wxImage(1, 1);
      },
      1);
  for (const char* name : {"0", "1", "2"}) loader.Enqueue(name, false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pvThumbnailLoader::Result result;
  int taken = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (loader.TakeNext(result)) ++taken;
    {
      // The lock ends with this block, so the worker can note events during the sleep that
      // follows.
      std::lock_guard<std::mutex> hold(guard);
      if (events.size() == 6) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Declared after the loader and therefore released first, so the loader's destructor never runs
  // with the mutex held.
  std::lock_guard<std::mutex> hold(guard);
  EXPECT_EQ(events, (std::vector<std::string>{"make 0", "make 1", "make 2", "store 0", "store 1",
                                              "store 2"}));
}

TEST_F(ThumbnailCacheTest, WorkersMakeAndShareThumbnailsSideBySide) {
  std::vector<wxString> pictures;
  for (int i = 0; i < 6; ++i) {
    pictures.push_back(dir.Join(wxString::Format("p%d.png", i)));
    // Widths run from 300 to 350 with a height of 200, so the width is the longer side in each
    // picture and comes out as 100.
    ASSERT_TRUE(pvWritePicture(pictures.back(), 300 + 10 * i, 200));
  }
  pvThumbnailLoader loader(
      [](const wxString& location, bool inArchive, const pvThumbnailLoader::Later& later) {
        // Each call builds its own cache object; the workers share nothing but the folder on disk.
        const pvThumbnailCache cache;
        return pvMakeThumbnailImage(location, inArchive, 100, &cache, nullptr, later);
      },
      3);
  // Each picture twice, the second time while the first may still be written.
  for (int round = 0; round < 2; ++round)
    for (const wxString& picture : pictures) loader.Enqueue(picture, false);
  pvThumbnailLoader::Result result;
  size_t taken = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (taken < 2 * pictures.size() && std::chrono::steady_clock::now() < deadline) {
    if (!loader.TakeNext(result)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // The list was queued twice in the same order, so the index wraps: result 7 belongs to picture
    // 7 % 6 = 1.
    EXPECT_EQ(result.location, pictures[taken % pictures.size()]);
    EXPECT_EQ(result.image.GetWidth(), 100);
    ++taken;
  }
  EXPECT_EQ(taken, 2 * pictures.size());
  // The thumbnails are stored once all are made; wait for the stores.
  const pvThumbnailCache cache;
  for (const wxString& picture : pictures) {
    FIBITMAP* cached = nullptr;
    // Uses the same deadline as the loop above, so both waits together are bounded.
    while (!cached && std::chrono::steady_clock::now() < deadline) {
      cached = cache.Read(picture, pvThumbnailCache::kNormal);
      if (!cached) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(cached, nullptr) << picture;
    if (cached) FreeImage_Unload(cached);
  }
}

}  // namespace
