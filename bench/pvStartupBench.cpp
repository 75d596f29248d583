// Helper of bench/startup.sh, which times the real program from process
// start to its first and its full-quality painted picture, and other viewers
// beside it. This helper makes the pieces to compare with, each in its own
// process:
//   pv_startup_bench make-jpeg PATH WIDTH HEIGHT
//       writes a photograph-like JPEG (quality 90): four quadrants of
//       distinct saturated colours with smooth light and shade and grain;
//   pv_startup_bench decode PATH WIDTH HEIGHT FAST RUNS
//       prints the median time in ms of the engine's decode of PATH for a
//       WIDTH x HEIGHT view (LoadFiBitmap, the loader's own call with FAST 0);
//   pv_startup_bench eighth PATH RUNS
//       prints the median time in ms of decoding PATH at 1/8 of its size by
//       libjpeg-turbo and by the engine's coefficient-skipping decoder, and
//       how many bytes of their pixels differ;
//   pv_startup_bench bare-frame [hold]
//       shows a bare 1000 x 618 frame painting the four quadrant colours and,
//       with PICTOVA_TRACE=1, traces "bare frame painted" at its first paint,
//       then ends (with hold: stays until killed, for the screen detector);
//   pv_startup_bench watch [--timeout MS] [--quiet MS] [--interval MS]
//                          [--log FILE] -- COMMAND [ARG...]
//       the screen detector: starts COMMAND in a process group of its own,
//       samples a sparse grid of the X screen after each draw, at most every
//       INTERVAL ms (default 2), and prints "SHOWN SETTLED WxH": ms from the
//       start (fork) to the first sample
//       where all four quadrant colours show in proportion (the whole
//       picture is on the screen), ms to the last change of the picture's
//       sample points before QUIET ms (default 500) without change (the
//       final, full-quality picture), and the size the picture covers on
//       the screen. Then ends the command's group and waits until the
//       picture has left the screen. Exits 1 with "nan nan 0x0" when the
//       picture is not shown within TIMEOUT ms (default 20000). With
//       PV_WATCH_VERBOSE set it tells on stderr when the picture changed.

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#ifdef PV_STARTUP_BENCH_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <turbojpeg.h>

#include <fstream>
#include <iterator>

#include "engine/pvImageEngine.h"
#include "engine/pvJpegDcDecoder.h"
#include "engine/pvTrace.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The test picture's quadrants, top left, top right, bottom left, bottom
// right. Saturated colours that toolkit themes do not paint window furniture
// in, far enough apart (and from the usual selection blues) that the screen
// detector tells each one from everything else at any scale.
constexpr std::array<Rgb, 4> kQuadrantColours{
    {{220, 40, 200}, {50, 190, 40}, {245, 140, 20}, {30, 210, 230}}};
// Largest channel difference of a screen sample from its quadrant's colour:
// the picture's light and shade (16) and grain (12, smoothed away by most
// scalers) plus the JPEG's error and the blend at quadrant borders stay below.
constexpr int kColourTolerance = 48;

int QuadrantOf(const Rgb& c) {
  for (size_t i = 0; i < kQuadrantColours.size(); ++i) {
    const Rgb& q = kQuadrantColours[i];
    if (std::abs(c.r - q.r) <= kColourTolerance && std::abs(c.g - q.g) <= kColourTolerance &&
        std::abs(c.b - q.b) <= kColourTolerance)
      return int(i);
  }
  return -1;
}

bool MakeJpeg(const char* path, int width, int height) {
  FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
  if (!dib) return false;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> grain(-12, 12);
  // Broad light and shade, as hills and clouds give, so the coefficients
  // vary like a photograph's; the grain keeps the entropy coder busy.
  std::vector<double> across(width), down(height);
  for (int x = 0; x < width; ++x) across[x] = std::sin(x * 6.2832 / (width / 3.0));
  for (int y = 0; y < height; ++y) down[y] = std::cos(y * 6.2832 / (height / 2.5));
  auto clamp = [](int v) { return BYTE(std::clamp(v, 0, 255)); };
  for (int y = 0; y < height; ++y) {
    // FreeImage stores the bottom line first.
    const int row = height - 1 - y;
    BYTE* line = FreeImage_GetScanLine(dib, row);
    for (int x = 0; x < width; ++x) {
      const Rgb& c = kQuadrantColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
      const int shade = int(16 * across[x] * down[y]);
      line[FI_RGBA_RED] = clamp(c.r + shade + grain(random));
      line[FI_RGBA_GREEN] = clamp(c.g + shade + grain(random));
      line[FI_RGBA_BLUE] = clamp(c.b + shade + grain(random));
      line += 3;
    }
  }
  const bool ok = FreeImage_Save(FIF_JPEG, dib, path, 90);
  FreeImage_Unload(dib);
  return ok;
}

