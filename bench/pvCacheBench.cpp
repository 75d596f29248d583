// Figures for the bitmap cache and the background loader:
//   1. the cost of a cache hit against a plain copy of the same bytes;
//   2. a walk over generated pictures with prefetch and a viewing pause;
//   3. the peak memory of browsing 24-megapixel pictures with prefetch on,
//      measured in a child process of its own so that generating the
//      pictures does not count.
// Usage: pv_cache_bench [--pause MS] [--keep DIR]
//   --pause: the viewing pause per step (default 500 ms); --keep: generate the
//   pictures into DIR, or reuse those already there, and leave them.
//        pv_cache_bench --browse DIR COUNT WIDTH HEIGHT PAUSE_MS   (the child)

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "engine/pvPrefetchOrder.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
  return values[at];
}

// Reads one number from the kernel's "Key:   value kB" lines about this process. Returns -1 when
// the file can't be opened or has no such key.
long ProcStatusKb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const size_t keyLength = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
      // The colon was checked right after the key, so a key that merely begins like another one
      // can't match. strtol skips the blanks before the number and stops at the unit.
      value = std::strtol(line + keyLength + 1, nullptr, 10);
      break;
    }
  std::fclose(f);
  return value;
}

// Stands in for the program as the loader's host, with fixed answers: room for 10 entries,
// rotation setting 0. It must outlive the loader, which is given its address.
class BenchHost : public pvLoaderHost {
 public:
  bool IsQuitting() const override { return quitting; }
  int GetCacheCapacity() const override { return 10; }
  int GetRotationSetting() const override { return 0; }
  void SetLoaderStopRequest(bool request) override { stopRequest = request; }
  bool IsLoaderStopRequested() const override { return stopRequest; }
  // Atomic because the loader's thread may read the flags while the main thread sets them.
  std::atomic<bool> quitting{false};
  std::atomic<bool> stopRequest{false};
};

// Plays the main window: remembers which locations the loader reported.
class Window : public wxEvtHandler {
 public:
  Window() {
    // The list has no lock, so this handler has to run on the main thread. Pump makes that happen
    // by processing pending events there.
    Bind(pvEVT_LOAD_FINISHED, [this](wxCommandEvent& e) { loaded.push_back(e.GetString()); });
  }
  // Compares the whole string, so the location must be spelled exactly as it was given to the
  // loader. Reports are never removed; Walk relies on asking about each picture only at its own
  // step.
  bool Reported(const wxString& location) const {
    return std::find(loaded.begin(), loaded.end(), location) != loaded.end();
  }
  std::vector<wxString> loaded;
};

// Shared between a decoder and the code that judges its work; atomic because the decoder is also
// handed to a loader with a thread of its own.
struct DecodeCount {
  std::atomic<int> onMain{0};
};

// Wraps LoadFiBitmap and counts only calls made on the main thread, the ones a viewer would have
// to wait for. Background decodes pass uncounted. The lambda keeps the pointer, so the counter
// must live longer than the cache or loader that uses the decoder.
pvDecoder CountingDecoder(DecodeCount* count) {
  return [count](const wxString& location, bool inArchive, int width, int height, int fast) {
    if (wxThread::IsMain()) ++count->onMain;
    return LoadFiBitmap(location, inArchive, width, height, fast);
  };
}

// A textured picture, different for every seed, written as a JPEG of quality 90.
bool WritePicture(const wxString& path, int width, int height, int seed) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  if (!bitmap) return false;
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < width; ++x) {
      // The seed shifts the pattern, so pictures with different numbers differ.
      const unsigned v = unsigned(x * 7 + y * 3 + seed * 41);
      // FreeImage's channel offsets are used because the byte order within a pixel depends on the
      // platform. Red and green are plain slopes that stay within a byte: at width 6000 the last
      // column gives 5999 * 255 / 6000 = 254.
      line[x * 3 + FI_RGBA_RED] = BYTE((x * 255) / width);
      line[x * 3 + FI_RGBA_GREEN] = BYTE((y * 255) / height);
      // The texture that gives the JPEG something to store. For x = 10, y = 2, seed 0: v is 76, v
      // >> 5 is 2, x * y is 20, and the three combined by exclusive or give 90.
      line[x * 3 + FI_RGBA_BLUE] = BYTE((v ^ (v >> 5) ^ unsigned(x * y)) & 0xff);
    }
  }
  const bool ok = FreeImage_Save(FIF_JPEG, bitmap, path.utf8_str(), 90);
  FreeImage_Unload(bitmap);
  return ok;
}

