// Batch rescale throughput and quality (bench/rescale.sh drives it).
//   pv_rescale_bench make-jpeg PATH W H SEED  a detailed test photo, quality 90
//   pv_rescale_bench run SRC DST TASKS        the pictures of SRC split over TASKS
//                                             rescale tasks (640 x 480 JPEG,
//                                             bilinear), run TASKS at a time
//   pv_rescale_bench psnr SRC DST [COUNT [VIPS]] PSNR of the written copies and of
//                                             the unencoded results against a
//                                             rescale of the full decode
// Prints figures; asserts nothing.

#include <wx/filename.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/pvDecoderPool.h"
#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"
#include "tasks/pvRescaleRules.h"
#include "tasks/pvRescaleTask.h"
#include "tasks/pvRescaleThread.h"
#include "tasks/pvTaskList.h"

namespace {

// Times and checks the rescale tasks from the command line, and can write synthetic JPEGs to feed
// them. The timed run deals the sorted pictures out over the tasks, whose threads report their end
// through one mutex-guarded queue that the main thread drains. The quality check rescales a full
// decode as reference and compares the tasks' loader and the already written copies with it, so a
// run with the same SRC and DST has to come first. Both share the size and filter constants, so
// changing these calls for a new run before the next check.
constexpr int kWidth = 640, kHeight = 480, kFilter = FILTER_BILINEAR;

int MakeJpeg(const char* path, int width, int height, int seed) {
  FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
  if (!dib) return 1;
  // Smooth areas, fine stripes and hard edges, as a photograph has.
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(dib, y);
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      // The phase grows with the square of the distance from the first corner, so the rings get
      // finer towards the opposite one. With seed 0 it reaches almost 120 radians there, about 19
      // rings; each seed step adds up to 14 more.
      const double rings = std::sin((u * u + v * v) * (60 + seed * 7));
      const double stripes = std::sin(x * 0.35 + seed) * std::sin(y * 0.11);
      // Integer division makes cells of 97 x 83 pixels, and every fifth diagonal of cells is
      // darkened in green. With seed 0, x 400 and y 100 give 4 + 1 = 5, a block; x 200 gives 2 + 1
      // = 3, none.
      const bool block = ((x / 97 + y / 83 + seed) % 5) == 0;
      line[x * 3 + FI_RGBA_RED] = BYTE(std::clamp(128 + 90 * rings + 30 * stripes, 0.0, 255.0));
      line[x * 3 + FI_RGBA_GREEN] = BYTE(std::clamp(255 * u * (block ? 0.3 : 1.0), 0.0, 255.0));
      // Blue can run from -20 to 275, so it has to be clamped: converting a double outside a
      // byte's range is undefined.
      line[x * 3 + FI_RGBA_BLUE] = BYTE(std::clamp(255 * v + 20 * stripes, 0.0, 255.0));
    }
  }
  const bool ok = FreeImage_Save(FIF_JPEG, dib, path, 90);
  FreeImage_Unload(dib);
  return ok ? 0 : 1;
}

// Queues the serials of finished tasks for the main thread. A serial stays queued until Next takes
// it, so one posted before Next is called is not lost.
class Finished : public pvTaskEventSink {
 public:
  void PostTaskEvent(int id, long serial) override {
    if (id != kFinished) return;
    std::lock_guard<std::mutex> hold(lock);
    done.push_back(serial);
    changed.notify_all();
  }
  // Blocks without a timeout, so call it once per expected finish; one call too many would wait
  // forever.
  long Next() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return !done.empty(); });
    const long serial = done.front();
    done.erase(done.begin());
    return serial;
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  std::vector<long> done;
};