template <typename Decode>
double MedianMs(int runs, Decode decode) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!decode()) return -1;
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double Decode(const char* path, int width, int height, int fast, int runs) {
  // Let go after the timing, so that freeing is not timed.
  std::vector<FIBITMAP*> loaded;
  const double ms = MedianMs(runs, [&] {
    FIBITMAP* dib = LoadFiBitmap(wxString::FromUTF8(path), false, width, height, fast);
    if (dib) loaded.push_back(dib);
    return dib != nullptr;
  });
  for (FIBITMAP* dib : loaded) FreeImage_Unload(dib);
  return ms;
}

int Eighth(const char* path, int runs) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  tjhandle tj = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (!tj || tjDecompressHeader3(tj, bytes.data(), bytes.size(), &width, &height, &subsampling,
                                 &colorspace) != 0) {
    return 1;
  }
  const bool grey = colorspace == TJCS_GRAY;
  const int w = (width + 7) / 8, h = (height + 7) / 8, pitch = w * (grey ? 1 : 3);
  std::vector<unsigned char> turbo(size_t(pitch) * h), skipping(size_t(pitch) * h),
      coarse(size_t(pitch) * h);
  const double turboMs = MedianMs(runs, [&] {
    return tjDecompress2(tj, bytes.data(), bytes.size(), turbo.data(), w, pitch, h,
                         grey ? TJPF_GRAY : TJPF_BGR, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) == 0;
  });
  const double skippingMs = MedianMs(runs, [&] {
    return pvDecodeJpegDc(bytes.data(), bytes.size(), skipping.data(), w, h, pitch, grey, false);
  });
  const double coarseMs = MedianMs(runs, [&] {
    return pvDecodeJpegDc(bytes.data(), bytes.size(), coarse.data(), w, h, pitch, grey, true);
  });
  tjDestroy(tj);
  size_t differing = 0;
  for (size_t i = 0; i < turbo.size(); ++i) differing += turbo[i] != skipping[i];
  std::printf(
      "libjpeg-turbo 1/8 %.1f ms; skipping decoder %.1f ms (%.2f x), %zu of %zu bytes differ; "
      "with coarse colour %.1f ms (%.2f x)\n",
      turboMs, skippingMs, turboMs / skippingMs, differing, turbo.size(), coarseMs,
      turboMs / coarseMs);
  return skippingMs < 0 || coarseMs < 0 ? 1 : 0;
}

class BareFrameApp : public wxApp {
 public:
  bool OnInit() override {
    hold = argc >= 3 && argv[2] == "hold";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare", wxDefaultPosition, wxSize(1000, 618));
    auto* panel = new wxPanel(frame);
    panel->Bind(wxEVT_PAINT, [this, panel](wxPaintEvent&) {
      wxPaintDC dc(panel);
      // The picture's colours as flat fields, so the screen detector sees
      // the bare frame as it sees a viewer showing the picture.
      const wxSize size = panel->GetClientSize();
      dc.SetPen(*wxTRANSPARENT_PEN);
      for (int i = 0; i < 4; ++i) {
        const Rgb& c = kQuadrantColours[i];
        dc.SetBrush(wxBrush(wxColour(c.r, c.g, c.b)));
        const int w = size.x / 2, h = size.y / 2;
        dc.DrawRectangle(i % 2 ? w : 0, i / 2 ? h : 0, i % 2 ? size.x - w : w,
                         i / 2 ? size.y - h : h);
      }
      if (painted) return;
      painted = true;
      pvTrace("bare frame painted");
      if (!hold) CallAfter([] { wxTheApp->GetTopWindow()->Destroy(); });
    });
    frame->CreateStatusBar(7);
    frame->Centre();
    frame->Show();
    return true;
  }

 private:
  bool painted = false;
  bool hold = false;
};

#ifdef PV_STARTUP_BENCH_X11

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Reads a sparse grid of the root window: every kRowStep-th line, whole, and
// every kColumnStep-th pixel of it. Without a compositor the root window's
// contents are what is on the screen. All lines are asked for at once and
// come through shared memory when the server offers it, so a sample costs
// one round trip; and with the damage extension the grid is read only when
// something was drawn since the last read, so an idle screen costs nothing
// and the viewer being timed keeps the processors.
class ScreenGrid {
 public:
  static constexpr int kRowStep = 24;
  static constexpr int kColumnStep = 16;