// Returns the paths in walking order and writes only files that do not exist yet. An existing file
// is taken by its name alone, so a reused folder must hold pictures of the dimensions asked for.
// The first failed write gives an empty list, which callers take as the sign to stop.
std::vector<wxString> GeneratePictures(const wxString& folder, const wxString& prefix, int count,
                                       int width, int height) {
  std::vector<wxString> paths;
  for (int i = 0; i < count; ++i) {
    const wxString path =
        wxFileName(folder, wxString::Format("%s%03d.jpg", prefix, i)).GetFullPath();
    if (!wxFileExists(path) && !WritePicture(path, width, height, i)) {
      std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path.utf8_str()));
      return {};
    }
    paths.push_back(path);
  }
  return paths;
}

// Waits while still delivering events to this thread. The body runs before the time is checked, so
// even a duration of 0 processes events once, and the wait may overrun by about one 2 ms sleep.
void Pump(double milliseconds) {
  const auto start = Clock::now();
  do {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    wxMilliSleep(2);
  } while (MillisecondsSince(start) < milliseconds);
}

// stepMs and hit run in parallel, one entry per picture. fullQualityMs is shorter: one entry per
// miss, in the order of the misses.
struct WalkResult {
  std::vector<double> stepMs;  // until the view has something to show
  std::vector<bool> hit;
  std::vector<double> fullQualityMs;  // misses only: until the full picture was back
};

// Moves through `pictures` as the file-system tree would: show the picture
// (fast factor 64), prefetch its neighbours, wait for the full-quality load
// when the show was a miss and show again, then pause.
WalkResult Walk(pvLoadThread& loader, Window& window, DecodeCount& decodes,
                const std::vector<wxString>& pictures, int width, int height, int pauseMs) {
  WalkResult result;
  // The bitmap on show belongs to this function, which unloads it when the next one replaces it
  // and once more after the loop.
  FIBITMAP* shown = nullptr;
  const int count = int(pictures.size());
  for (int i = 0; i < count; ++i) {
    const wxString& location = pictures[size_t(i)];
    // Taken just before the request, so that a change afterwards can only come from this request:
    // no other decode runs on the main thread in between.
    const int before = decodes.onMain;
    const auto start = Clock::now();
    FIBITMAP* bitmap = loader.GetFiBitmap(location, false, width, height, 0, 64);
    result.stepMs.push_back(MillisecondsSince(start));
    // A hit means that the main thread decoded nothing for this step. Time spent in the background
    // does not turn a hit into a miss.
    const bool hit = decodes.onMain == before;
    result.hit.push_back(hit);
    if (shown) FreeImage_Unload(shown);
    shown = bitmap;

    // Clearing comes before the new requests, so that the queue is filled for the current
    // position. The numbers from pvPrefetchOrder are used directly as indices into pictures.
    loader.ClearQueue(true);
    for (int n : pvPrefetchOrder(i, count, {2, 1, 3, 2}))
      loader.Append(pictures[size_t(n)], false, width, height, 0);

    // After a miss, wait for the loader's report on this picture. The loop needs Pump, since the
    // report only reaches the window when events are processed on this thread. The time below
    // still counts from the start of the step, so it includes the preview.
    if (!hit) {
      while (!window.Reported(location)) Pump(1);
      FIBITMAP* full = loader.GetFiBitmap(location, false, width, height, 0, 64);
      result.fullQualityMs.push_back(MillisecondsSince(start));
      FreeImage_Unload(shown);
      shown = full;
    }
    // The viewing pause is also the time the loader gets for the neighbours; a shorter one leaves
    // more steps to be misses.
    Pump(pauseMs);
  }
  if (shown) FreeImage_Unload(shown);
  return result;
}

// The first step is left out of the hit rate because it meets an empty cache. With 20 steps and 15
// later hits the line shows 15 of 19, 79 %. The medians cover all steps, the first one included.
// Needs at least one step.
void PrintWalk(const char* what, const WalkResult& walk) {
  int hitsAfterFirst = 0;
  std::vector<double> hitMs, missMs;
  for (size_t i = 0; i < walk.hit.size(); ++i) {
    if (i > 0 && walk.hit[i]) ++hitsAfterFirst;
    (walk.hit[i] ? hitMs : missMs).push_back(walk.stepMs[i]);
  }
  const size_t steps = walk.hit.size();
  std::printf("%s: %d of %zu steps after the first served from the cache (%.0f %%)\n", what,
              hitsAfterFirst, steps - 1,
              steps > 1 ? 100.0 * hitsAfterFirst / double(steps - 1) : 0);
  std::printf("  median time per step %.2f ms (hits: median %.2f ms, max %.2f ms)\n",
              Percentile(walk.stepMs, 0.5), Percentile(hitMs, 0.5), Percentile(hitMs, 1.0));
  if (!missMs.empty())
    std::printf(
        "  misses: %zu, preview shown after median %.1f ms, full picture after median %.1f ms\n",
        missMs.size(), Percentile(missMs, 0.5), Percentile(walk.fullQualityMs, 0.5));
}