int Run(const wxString& source, const wxString& destination, int count) {
  wxArrayString pictures;
  ListImageFiles(source, pictures);
  pictures.Sort();
  // Declared before the list so that it outlives it: the threads handed to the list hold this
  // sink's address.
  Finished sink;
  pvTaskList list;
  for (int t = 0; t < count; ++t) {
    auto* task = new pvRescaleTask;
    task->sourceText = source;
    task->destinationText = destination;
    task->width = kWidth;
    task->height = kHeight;
    task->filter = kFilter;
    task->whenExists = pvRescaleTask::kOverwrite;
    // Deals the pictures out in turn: 10 pictures over 3 tasks give task 0 the indexes 0, 3, 6 and
    // 9, task 1 gets 1, 4 and 7. Sorting first keeps the split the same from run to run.
    for (size_t i = size_t(t); i < pictures.size(); i += size_t(count))
      task->items.push_back(pictures[i]);
    if (!list.Add(task, new pvRescaleThread(*task, &sink))) return 1;
  }
  // Called before the clock starts, so the time spent in it is not counted.
  pvDecoderPool::Get().Prestart();
  const auto start = std::chrono::steady_clock::now();
  list.Schedule(count);
  int failures = 0;
  for (int t = 0; t < count; ++t) {
    const int row = list.Finish(sink.Next());
    if (row >= 0) failures += list.At(size_t(row))->failures.load();
    list.Schedule(0);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The rate counts failed pictures too: 200 pictures in 4000 ms print as 50 pictures/s whatever
  // the failures.
  std::printf("%-28s %4zu pictures in %6.0f ms = %7.1f pictures/s (%d tasks at once, %d failed)\n",
              "pictova rescale tasks", pictures.size(), ms, pictures.size() * 1000 / ms, count,
              failures);
  return failures == 0 ? 0 : 1;
}

// Compares all three channels after bringing both pictures to 24 bits. Different sizes score 0 dB,
// which shows up as the worst value.
double Psnr(FIBITMAP* a, FIBITMAP* b) {
  FIBITMAP* a24 = FreeImage_ConvertTo24Bits(a);
  FIBITMAP* b24 = FreeImage_ConvertTo24Bits(b);
  double squares = 0;
  const unsigned w = FreeImage_GetWidth(a24), h = FreeImage_GetHeight(a24);
  if (w != FreeImage_GetWidth(b24) || h != FreeImage_GetHeight(b24)) return 0;
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* p = FreeImage_GetScanLine(a24, y);
    const BYTE* q = FreeImage_GetScanLine(b24, y);
    // Bytes promote to int before subtracting, so negative differences do not wrap; w * 3 leaves
    // out the padding at the end of a line.
    for (unsigned x = 0; x < w * 3; ++x) squares += double(p[x] - q[x]) * (p[x] - q[x]);
  }
  FreeImage_Unload(a24);
  FreeImage_Unload(b24);
  const double mse = squares / (double(w) * h * 3);
  // Identical pictures would divide by zero, so they score 99. If every byte is off by 5, the mean
  // square is 25 and the result about 34.2 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Stops with status 1 at the first picture whose reference, result or copy cannot be had, before
// any figures are printed.
int Quality(const wxString& source, const wxString& destination, int count,
            const wxString& others) {
  wxArrayString pictures;
  ListImageFiles(source, pictures);
  pictures.Sort();
  double worstCopy = 99, worstResult = 99, sumCopy = 0, sumResult = 0;
  double worstOther = 99, sumOther = 0;
  int measured = 0;
  for (size_t i = 0; i < pictures.size() && measured < count; ++i, ++measured) {
    FIBITMAP* full = pvLoadFiBitmapInProcess(pictures[i], false, 0, 0, 0);
    if (!full) return 1;
    const wxSize target = pvRescaleTarget(
        wxSize(int(FreeImage_GetWidth(full)), int(FreeImage_GetHeight(full))), kWidth, kHeight);
    FIBITMAP* reference =
        FreeImage_Rescale(full, target.GetWidth(), target.GetHeight(), FREE_IMAGE_FILTER(kFilter));
    FreeImage_Unload(full);
    // Taken before JPEG encoding, so its distance from the copy's figure shows what encoding
    // costs.
    FIBITMAP* result = pvRescaleThread::LoadRescaled(pictures[i], kWidth, kHeight, kFilter);
    const wxString copyPath = pvRescaleOutputPath(pictures[i], source, destination, "JPG");
    FIBITMAP* copy = FreeImage_Load(FIF_JPEG, pvPathBytes(copyPath).c_str(), 0);
    if (!reference || !result || !copy) return 1;
    FreeImage_FlipVertical(copy);  // the engine's rows are top first, the file's bottom first
    if (!others.empty()) {
      // Looked up by bare file name, extension included, directly in the other folder, whatever
      // subfolder the source is in.
      const wxString otherPath = others + "/" + wxFileName(pictures[i]).GetFullName();
      if (FIBITMAP* other = FreeImage_Load(FIF_JPEG, pvPathBytes(otherPath).c_str(), 0)) {
        FreeImage_FlipVertical(other);
        const double o = Psnr(reference, other);
        worstOther = std::min(worstOther, o);
        sumOther += o;
        FreeImage_Unload(other);
      }
    }
    const double r = Psnr(reference, result), c = Psnr(reference, copy);
    worstResult = std::min(worstResult, r);
    worstCopy = std::min(worstCopy, c);
    sumResult += r;
    sumCopy += c;
    FreeImage_Unload(reference);
    FreeImage_Unload(result);
    FreeImage_Unload(copy);
  }
  std::printf("PSNR against a bilinear rescale of the full decode, %d pictures:\n", measured);
  std::printf("  rescaled picture (before encoding): mean %.1f dB, worst %.1f dB\n",
              sumResult / measured, worstResult);
  std::printf("  written JPEG copy (quality 90):     mean %.1f dB, worst %.1f dB\n",
              sumCopy / measured, worstCopy);
  if (!others.empty())
    std::printf("  vipsthumbnail's copy (quality 90):  mean %.1f dB, worst %.1f dB\n",
                sumOther / measured, worstOther);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer toolkit;
  InitImageLibrary();
  if (argc >= 6 && std::strcmp(argv[1], "make-jpeg") == 0)
    return MakeJpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  // At least one task: with zero, Run would time an empty list and still report success.
  if (argc >= 5 && std::strcmp(argv[1], "run") == 0)
    return Run(pvPathFromBytes(argv[2]), pvPathFromBytes(argv[3]), std::max(1, std::atoi(argv[4])));
  // COUNT defaults to 10 and must be given whenever the fourth folder argument is.
  if (argc >= 4 && std::strcmp(argv[1], "psnr") == 0)
    return Quality(pvPathFromBytes(argv[2]), pvPathFromBytes(argv[3]),
                   argc >= 5 ? std::atoi(argv[4]) : 10,
                   argc >= 6 ? pvPathFromBytes(argv[5]) : wxString());
  std::fprintf(stderr,
               "usage: pv_rescale_bench make-jpeg PATH W H SEED | run SRC DST TASKS | "
               "psnr SRC DST [COUNT]\n");
  return 2;
}