  bool Open() {
    display = XOpenDisplay(nullptr);
    connection = xcb_connect(nullptr, nullptr);
    if (!display || xcb_connection_has_error(connection)) return false;
    root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    const Visual* visual = DefaultVisual(display, screen);
    masks = {visual->red_mask, visual->green_mask, visual->blue_mask};
    for (int y = kRowStep / 2; y < height; y += kRowStep) rows.push_back(y);
    columns = (width - kColumnStep / 2 + kColumnStep - 1) / kColumnStep;
    colours.resize(rows.size() * columns);
    pixels.resize(rows.size() * width);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (shm && shm->present && DefaultDepth(display, screen) >= 24) {
      const size_t bytes = pixels.size() * sizeof(uint32_t);
      const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* address = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (address != reinterpret_cast<void*>(-1)) {
        segment = xcb_generate_id(connection);
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_shm_attach_checked(connection, segment, uint32_t(id), 0));
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
          free(error);
          shmdt(address);
          segment = 0;
        } else {
          shared = static_cast<uint32_t*>(address);
        }
      }
    }
    int errorBase = 0;
    if (XDamageQueryExtension(display, &damageEvent, &errorBase)) {
      damage = XDamageCreate(display, root, XDamageReportNonEmpty);
      XSync(display, False);
    }
    return true;
  }
  ~ScreenGrid() {
    if (shared) {
      xcb_shm_detach(connection, segment);
      xcb_flush(connection);
      shmdt(shared);
    }
    if (connection) xcb_disconnect(connection);
    if (!display) return;
    if (damage) XDamageDestroy(display, damage);
    XCloseDisplay(display);
  }

  // True if something was drawn since the last call (always without the
  // damage extension).
  bool Drawn() {
    if (!damage) return true;
    bool drawn = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) drawn = true;
    }
    if (drawn) XDamageSubtract(display, damage, None, None);
    return drawn;
  }

  void Sample() {
    const uint32_t* lines = shared ? shared : pixels.data();
    if (shared) {
      std::vector<xcb_shm_get_image_cookie_t> cookies(rows.size());
      for (size_t r = 0; r < rows.size(); ++r)
        cookies[r] = xcb_shm_get_image(connection, root, 0, int16_t(rows[r]), uint16_t(width), 1,
                                       ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment,
                                       uint32_t(r * width * sizeof(uint32_t)));
      for (auto cookie : cookies) free(xcb_shm_get_image_reply(connection, cookie, nullptr));
    } else {
      std::vector<xcb_get_image_cookie_t> cookies(rows.size());
      for (size_t r = 0; r < rows.size(); ++r)
        cookies[r] = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, int16_t(rows[r]),
                                   uint16_t(width), 1, ~0u);
      for (size_t r = 0; r < rows.size(); ++r) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookies[r], nullptr);
        if (!reply) continue;
        const size_t bytes =
            std::min<size_t>(xcb_get_image_data_length(reply), width * sizeof(uint32_t));
        std::memcpy(pixels.data() + r * width, xcb_get_image_data(reply), bytes);
        free(reply);
      }
    }
    for (size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; c < columns; ++c) {
        const uint32_t p = lines[r * width + kColumnStep / 2 + c * kColumnStep];
        colours[r * columns + c] = {Channel(p, masks[0]), Channel(p, masks[1]),
                                    Channel(p, masks[2])};
      }
  }

  int Columns() const { return columns; }
  const std::vector<Rgb>& Colours() const { return colours; }

 private:
  static int Channel(uint32_t pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / max);
  }

  Display* display = nullptr;
  xcb_connection_t* connection = nullptr;
  Window root = 0;
  int width = 0, height = 0, columns = 0;
  std::array<unsigned long, 3> masks{};
  std::vector<int> rows;
  std::vector<Rgb> colours;
  std::vector<uint32_t> pixels;
  xcb_shm_seg_t segment = 0;
  uint32_t* shared = nullptr;
  Damage damage = 0;
  int damageEvent = 0;
};

// What one sample of the grid shows of the test picture.
struct PictureSighting {
  std::array<int, 4> counts{};
  // The picture's extent in grid points: lines and columns of the grid that
  // cross it, leaving out the few points of a thumbnail of it beside.
  int left = 0, top = 0, right = -1, bottom = -1;