void MeasureHit(const wxString& folder) {
  // A 3000 x 2000 picture shown in a 1000 x 667 view is cached as 1000 x 667.
  const std::vector<wxString> pictures = GeneratePictures(folder, "hit", 1, 3000, 2000);
  if (pictures.empty()) return;
  DecodeCount decodes;
  // The cache is used directly, with no loader thread, so each decode it asks for runs on this
  // thread and is counted.
  pvBitmapCache cache(10, CountingDecoder(&decodes));
  // This first request decodes and fills the entry; the timed ones below ask with the same
  // arguments, so they can be served from it.
  FIBITMAP* first = cache.GetFiBitmap(pictures[0], false, 1000, 667, 0, 0);
  if (!first) {
    std::printf("hit cost: the picture did not decode\n");
    return;
  }
  const unsigned width = FreeImage_GetWidth(first), height = FreeImage_GetHeight(first);
  // The pitch includes the padding of each row to four bytes. At 1000 pixels a row is 3000 bytes
  // and needs none, so 667 rows make 2,001,000 bytes, the size used for each comparison copy.
  const size_t bytes = size_t(FreeImage_GetPitch(first)) * height;
  FreeImage_Unload(first);

  const int rounds = 300;
  std::vector<double> hitMs, copyMs, allocCopyMs, coldCopyMs;
  // Filling the buffers writes to their pages before the timing starts, so the plain copy does not
  // pay for first use of memory.
  std::vector<BYTE> source(bytes, 1), target(bytes, 0);
  // Sources for a copy that starts outside the processor caches: 64 buffers
  // of the same size (128 MB) read in turn.
  std::vector<std::vector<BYTE>> coldSources(64, std::vector<BYTE>(bytes, 2));
  // The four cases take turns within a round, so a busy moment on the machine affects them alike.
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    FIBITMAP* copy = cache.GetFiBitmap(pictures[0], false, 1000, 667, 0, 0);
    hitMs.push_back(MillisecondsSince(start));
    // A hit hands out a bitmap that the caller must release; this happens after the clock was
    // read, so it is not part of the cost.
    FreeImage_Unload(copy);

    source[size_t(i) % bytes] = BYTE(i);
    start = Clock::now();
    std::memcpy(target.data(), source.data(), bytes);
    copyMs.push_back(MillisecondsSince(start));

    start = Clock::now();
    // The closest match to a hit, which also has to fill newly allocated memory. Freeing is left
    // out of the time, as with the hit.
    void* fresh = std::malloc(bytes);
    std::memcpy(fresh, source.data(), bytes);
    allocCopyMs.push_back(MillisecondsSince(start));
    std::free(fresh);

    const std::vector<BYTE>& cold = coldSources[size_t(i) % coldSources.size()];
    start = Clock::now();
    std::memcpy(target.data(), cold.data(), bytes);
    coldCopyMs.push_back(MillisecondsSince(start));
  }
  std::printf("cache hit: GetFiBitmap copy of a %ux%u 24-bit entry (%zu bytes), %d rounds:\n",
              width, height, bytes, rounds);
  std::printf("  hit             median %.3f ms  p95 %.3f ms  max %.3f ms\n",
              Percentile(hitMs, 0.5), Percentile(hitMs, 0.95), Percentile(hitMs, 1.0));
  std::printf("  memcpy          median %.3f ms  p95 %.3f ms\n", Percentile(copyMs, 0.5),
              Percentile(copyMs, 0.95));
  std::printf("  malloc+memcpy   median %.3f ms  p95 %.3f ms\n", Percentile(allocCopyMs, 0.5),
              Percentile(allocCopyMs, 0.95));
  std::printf("  memcpy, cold    median %.3f ms  p95 %.3f ms  (source not in the caches)\n",
              Percentile(coldCopyMs, 0.5), Percentile(coldCopyMs, 0.95));
  std::printf("  decodes on the calling thread: %d (the first show only)\n", int(decodes.onMain));
}

void MeasureWalk(const wxString& folder, int pauseMs) {
  const auto start = Clock::now();
  const std::vector<wxString> pictures = GeneratePictures(folder, "walk", 20, 4000, 3000);
  if (pictures.empty()) return;
  std::printf(
      "walk: 20 pictures of 4000x3000 (12 MP, JPEG), view 1000x667, prefetch 2/1/3/2, "
      "pause %d ms per step (pictures ready in %.1f s)\n",
      pauseMs, MillisecondsSince(start) / 1000);
  BenchHost host;
  Window window;
  DecodeCount decodes;
  // Deleted here only when Start fails. Once it runs, the loader is ended through Stop and not
  // deleted by this function.
  auto* loader = new pvLoadThread(&window, &host, CountingDecoder(&decodes));
  if (!loader->Start()) {
    delete loader;
    std::printf("walk: the loader thread could not start\n");
    return;
  }
  PrintWalk("walk", Walk(*loader, window, decodes, pictures, 1000, 667, pauseMs));
  // Set before Stop, so that the loader finds its host quitting when it next asks. The host,
  // window and counter are locals, so the thread must be done with them before this function
  // returns.
  host.quitting = true;
  loader->Stop();
}

