/*
 * Exercises the picture cache on real JPEG files written to a temporary folder. A counting decoder
 * tells a cache hit from a fresh decode, and the cache's entry state, use order and request queue
 * are read back after the calls. Some tests act as the view, through GetFiBitmap, and others as
 * the loader, queueing requests with Append or Prepend and running them one by one with LoadNext,
 * so that loading can be followed without a background loop. Bitmaps handed out belong to the
 * test, which unloads them. Two tests check the quarter-turn function by itself, and two others
 * compare trace lines, for which they install a sink and remove it again.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/pvBitmapCache.h"
#include "engine/pvTrace.h"
#include "pvCacheTestHelpers.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// A small bitmap whose every pixel says where it came from: red = column,
// green = row (top row first), so a turn can be checked pixel by pixel.
FIBITMAP* MakeLabelledBitmap(int width, int height) {
  // Three bytes a pixel, and the labels are single bytes, so they stay unique only up to 256
  // columns and rows. The caller unloads the result.
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) {
      line[x * 3 + FI_RGBA_RED] = BYTE(x);
      line[x * 3 + FI_RGBA_GREEN] = BYTE(y);
      line[x * 3 + FI_RGBA_BLUE] = 7;
    }
  }
  return bitmap;
}

// Where the pixel at (x, y) of a width x height picture lands after one
// clockwise quarter turn.
void TurnPoint(int& x, int& y, int& width, int& height) {
  // In a 5 x 3 picture the top left (0, 0) goes to (2, 0), the top right corner of the 3 x 5
  // result. Both new coordinates are worked out before x and y are overwritten, and the sides are
  // swapped last because the formula needs the old height.
  const int nx = height - 1 - y, ny = x;
  x = nx;
  y = ny;
  std::swap(width, height);
}

// Each test gets a new fixture, so files, decode counts and cache contents never carry over from
// one test to the next.
class BitmapCacheTest : public testing::Test {
 protected:
  // Pictures are 400 x 300 JPEGs, asked for at 200 x 150.
  wxString Picture(const wxString& name) {
    const wxString path = dir.Join(name + ".jpg");
    // A repeated call with the same name returns the existing file untouched.
    if (!wxFileExists(path)) {
      EXPECT_TRUE(pvWritePicture(path, 400, 300));
    }
    return path;
  }
  pvBitmapCache& Cache(int capacity = 10) {
    // The capacity counts only in the call that builds the cache; later calls return the same
    // object whatever they pass. A test that needs a small cache must therefore ask for it first,
    // as with Cache(2).
    if (!cache) cache = std::make_unique<pvBitmapCache>(capacity, pvCountingDecoder(decodes));
    return *cache;
  }
  pvCacheEntryState State(const wxString& location) {
    pvCacheEntryState state;
    // A location without an entry fails the test here, so tests that expect no entry call
    // GetEntryState themselves.
    EXPECT_TRUE(Cache().GetEntryState(location, state)) << location;
    return state;
  }
  static wxArrayString Names(std::initializer_list<wxString> names) {
    wxArrayString a;
    for (const wxString& n : names) a.Add(n);
    return a;
  }

  // Members are destroyed in reverse order, so the cache goes first and the folder with its
  // pictures last.
  pvTempDir dir;
  std::shared_ptr<pvDecodeCounter> decodes = std::make_shared<pvDecodeCounter>();
  std::unique_ptr<pvBitmapCache> cache;
};

TEST(RotateQuarterTurns, TurnsClockwiseOnScreenByTheReducedCount) {
  // Unequal sides make a result whose width and height were not exchanged show up.
  const int w = 5, h = 3;
  FIBITMAP* original = MakeLabelledBitmap(w, h);
  for (int turns : {0, 1, 2, 3, 4, 5, 7, -1, -2, -3, -4, -5}) {
    SCOPED_TRACE(turns);
    FIBITMAP* turned = pvRotateQuarterTurns(original, turns);
    ASSERT_NE(turned, nullptr);
    // The % operator keeps the sign of the left side, so 4 is added before the second reduction:
    // -5 gives -1, then 3, which is three clockwise turns. 7 also gives 3.
    const int reduced = ((turns % 4) + 4) % 4;
    if (reduced == 0) {
      // A whole number of full turns hands back the very same bitmap, not a copy. It must not be
      // unloaded here, because the later rounds still use it.
      EXPECT_EQ(turned, original);
      continue;
    }
    EXPECT_NE(turned, original);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int tx = x, ty = y, tw = w, th = h;
        // The expected place is found by repeating the single turn. After one turn of the 5 x 3
        // picture, pixel (4, 2) is looked for at (0, 4) in a 3 x 5 result.
        for (int i = 0; i < reduced; ++i) TurnPoint(tx, ty, tw, th);
        ASSERT_EQ(int(FreeImage_GetWidth(turned)), tw);
        ASSERT_EQ(int(FreeImage_GetHeight(turned)), th);
        const BYTE* p = FreeImage_GetScanLine(turned, ty) + tx * 3;
        EXPECT_EQ(p[FI_RGBA_RED], x) << "pixel " << x << "," << y;
        EXPECT_EQ(p[FI_RGBA_GREEN], y) << "pixel " << x << "," << y;
      }
    FreeImage_Unload(turned);
  }
  FreeImage_Unload(original);
}

TEST(RotateQuarterTurns, NullStaysNullAndOddBitDepthsStillTurn) {
  EXPECT_EQ(pvRotateQuarterTurns(nullptr, 1), nullptr);
  EXPECT_EQ(pvRotateQuarterTurns(nullptr, 0), nullptr);
  // FreeImage does not turn 4-bit palettes itself.
  FIBITMAP* fourBit = FreeImage_Allocate(6, 2, 4);
  // One turn anticlockwise makes the 6 x 2 bitmap 2 x 6. The result is a separate bitmap, so both
  // are unloaded.
  FIBITMAP* turned = pvRotateQuarterTurns(fourBit, -1);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(turned), 2u);
  EXPECT_EQ(FreeImage_GetHeight(turned), 6u);
  FreeImage_Unload(turned);
  FreeImage_Unload(fourBit);
}

TEST_F(BitmapCacheTest, HitReturnsAFreshCopyWithoutDecodingAndBecomesMostRecent) {
  const wxString a = Picture("a"), b = Picture("b"), c = Picture("c");
  for (const wxString& p : {a, b, c}) {
    // The last two arguments are the rotation in quarter turns and the fast value; 0 for the
    // latter asks for full quality, which is what gets cached.
    FIBITMAP* bitmap = Cache().GetFiBitmap(p, false, 200, 150, 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(bitmap), 200u);
    FreeImage_Unload(bitmap);
  }
  EXPECT_EQ(decodes->Total(), 3);
  // The order runs from least to most recently used, so the next entry to be evicted stands first.
  EXPECT_EQ(Cache().GetOrder(), Names({a, b, c}));

  FIBITMAP* first = Cache().GetFiBitmap(a, false, 200, 150, 0, 0);
  FIBITMAP* second = Cache().GetFiBitmap(a, false, 200, 150, 0, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two hits in a row must give two different bitmaps, since each caller unloads its own. The
  // decode count stays at 3 and a moves from the front of the order to the back.
  EXPECT_NE(first, second);
  EXPECT_EQ(decodes->Total(), 3);
  EXPECT_EQ(Cache().GetOrder(), Names({b, c, a}));
  // What the caller does with its copy never reaches the cache.
  FreeImage_Unload(first);
  FreeImage_Unload(second);
  FIBITMAP* third = Cache().GetFiBitmap(a, false, 200, 150, 0, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(pvTopLeftQuadrant(third), 0xff0000u);
  FreeImage_Unload(third);
}

TEST_F(BitmapCacheTest, OtherSizeErasesTheEntryAndReloads) {
  const wxString a = Picture("a"), b = Picture("b");
  for (const wxString& p : {a, b}) FreeImage_Unload(Cache().GetFiBitmap(p, false, 200, 150, 0, 0));
  FIBITMAP* smaller = Cache().GetFiBitmap(a, false, 100, 75, 0, 0);
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(smaller), 100u);
  FreeImage_Unload(smaller);
  // Two first loads and one reload of a. An entry holds one size, so the 100 x 75 request replaces
  // the 200 x 150 one, and a goes to the back of the order as a new entry.
  EXPECT_EQ(decodes->Total(), 3);
  EXPECT_EQ(State(a).width, 100);
  EXPECT_EQ(State(a).height, 75);
  EXPECT_EQ(Cache().GetOrder(), Names({b, a}));
  // Full size is a size of its own.
  FreeImage_Unload(Cache().GetFiBitmap(a, false, 0, 0, 0, 0));
  EXPECT_EQ(decodes->Total(), 4);
  EXPECT_EQ(State(a).bitmapWidth, 400);
}

TEST_F(BitmapCacheTest, RotationChangeTurnsTheEntryInPlaceWithoutDecoding) {
  const wxString a = Picture("a");
  FreeImage_Unload(Cache().GetFiBitmap(a, false, 200, 150, 0, 0));
  // Any decode from here on would fail and show.
  ASSERT_TRUE(wxRemoveFile(a));
  struct Step {
    int requested;
    int entryRotationAfter;
  };
  // Each step starts from the rotation the one before left, so the order matters. What counts is
  // the difference between request and entry: from -1 to 2 is three turns, and the entry takes the
  // new value. From -2 to 6 is eight, two full turns, so the bitmap and the recorded -2 both stay.
  const Step steps[] = {
      {1, 1},    // one turn clockwise
      {-3, 1},   // the same orientation: nothing to turn
      {-1, -1},  // a half turn back, the sign kept
      {3, -1},   // the same orientation again
      {2, 2},    // three turns on
      {0, 0},   {-2, -2}, {6, -2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.requested);
    FIBITMAP* bitmap = Cache().GetFiBitmap(a, false, 200, 150, step.requested, 0);
    ASSERT_NE(bitmap, nullptr);
    // Compared with 0 and not with 1, because -3 % 2 is -1.
    const bool sideways = (step.requested % 2) != 0;
    EXPECT_EQ(FreeImage_GetWidth(bitmap), sideways ? 150u : 200u);
    EXPECT_EQ(pvTopLeftQuadrant(bitmap), pvTopLeftAfterTurns(step.requested));
    FreeImage_Unload(bitmap);
    const pvCacheEntryState state = State(a);
    EXPECT_EQ(state.rotation, step.entryRotationAfter);
    // The bitmap's own width follows the turn, while the entry's width remains the size asked for
    // before turning. That requested size is what later requests are matched against.
    EXPECT_EQ(state.bitmapWidth, sideways ? 150 : 200);
    EXPECT_EQ(state.width, 200);
  }
  EXPECT_EQ(decodes->Total(), 1);
}

TEST_F(BitmapCacheTest, MissDecodesTurnedAndRecordsTheReducedRotation) {
  const wxString a = Picture("a");
  FIBITMAP* bitmap = Cache().GetFiBitmap(a, false, 200, 150, -5, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pvTopLeftQuadrant(bitmap), pvTopLeftAfterTurns(-1));
  FreeImage_Unload(bitmap);
  // -5 is reduced by full turns with its sign kept, giving -1 and not the equivalent 3.
  EXPECT_EQ(State(a).rotation, -1);
}

TEST_F(BitmapCacheTest, FastMissReturnsAnUncachedPreviewAndQueuesTheFullLoadFirst) {
  const wxString a = Picture("a"), x = Picture("x");
  // Already waiting when a is asked for, so the queue check below shows that a's full load goes
  // ahead of older requests.
  Cache().Append(x, false, 200, 150, 0);
  // A fast value other than 0 allows a coarse preview on a miss. The preview is already turned,
  // but only the queued full load will create an entry.
  FIBITMAP* preview = Cache().GetFiBitmap(a, true, 200, 150, 1, 64);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(pvTopLeftQuadrant(preview), pvTopLeftAfterTurns(1));
  FreeImage_Unload(preview);
  pvCacheEntryState state;
  EXPECT_FALSE(Cache().GetEntryState(a, state));
  const std::vector<pvLoadRequest> queue = Cache().GetQueue();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0].location, a);
  EXPECT_TRUE(queue[0].inArchive);
  EXPECT_EQ(queue[0].width, 200);
  EXPECT_EQ(queue[0].height, 150);
  EXPECT_EQ(queue[0].rotation, 1);
  EXPECT_TRUE(queue[0].prepended);
  EXPECT_EQ(queue[1].location, x);
  EXPECT_FALSE(queue[1].prepended);
}

TEST_F(BitmapCacheTest, UndecodableLocationIsCachedAsNullAndNotRetriedUntilEvicted) {
  const wxString broken = dir.Join("broken.jpg");
  const wxString missing = dir.Join("missing.jpg");
  ASSERT_TRUE(pvWriteFile(broken, "this is not a picture"));
  // Room for two entries, so that two later loads are enough to push both failures out.
  pvBitmapCache& cache = Cache(2);
  EXPECT_EQ(cache.GetFiBitmap(broken, false, 200, 150, 0, 0), nullptr);
  cache.Append(missing, false, 200, 150, 0);
  // A failed decode still counts as Loaded: the step created an entry, though one without a
  // bitmap.
  EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
  EXPECT_EQ(decodes->Total(), 2);
  for (const wxString& p : {broken, missing}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(State(p).hasBitmap);
    // Even once the file is fine, the cached failure stands.
    ASSERT_TRUE(pvWritePicture(p, 400, 300));
    EXPECT_EQ(cache.GetFiBitmap(p, false, 200, 150, 1, 0), nullptr);
    EXPECT_EQ(cache.GetFiBitmap(p, false, 200, 150, 0, 64), nullptr);
    // Each LoadNext after this loop has to take the picture appended just before it, so nothing
    // older may be left in the queue.
    cache.ClearQueue(false);
  }
  EXPECT_EQ(decodes->Total(), 2);
  // Two loads by the loader push both failures out.
  for (const wxString& p : {Picture("a"), Picture("b")}) {
    cache.Append(p, false, 200, 150, 0);
    EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
  }
  // The file was rewritten as a good picture inside the loop above, so with the failed entry gone
  // this miss decodes it successfully.
  FIBITMAP* bitmap = cache.GetFiBitmap(broken, false, 200, 150, 0, 0);
  EXPECT_NE(bitmap, nullptr);
  FreeImage_Unload(bitmap);
}

// The loader decodes on a thread whose messages would otherwise be lost:
// what it heard about a picture reaches the first new show of it, once.
TEST_F(BitmapCacheTest, TheLoadersMessagesReachTheFirstShowOfThePictureOnce) {
  const wxString cut = dir.Join("cut.jpg");
  const wxString good = Picture("good");
  const std::string bytes = pvReadFile(good);
  // Two thirds of the JPEG's bytes keep the header and part of the image, so it still decodes to a
  // bitmap but with complaints from the decoder.
  ASSERT_TRUE(pvWriteFile(cut, bytes.substr(0, bytes.size() * 2 / 3)));
  pvBitmapCache& cache = Cache();
  // Taking the messages also empties the list, so leftovers from earlier work cannot be mistaken
  // for this test's.
  pvTakeImageMessages();
  for (const wxString& p : {cut, good}) {
    std::thread loader([&] {
      cache.Append(p, false, 200, 150, 0);
      EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
    });
    // Joined before the next round, so the two pictures load one after the other and the lambda's
    // references stay valid.
    loader.join();
  }
  EXPECT_TRUE(pvTakeImageMessages().empty());

  // The full-quality show after a preview has said them already: nothing.
  FIBITMAP* again = cache.GetFiBitmap(good, false, 200, 150, 0, 0);
  FreeImage_Unload(again);
  EXPECT_TRUE(pvTakeImageMessages().empty());

  // A new show of the damaged picture names it and its damage...
  FIBITMAP* shown = cache.GetFiBitmap(cut, false, 200, 150, 0, 64);
  ASSERT_NE(shown, nullptr);
  FreeImage_Unload(shown);
  const std::vector<pvImageMessage> messages = pvTakeImageMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages[0].text.StartsWith(cut + ": ")) << messages[0].text;
  // ...once.
  shown = cache.GetFiBitmap(cut, false, 200, 150, 0, 64);
  FreeImage_Unload(shown);
  EXPECT_TRUE(pvTakeImageMessages().empty());
}

TEST_F(BitmapCacheTest, QueueKeepsPrependedFirstAndClearKeepsOnlyThem) {
  struct Case {
    const char* ops;  // a letter per request: upper case prepends, lower case appends
    int clear;        // -1 no clear, 0 clear all, 1 keep prepended
    const char* expected;
  };
  // Every prepend goes to the very front, so the newest comes first. "abCdE" grows as a, ab, Cab,
  // Cabd, ECabd; clearing with 1 leaves EC in that order.
  const Case cases[] = {
      {"abCdE", -1, "ECabd"}, {"abCdE", 1, "EC"}, {"abCdE", 0, ""},
      {"abc", 1, ""},         {"AB", 1, "BA"},    {"aBcDe", 1, "DB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops);
    pvBitmapCache cache(10, pvCountingDecoder(decodes));
    for (const char* op = c.ops; *op; ++op) {
      const wxString name(*op, 1);
      if (wxIsupper(*op))
        EXPECT_TRUE(cache.Prepend(name, false, 1, 2, 3));
      else
        EXPECT_TRUE(cache.Append(name, false, 1, 2, 3));
    }
    if (c.clear >= 0) cache.ClearQueue(c.clear == 1);
    wxString got;
    for (const pvLoadRequest& r : cache.GetQueue()) {
      got += r.location;
      EXPECT_EQ(r.prepended, bool(wxIsupper(r.location[0])));
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(BitmapCacheTest, PrefetchAfterAMissKeepsTheFullQualityLoadFirst) {
  std::vector<wxString> pictures;
  for (int i = 0; i < 6; ++i) pictures.push_back(Picture(wxString::Format("p%d", i)));
  pvBitmapCache& cache = Cache();
  // An earlier prefetch is still queued when the user moves to picture 2.
  cache.Append(pictures[5], false, 200, 150, 0);
  // The miss puts picture 2 in front of the waiting 5. Clearing then drops 5 but keeps 2, because
  // it was prepended, and the neighbours line up behind it as 2, 3, 4, 1.
  FreeImage_Unload(cache.GetFiBitmap(pictures[2], false, 200, 150, 0, 64));
  cache.ClearQueue(true);
  for (int i : {3, 4, 1}) cache.Append(pictures[i], false, 200, 150, 0);

  std::vector<wxString> loaded;
  wxString location;
  while (cache.LoadNext(&location) != pvLoadStep::QueueEmpty) loaded.push_back(location);
  const std::vector<wxString> expected = {pictures[2], pictures[3], pictures[4], pictures[1]};
  EXPECT_EQ(loaded, expected);
  // Preview quality would be accepted, yet the loader has cached the full picture by now, so the
  // 200 pixel wide one is returned.
  FIBITMAP* full = cache.GetFiBitmap(pictures[2], false, 200, 150, 0, 64);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(full), 200u);
  FreeImage_Unload(full);
}

TEST_F(BitmapCacheTest, LoaderEvictsTheLeastRecentlyUsedBeforeTheEleventhPicture) {
  std::vector<wxString> lines;
  // The sink writes into a local vector, so it has to be removed again before the test returns.
  pvSetTraceSink([&](const wxString& line) { lines.push_back(line); });
  pvSetTraceEnabled(true);
  std::vector<wxString> pictures;
  for (int i = 0; i < 11; ++i) pictures.push_back(Picture(wxString::Format("p%02d", i)));
  pvBitmapCache& cache = Cache(10);
  for (const wxString& p : pictures) cache.Append(p, false, 200, 150, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
  ASSERT_EQ(cache.GetOrder().size(), 10u);
  EXPECT_EQ(cache.GetOrder()[0], pictures[0]);
  EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
  pvSetTraceEnabled(false);
  pvSetTraceSink({});

  wxArrayString expected;
  for (int i = 1; i < 11; ++i) expected.Add(pictures[i]);
  EXPECT_EQ(cache.GetOrder(), expected);
  pvCacheEntryState state;
  EXPECT_FALSE(cache.GetEntryState(pictures[0], state));
  // The eviction happens before the eleventh entry goes in.
  auto at = [&](const wxString& line) {
    // A line that is not found gives an index equal to lines.size(), which the assertion below
    // catches before the index is used.
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const auto removed = at("[main] Entry: remove " + pictures[0]);
  ASSERT_LT(size_t(removed), lines.size());
  // The count falls from 10 to 9 before the new entry brings it back to 10, so the cache never
  // exceeds its capacity during a load by the loader.
  EXPECT_EQ(lines[size_t(removed) + 1], "[main] EraseBmpHash: erased! #hash=9, #cache=9");
  EXPECT_EQ(lines[size_t(removed) + 2], "[main] AddBmpHash: added! #hash=10, #cache=10");
}

TEST_F(BitmapCacheTest, OnlyTheLoaderEnforcesTheCapacity) {
  std::vector<wxString> pictures;
  for (int i = 0; i < 6; ++i) pictures.push_back(Picture(wxString::Format("p%d", i)));
  pvBitmapCache& cache = Cache(3);
  // Misses served directly to the view only add entries, so five pictures end up in a cache meant
  // for three.
  for (int i = 0; i < 5; ++i)
    FreeImage_Unload(cache.GetFiBitmap(pictures[i], false, 200, 150, 0, 0));
  EXPECT_EQ(cache.GetOrder().size(), 5u);
  // A hit makes picture 0 the most recent, so it survives the eviction.
  FreeImage_Unload(cache.GetFiBitmap(pictures[0], false, 200, 150, 0, 0));
  cache.Append(pictures[5], false, 200, 150, 0);
  EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
  // Before the load the order is 1, 2, 3, 4, 0. The loader removes 1, 2 and 3, not just one entry,
  // until the new picture fits within the capacity of three.
  EXPECT_EQ(cache.GetOrder(), Names({pictures[4], pictures[0], pictures[5]}));
}

TEST_F(BitmapCacheTest, LoaderSkipsWhatIsCachedAtItsSizeAndReloadsOtherSizes) {
  const wxString a = Picture("a");
  pvBitmapCache& cache = Cache();
  EXPECT_EQ(cache.LoadNext(nullptr), pvLoadStep::QueueEmpty);
  FreeImage_Unload(cache.GetFiBitmap(a, false, 200, 150, 0, 0));
  // The rotation differs from the entry's but the size is the same, and size alone decides whether
  // the loader decodes. The location is still reported for a skipped request.
  cache.Append(a, false, 200, 150, 2);
  wxString location;
  EXPECT_EQ(cache.LoadNext(&location), pvLoadStep::AlreadyCached);
  EXPECT_EQ(location, a);
  EXPECT_EQ(decodes->Total(), 1);
  cache.Append(a, false, 100, 75, 1);
  EXPECT_EQ(cache.LoadNext(&location), pvLoadStep::Loaded);
  EXPECT_EQ(decodes->Total(), 2);
  EXPECT_EQ(State(a).width, 100);
  EXPECT_EQ(State(a).rotation, 1);
  // The 100 x 75 picture is stored turned once, so its bitmap is 75 wide. The old entry was
  // replaced, leaving one.
  EXPECT_EQ(State(a).bitmapWidth, 75);
  EXPECT_EQ(cache.GetOrder().size(), 1u);
}

TEST_F(BitmapCacheTest, ReplaceStoresACopyAndSetsOrAddsTheRotation) {
  const wxString a = Picture("a");
  FIBITMAP* replacement = MakeLabelledBitmap(30, 20);
  // Replace only changes an existing entry; for a location that has none it returns false and adds
  // nothing.
  EXPECT_FALSE(Cache().Replace(a, replacement, false, 0));
  struct Case {
    int entryRotation;
    bool relative;
    int rotation;
    int expected;
  };
  // Relative rotations are added and reduced with the sign kept: 3 + 2 gives 1, -1 - 2 gives -3, 2
  // + 2 gives 0. Absolute ones overwrite the old value.
  const Case cases[] = {{1, false, 0, 0},   {1, false, -3, -3}, {3, true, 2, 1},
                        {-1, true, -2, -3}, {2, true, 2, 0},    {-1, true, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.entryRotation << (c.relative ? " + " : " = ") << c.rotation);
    FreeImage_Unload(Cache().GetFiBitmap(a, false, 200, 150, c.entryRotation, 0));
    // The request above moves the entry to the starting rotation only if the two differ by
    // something other than full turns. An entry at -3 asked for 1 would stay at -3, so a new case
    // must suit the result of the one before.
    ASSERT_EQ(State(a).rotation, c.entryRotation);
    EXPECT_TRUE(Cache().Replace(a, replacement, c.relative, c.rotation));
    const pvCacheEntryState state = State(a);
    EXPECT_EQ(state.rotation, c.expected);
    // The entry keeps the requested size of 200 x 150 although the new bitmap is 30 x 20. That is
    // why the request after the loop is still a hit and returns the replacement.
    EXPECT_EQ(state.width, 200);
    EXPECT_EQ(state.height, 150);
    EXPECT_EQ(state.bitmapWidth, 30);
  }
  // The caller still owns its bitmap.
  FreeImage_Unload(replacement);
  FIBITMAP* back = Cache().GetFiBitmap(a, false, 200, 150, 0, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(back), 30u);
  FreeImage_Unload(back);
  // A null replacement is accepted and leaves an entry without a bitmap.
  EXPECT_TRUE(Cache().Replace(a, nullptr, false, 0));
  EXPECT_FALSE(State(a).hasBitmap);
}

TEST_F(BitmapCacheTest, DecodingHoldsNeitherLock) {
  const wxString a = Picture("a"), b = Picture("b");
  std::atomic<int> blocked{0}, checked{0};
  // The decoder needs the cache before its constructor has finished, so it goes through this
  // pointer, which is set before the first decode.
  pvBitmapCache* self = nullptr;
  // While decoding, another thread must get through both locks at once.
  pvBitmapCache cache(10, [&](const wxString& l, bool in, int w, int h, int fast) {
    auto other = std::async(std::launch::async, [&] {
      self->GetOrder();
      self->GetQueue();
      self->Append("elsewhere", false, 1, 1, 0);
      // Drops the request just appended but keeps prepended ones, so the full load that the fast
      // miss queues for b survives.
      self->ClearQueue(true);
    });
    if (other.wait_for(std::chrono::seconds(10)) != std::future_status::ready) ++blocked;
    ++checked;
    return LoadFiBitmap(l, in, w, h, fast);
  });
  self = &cache;
  FreeImage_Unload(cache.GetFiBitmap(a, false, 200, 150, 0, 0));
  FreeImage_Unload(cache.GetFiBitmap(b, false, 200, 150, 0, 64));
  cache.Append(b, false, 200, 150, 0);
  ASSERT_EQ(cache.LoadNext(nullptr), pvLoadStep::Loaded);
  // One decode for a, one for the preview of b and one for the loader's full version of b.
  EXPECT_EQ(checked, 3);
  EXPECT_EQ(blocked, 0);
}

TEST_F(BitmapCacheTest, TraceLinesFollowTheirFormats) {
  const wxString a = Picture("a");
  pvBitmapCache& cache = Cache();
  std::vector<wxString> lines;
  pvSetTraceSink([&](const wxString& line) { lines.push_back(line); });
  pvSetTraceEnabled(true);
  FreeImage_Unload(cache.GetFiBitmap(a, false, 200, 150, 0, 0));
  // Drops the lines of the first load, so that only the hit and the calls after it are compared.
  lines.clear();
  // The seventh argument shows up in the trace as Rotate=3, next to the requested rotate=1 and the
  // entry's previous mRotate=0.
  FreeImage_Unload(cache.GetFiBitmap(a, false, 200, 150, 1, 0, 3));
  cache.Prepend("p", true, 10, 20, 0);
  cache.Append("q", false, 30, 40, 0);
  cache.ClearQueue(false);
  EXPECT_TRUE(cache.Replace(a, nullptr, false, 0));
  cache.ClearBmpHash();
  // Two calls but a single set of lock lines is expected, so clearing an already empty cache
  // traces nothing.
  cache.ClearBmpHash();
  pvSetTraceEnabled(false);
  pvSetTraceSink({});
  // Order and spacing are compared exactly, including the Prepend line, which follows its [main]
  // tag without a space. ClearQueue contributes no line.
  const std::vector<wxString> expected = {
      "[main] GetFiBitmap: getting " + a + ", size=200x150, fast=0",
      "[main] GetFiBitmap: getting lock for check",
      "[main] GetFiBitmap: got lock for check",
      "[main] GetFiBitmap: hit! " + a,
      "[main] GetFiBitmap: mRotate=0, rotate=1, Rotate=3",
      "[main] GetFiBitmap: unlock",
      "[main]Prepend: p, size=10x20",
      "[main] Append: q, size=30x40",
      "[main] Replace: getting lock",
      "[main] Replace: got lock",
      "[main] Replace: unlock",
      "[main] ClearBmpHash: getting lock",
      "[main] ClearBmpHash: got lock",
      "[main] ClearBmpHash: unlock",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