  // All four quadrants show, in proportion: a picture painted in bands or
  // tiles is whole only once its last quadrant is about as big as the first.
  bool Whole() const {
    const int least = *std::min_element(counts.begin(), counts.end());
    const int most = *std::max_element(counts.begin(), counts.end());
    return least >= 6 && least * 10 >= most * 7;
  }
  int Any() const { return counts[0] + counts[1] + counts[2] + counts[3]; }
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  void Add(const PictureSighting& other) {
    if (other.right < other.left || other.bottom < other.top) return;
    if (right < left || bottom < top) {
      *this = other;
      return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
  }
};

PictureSighting Look(const ScreenGrid& grid) {
  PictureSighting seen;
  const auto& colours = grid.Colours();
  const int columns = grid.Columns(), lines = int(colours.size()) / columns;
  std::vector<int> perLine(lines), perColumn(columns);
  for (size_t i = 0; i < colours.size(); ++i) {
    const int q = QuadrantOf(colours[i]);
    if (q < 0) continue;
    ++seen.counts[q];
    ++perLine[int(i) / columns];
    ++perColumn[int(i) % columns];
  }
  constexpr int kFew = 4;
  auto first = [](const std::vector<int>& v) {
    return int(std::find_if(v.begin(), v.end(), [](int n) { return n > kFew; }) - v.begin());
  };
  auto last = [](const std::vector<int>& v) {
    return int(v.rend() - std::find_if(v.rbegin(), v.rend(), [](int n) { return n > kFew; })) - 1;
  };
  seen.left = first(perColumn);
  seen.right = last(perColumn);
  seen.top = first(perLine);
  seen.bottom = last(perLine);
  return seen;
}

// Sample points of the picture's extent whose colour moved: a preview
// replaced by the full-quality picture, a picture growing, moving or going.
int ChangedPoints(const std::vector<Rgb>& before, const std::vector<Rgb>& now, int columns,
                  const PictureSighting& extent) {
  int changed = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (!extent.Contains(int(i) % columns, int(i) / columns)) continue;
    const int d = std::abs(before[i].r - now[i].r) + std::abs(before[i].g - now[i].g) +
                  std::abs(before[i].b - now[i].b);
    if (d > 24) ++changed;
  }
  return changed;
}

void SleepUntil(double ms) {
  timespec t{};
  t.tv_sec = time_t(ms / 1000);
  t.tv_nsec = long((ms - t.tv_sec * 1000.0) * 1e6);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

// The processes whose parent we are: the command and, as a subreaper, those
// of its descendants that lost their own parent.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = pid_t(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    char path[64], line[512] = {0};
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) continue;
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // "pid (name) state ppid ...", and the name may hold blanks and brackets.
    const char* end = std::strrchr(line, ')');
    char state = 0;
    int parent = 0;
    if (end && std::sscanf(end + 1, " %c %d", &state, &parent) == 2 && parent == self)
      children.push_back(pid);
  }
  closedir(proc);
  return children;
}

// Reaps ended children without waiting; true if CHILD was among them.
bool Reap(pid_t child) {
  bool reaped = false;
  for (pid_t pid; (pid = waitpid(-1, nullptr, WNOHANG)) > 0;)
    if (pid == child) reaped = true;
  return reaped;
}

// Ends the command's process group and whatever of it we adopted, politely
// first, then after 3 s by force.
void EndAll(pid_t group) {
  const double start = Now();
  int signal = SIGTERM;
  kill(-group, signal);
  for (pid_t pid : Children()) kill(pid, signal);
  for (;;) {
    Reap(0);
    if (Children().empty()) return;
    if (Now() - start > 5000) {
      std::fprintf(stderr, "watch: some of the command's processes do not end\n");
      return;
    }
    if (signal == SIGTERM && Now() - start > 3000) {
      signal = SIGKILL;
      kill(-group, signal);
      for (pid_t pid : Children()) kill(pid, signal);
    }
    SleepUntil(Now() + 10);
  }
}

// Waits until no quadrant colour is on the screen, so a start never sees the
// previous one's picture; false if one stays.
bool WaitForCleanScreen(ScreenGrid& grid, double ms) {
  const double deadline = Now() + ms;
  for (;;) {
    grid.Sample();
    if (Look(grid).Any() < 6) return true;
    if (Now() > deadline) return false;
    SleepUntil(Now() + 20);
  }
}