// The child: browse the pictures in DIR and report the process's peak memory.
int Browse(const wxString& folder, int count, int width, int height, int pauseMs) {
  // The child needs its own initialisation, because main branches here before it reaches the one
  // for the normal run.
  InitImageLibrary();
  std::vector<wxString> pictures;
  for (int i = 0; i < count; ++i)
    pictures.push_back(wxFileName(folder, wxString::Format("big%03d.jpg", i)).GetFullPath());
  // VmHWM is a high-water mark that never falls, so it is read once the library is up but before
  // the loader exists. The second reading, taken after the walk and before shutdown, can then be
  // set against it.
  const long baseline = ProcStatusKb("VmHWM");
  BenchHost host;
  Window window;
  DecodeCount decodes;
  auto* loader = new pvLoadThread(&window, &host, CountingDecoder(&decodes));
  if (!loader->Start()) {
    delete loader;
    return 1;
  }
  const auto start = Clock::now();
  const WalkResult walk = Walk(*loader, window, decodes, pictures, width, height, pauseMs);
  const double seconds = MillisecondsSince(start) / 1000;
  const long peak = ProcStatusKb("VmHWM");
  host.quitting = true;
  loader->Stop();
  ShutdownImageLibrary();
  rusage usage{};
  // A second source for the same peak. Linux gives ru_maxrss in kilobytes like VmHWM, so both are
  // divided by 1024 for MiB.
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "memory: browsing %d pictures of 6000x4000 (24 MP, JPEG) in a %dx%d view, prefetch "
      "on, pause %d ms, %.1f s:\n",
      count, width, height, pauseMs, seconds);
  std::printf(
      "  peak resident (VmHWM) %.1f MiB; before browsing %.1f MiB; getrusage maxrss %.1f MiB\n",
      peak / 1024.0, baseline / 1024.0, usage.ru_maxrss / 1024.0);
  PrintWalk("  browse", walk);
  return 0;
}

void MeasureMemory(const wxString& folder, int pauseMs) {
  const auto start = Clock::now();
  if (GeneratePictures(folder, "big", 50, 6000, 4000).empty()) return;
  std::printf("(50 pictures of 24 MP ready in %.1f s)\n", MillisecondsSince(start) / 1000);
  // Output to a pipe or file is buffered, so without this the child's lines would appear ahead of
  // the ones printed so far.
  std::fflush(stdout);
  char self[4096] = {0};
  // readlink adds no terminating zero. The array is zeroed and one byte is held back, so the text
  // is terminated even when the path fills the rest.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  // With the program's name these are seven arguments, which is what main checks for. The count of
  // 50 and the "big" names in Browse must agree with the pictures generated above.
  const std::string command = std::string("'") + self + "' --browse '" +
                              static_cast<const char*>(folder.utf8_str()) + "' 50 1000 618 " +
                              std::to_string(pauseMs);
  if (std::system(command.c_str()) != 0) std::printf("memory: the browsing child failed\n");
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx(argc, argv);
  if (!wx.IsOk()) return 1;
  // Comes before options, folder creation and picture generation, so that none of them adds to the
  // child's peak memory.
  if (argc == 7 && std::strcmp(argv[1], "--browse") == 0)
    return Browse(wxString::FromUTF8(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                  std::atoi(argv[5]), std::atoi(argv[6]));

  int pauseMs = 500;
  wxString keep;
  // Options are read in pairs. The test on i + 1 ensures that a value exists, so a lone option at
  // the end is ignored, as is a pair with an unknown name.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pause") == 0) pauseMs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--keep") == 0) keep = wxString::FromUTF8(argv[i + 1]);
  }
  InitImageLibrary();
  wxString folder = keep;
  if (folder.empty()) {
    folder = wxFileName::CreateTempFileName("pv-cache-bench");
    // CreateTempFileName creates an empty file to reserve the name. It has to go before a folder
    // of that name can be made.
    wxRemoveFile(folder);
  }
  if (!wxDirExists(folder) && !wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL)) {
    std::fprintf(stderr, "cannot create %s\n", static_cast<const char*>(folder.utf8_str()));
    return 1;
  }
  std::printf("== bitmap cache and background loader (pictures in %s)\n",
              static_cast<const char*>(folder.utf8_str()));
  MeasureHit(folder);
  MeasureWalk(folder, pauseMs);
  std::fflush(stdout);
  ShutdownImageLibrary();
  MeasureMemory(folder, pauseMs);
  if (keep.empty()) wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
  return 0;
}
