/*
 * Writes trace lines to stderr, or to a sink when one is set. The flag, the lock and the sink are
 * function-local statics, created on first use, so tracing also works while other static objects
 * are being constructed. pvTrace tests the atomic flag before anything else, so a disabled trace
 * takes no lock; an enabled one holds the lock until its line is out.
 */
#include "engine/pvTrace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <unistd.h>

namespace {

bool TraceWantedByEnvironment() {
  const char* own = std::getenv("PICTOVA_TRACE");
  // An empty value or "0" does not force tracing off: WXTRACE can still enable it.
  if (own && *own && std::strcmp(own, "0") != 0) return true;
  const char* wx = std::getenv("WXTRACE");
  return wx && std::strstr(wx, "pictova") != nullptr;
}

std::atomic<bool>& Enabled() {
  static std::atomic<bool> enabled{TraceWantedByEnvironment()};
  return enabled;
}

std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const wxString&)>& Sink() {
  static std::function<void(const wxString&)> sink;
  return sink;
}

double MillisecondsSinceProcessStart() {
  // CLOCK_BOOTTIME minus the process start time read from /proc would be
  // exact; the static below is initialised during start-up, long before the
  // first picture, which is what the benchmarks compare against.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Worked out once, on the first call. If /proc yields no usable value, the time of that call
  // stands in as the start.
  static const timespec start = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The process start in clock ticks since boot is field 22 of /proc/self/stat.
    if (FILE* f = std::fopen("/proc/self/stat", "r")) {
      char buf[1024] = {0};
      size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      buf[n] = 0;
      // The command name in field 2 may itself contain blanks and brackets, so counting starts at
      // the last closing bracket.
      const char* p = std::strrchr(buf, ')');
      unsigned long long ticks = 0;
      int field = 2;
      for (; p && *p; ++p) {
        if (*p == ' ' && ++field == 22) {
          ticks = std::strtoull(p + 1, nullptr, 10);
          break;
        }
      }
      long hz = sysconf(_SC_CLK_TCK);
      timespec boot{};
      clock_gettime(CLOCK_BOOTTIME, &boot);
      if (ticks > 0 && hz > 0) {
        // With 100 ticks per second, a start at 250000 ticks and 2503.5 s since boot, the process
        // is 3.5 s old, so the start lies 3.5 s before the monotonic reading.
        double sinceStart = boot.tv_sec + boot.tv_nsec / 1e9 - double(ticks) / hz;
        double startMono = t.tv_sec + t.tv_nsec / 1e9 - sinceStart;
        if (startMono > 0) {
          t.tv_sec = time_t(startMono);
          t.tv_nsec = long((startMono - double(t.tv_sec)) * 1e9);
        }
      }
    }
    return t;
  }();
  return (now.tv_sec - start.tv_sec) * 1000.0 + (now.tv_nsec - start.tv_nsec) / 1e6;
}

}  // namespace

bool pvIsTraceEnabled() { return Enabled().load(std::memory_order_relaxed); }

void pvSetTraceEnabled(bool enabled) { Enabled().store(enabled); }

void pvSetTraceSink(std::function<void(const wxString&)> sink) {
  std::lock_guard<std::mutex> guard(SinkLock());
  Sink() = std::move(sink);
}

void pvTrace(const wxString& text) {
  if (!pvIsTraceEnabled()) return;
  std::lock_guard<std::mutex> guard(SinkLock());
  if (Sink()) {
    // The sink runs with the lock held, so it must not call pvTrace or pvSetTraceSink itself.
    Sink()(text);
    return;
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const int millis = int(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  std::fprintf(stderr, "%02d:%02d:%02d.%03d +%.1fms %s\n", local.tm_hour, local.tm_min,
               local.tm_sec, millis, MillisecondsSinceProcessStart(),
               static_cast<const char*>(text.utf8_str()));
  std::fflush(stderr);
}