int Watch(int argc, char** argv) {
  double timeout = 20000, quiet = 500, interval = 2;
  const char* log = "/dev/null";
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (i + 1 >= argc) return -1;
    if (std::strcmp(argv[i], "--timeout") == 0)
      timeout = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--quiet") == 0)
      quiet = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--interval") == 0)
      interval = std::max(0.5, std::atof(argv[++i]));
    else if (std::strcmp(argv[i], "--log") == 0)
      log = argv[++i];
    else
      return -1;
  }
  if (i + 1 >= argc) return -1;
  char** command = argv + i + 1;

  ScreenGrid grid;
  if (!grid.Open()) {
    std::fprintf(stderr, "watch: cannot open the X display\n");
    return 2;
  }
  if (!WaitForCleanScreen(grid, 3000)) {
    std::fprintf(stderr, "watch: the screen already shows the picture\n");
    std::printf("nan nan 0x0\n");
    return 1;
  }
  // Adopt whatever the command leaves behind, so all of it can be ended.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  grid.Drawn();
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    setpgid(0, 0);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execvp(command[0], command);
    _exit(127);
  }
  setpgid(child, child);

  // PV_WATCH_VERBOSE=1 tells on stderr when the picture changed and what
  // sampling cost.
  const bool verbose = std::getenv("PV_WATCH_VERBOSE") != nullptr;
  double shown = -1, lastChange = -1, next = Now(), sampled = 0, sampling = 0;
  int samples = 0;
  std::vector<Rgb> previous = grid.Colours();
  PictureSighting whole;
  bool childGone = false, settled = false;
  double goneAt = 0;
  const char* failure = "showed no whole picture in time";
  while (Now() - start < timeout) {
    next += interval;
    SleepUntil(std::max(next, Now() + 0.2));
    if (Reap(child)) {
      childGone = true;
      goneAt = Now();
    }
    // A command that handed the picture to a process of ours gets time; one
    // that left nothing behind has failed.
    if (childGone && shown < 0 && Now() - goneAt > 2000 && Children().empty()) {
      failure = "ended without showing the picture";
      break;
    }
    // Between draws the screen cannot have changed; the occasional read
    // anyway covers a server whose damage reports fall short.
    if (!grid.Drawn() && Now() - sampled < 50) continue;
    const double before = Now();
    grid.Sample();
    const double at = sampled = Now();
    ++samples;
    sampling += at - before;
    if (shown < 0) {
      const PictureSighting seen = Look(grid);
      if (seen.Whole()) {
        shown = lastChange = at;
        whole = seen;
        if (verbose)
          std::fprintf(stderr, "watch: %.1f ms: whole picture, grid points %d,%d to %d,%d\n",
                       at - start, seen.left, seen.top, seen.right, seen.bottom);
      }
    } else {
      const int changed = ChangedPoints(previous, grid.Colours(), grid.Columns(), whole);
      if (changed >= 2) {
        lastChange = at;
        whole.Add(Look(grid));
        if (verbose)
          std::fprintf(stderr, "watch: %.1f ms: %d points changed\n", at - start, changed);
      }
      if (at - lastChange >= quiet) {
        settled = true;
        break;
      }
    }
    previous = grid.Colours();
  }
  EndAll(child);
  if (verbose)
    std::fprintf(stderr, "watch: %d samples of %.2f ms on average\n", samples,
                 samples ? sampling / samples : 0.0);
  if (!WaitForCleanScreen(grid, 5000))
    std::fprintf(stderr, "watch: the picture stays on the screen after %s ended\n", command[0]);
  if (shown < 0) {
    std::fprintf(stderr, "watch: %s %s\n", command[0], failure);
    std::printf("nan nan 0x0\n");
    return 1;
  }
  char last[32] = "nan";
  if (settled)
    std::snprintf(last, sizeof last, "%.1f", lastChange - start);
  else
    std::fprintf(stderr, "watch: the picture of %s kept changing\n", command[0]);
  std::printf("%.1f %s %dx%d\n", shown - start, last,
              (whole.right - whole.left + 1) * ScreenGrid::kColumnStep,
              (whole.bottom - whole.top + 1) * ScreenGrid::kRowStep);
  return 0;
}

#endif

int Usage() {
  std::fprintf(stderr,
               "usage: pv_startup_bench make-jpeg PATH W H | decode PATH W H FAST RUNS | "
               "eighth PATH RUNS | "
               "bare-frame [hold] | watch [--timeout MS] [--quiet MS] [--interval MS] "
               "[--log FILE] -- COMMAND [ARG...]\n");
  return 2;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BareFrameApp);

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "bare-frame") == 0) return wxEntry(argc, argv);
#ifdef PV_STARTUP_BENCH_X11
  if (argc >= 2 && std::strcmp(argv[1], "watch") == 0) {
    const int status = Watch(argc, argv);
    return status < 0 ? Usage() : status;
  }
#endif
  if (argc == 5 && std::strcmp(argv[1], "make-jpeg") == 0) {
    FreeImage_Initialise(FALSE);
    const bool ok = MakeJpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    FreeImage_DeInitialise();
    return ok ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "eighth") == 0) {
    return Eighth(argv[2], std::max(1, std::atoi(argv[3])));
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
