#include "engine/pvDecoderPool.h"
#include "engine/pvPathBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <thread>
#include <utility>

#include "engine/pvArchiveMember.h"
#include "engine/pvBitmapWire.h"
#include "engine/pvDecoderProtocol.h"
#include "engine/pvTrace.h"

#include <wx/thread.h>

extern char** environ;

namespace {

// Real photographs of a hundred megapixels and camera raw developments
// finish well within this on a slow machine; a decoder that is still busy
// after it is stuck.
constexpr std::chrono::milliseconds kDefaultTimeLimit{60000};
// Enough for the largest pictures the program can show (FreeImage holds a
// 16-bit RGBA picture of 200 megapixels in 1.6 GB), small enough that a
// decompression bomb stops long before the machine runs short: at most half
// the machine's memory, but never less than 1 GB.
size_t DefaultMemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const size_t half = pages > 0 && pageSize > 0 ? size_t(pages) / 2 * size_t(pageSize) : 0;
  return std::clamp(half, size_t(1) << 30, size_t(4) << 30);
}

// The GUI thread is frozen while it waits; a picture that needs longer than
// this even for a preview is not worth a frozen window.
constexpr std::chrono::milliseconds kMainThreadTimeLimit{15000};
// How often a waiting thread looks whether its wait has been given up.
constexpr std::chrono::milliseconds kWaitSlice{50};

std::atomic<bool> gDecoderProcess{false};

// Set by a signal handler when the program closes: every wait ends at once.
std::atomic<bool> gClosing{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// Raised to end the waits under way while later ones run as usual.
std::atomic<long> gInterruptEpoch{0};

bool Interrupted(long epoch) { return gClosing.load() || gInterruptEpoch.load() != epoch; }

// A decoder asks to be ended with the thread that started it
// (PR_SET_PDEATHSIG follows the thread, not the process), so every decoder
// is started by one thread of the pool's own, which lives as long as the
// process.
struct SpawnJob {
  const std::function<void()>* work;
  bool done = false;
};

struct Spawner {
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable finished;
  std::deque<SpawnJob*> jobs;
  Spawner* inherited = nullptr;  // a parent's, kept reachable after fork
};

// Never destroyed: the thread never ends. A child made by fork starts
// afresh, since neither the thread nor the state of its locks comes along.
std::atomic<Spawner*> gSpawner{nullptr};
std::atomic<Spawner*> gInheritedSpawner{nullptr};
std::mutex gSpawnerCreation;

void ForgetSpawnerInChild() {
  gInheritedSpawner = gSpawner.exchange(nullptr);
  new (&gSpawnerCreation) std::mutex;
}

Spawner* TheSpawner() {
  if (Spawner* spawner = gSpawner.load()) return spawner;
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, ForgetSpawnerInChild); });
  std::lock_guard<std::mutex> guard(gSpawnerCreation);
  if (Spawner* spawner = gSpawner.load()) return spawner;
  auto* spawner = new Spawner;
  spawner->inherited = gInheritedSpawner.load();
  std::thread([spawner] {
    std::unique_lock<std::mutex> lock(spawner->lock);
    for (;;) {
      spawner->wake.wait(lock, [spawner] { return !spawner->jobs.empty(); });
      SpawnJob* next = spawner->jobs.front();
      spawner->jobs.pop_front();
      lock.unlock();
      (*next->work)();
      lock.lock();
      next->done = true;
      spawner->finished.notify_all();
    }
  }).detach();
  gSpawner = spawner;
  return spawner;
}

void RunOnLastingThread(const std::function<void()>& job) {
  Spawner* spawner = TheSpawner();
  SpawnJob mine{&job};
  std::unique_lock<std::mutex> guard(spawner->lock);
  spawner->jobs.push_back(&mine);
  spawner->wake.notify_one();
  spawner->finished.wait(guard, [&] { return mine.done; });
}

// What tells one version of a file from another: a file replaced or
// rewritten since a failed decode is worth another try.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

FileIdentity IdentityOf(const pvDecodeRequest& request) {
  wxString path = request.location;
  pvArchiveLocation where;
  if (request.inArchive && pvParseArchiveLocation(request.location, where))
    path = where.archivePath;
  FileIdentity identity;
  struct stat st {};
  if (::stat(pvPathBytes(path).c_str(), &st) == 0) {
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
  }
  return identity;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kSanitizerOptions = "ASAN_OPTIONS";
#elif defined(__SANITIZE_THREAD__)
constexpr const char* kSanitizerOptions = "TSAN_OPTIONS";
#else
constexpr const char* kSanitizerOptions = nullptr;
#endif

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string NextToThisProgram() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string self(buffer, size_t(length));
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return std::string();
  return self.substr(0, slash + 1) + "pictova-decoder";
}

std::string InstalledBesideThisProgram(const std::string& beside) {
  const size_t slash = beside.rfind('/');
  if (slash == std::string::npos) return std::string();
  return pvInstalledDecoderPath(beside.substr(0, slash));
}

std::string FindProgram(const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  if (const char* fromEnvironment = std::getenv("PICTOVA_DECODER")) {
    if (*fromEnvironment) return fromEnvironment;
  }
  const std::string beside = NextToThisProgram();
  if (IsExecutable(beside)) return beside;
  const std::string installed = InstalledBesideThisProgram(beside);
  if (IsExecutable(installed)) return installed;
#ifdef PV_DECODER_BUILD_PATH
  if (IsExecutable(PV_DECODER_BUILD_PATH)) return PV_DECODER_BUILD_PATH;
#endif
  return beside;
}

// The decoder's environment: ours, and in sanitizer builds (where an address
// space limit would stop the sanitizer's own shadow mappings) the
// sanitizer's allocation limits in place of the decoder's own limit.
std::vector<std::string> DecoderEnvironment(size_t memoryLimit) {
  std::vector<std::string> entries;
  std::string options;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text(*entry);
    if (kSanitizerOptions && text.rfind(std::string(kSanitizerOptions) + "=", 0) == 0) {
      options = text.substr(std::string(kSanitizerOptions).size() + 1);
      continue;
    }
    entries.push_back(text);
  }
  if (kSanitizerOptions) {
    if (memoryLimit != 0) {
      const std::string mb = std::to_string(std::max<size_t>(memoryLimit >> 20, 1));
      options += std::string(options.empty() ? "" : ":") + "allocator_may_return_null=1" +
                 ":max_allocation_size_mb=" + mb + ":hard_rss_limit_mb=" + mb;
    }
    if (!options.empty()) entries.push_back(std::string(kSanitizerOptions) + "=" + options);
  }
  return entries;
}

}  // namespace

struct pvDecoderPool::Worker {
  pid_t pid = -1;
  int socket = -1;
  int memory = -1;
  int generation = 0;
  // The decoder's shared memory as mapped here, remapped when it changes size.
  void* view = nullptr;
  size_t viewSize = 0;

  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  ~Worker() {
    CloseDescriptors();
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (pvIsTraceEnabled() && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        pvTrace(wxString::Format("decoder %d ended with status 0x%x", int(pid), status));
      }
    }
  }

  void CloseDescriptors() {
    if (view) ::munmap(view, viewSize);
    view = nullptr;
    viewSize = 0;
    if (socket >= 0) ::close(socket);
    if (memory >= 0) ::close(memory);
    socket = memory = -1;
  }

  // An idle decoder never writes: anything to read means it has gone. Its
  // socket may outlive it for a moment (a process it started may still hold
  // the other end), so its exit is asked for as well.
  bool IsAlive() {
    pollfd gone{socket, POLLIN, 0};
    if (::poll(&gone, 1, 0) != 0) return false;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    return true;
  }

  // A copy inherited through fork belongs to the parent: let go of the
  // descriptors without touching the parent's process.
  void Detach() {
    CloseDescriptors();
    pid = -1;
  }
};

struct pvDecoderPool::PictureRecord {
  enum Failure { None, Broke };
  bool busy = false;
  Failure failure = None;
  FileIdentity identity;
};

std::string pvInstalledDecoderPath(const std::string& programFolder) {
#ifdef PV_DECODER_FROM_BINDIR
  return programFolder + "/" PV_DECODER_FROM_BINDIR;
#else
  (void)programFolder;
  return std::string();
#endif
}

void pvMarkDecoderProcess() { gDecoderProcess = true; }
bool pvIsDecoderProcess() { return gDecoderProcess; }

pvDecoderPool& pvDecoderPool::Get() {
  // Never destroyed: threads that outlive main's return may still decode.
  static pvDecoderPool* pool = new pvDecoderPool;
  return *pool;
}

pvDecoderPool::pvDecoderPool()
    : owner(::getpid()),
      maxCount(int(std::clamp(std::thread::hardware_concurrency(), 4u, 8u))),
      timeLimit(kDefaultTimeLimit),
      memoryLimit(DefaultMemoryLimit()) {}

void pvDecoderPool::ForgetInheritedLocked() {
  if (owner == ::getpid()) return;
  for (std::unique_ptr<Worker>& worker : idle) worker->Detach();
  idle.clear();
  running = 0;
  owner = ::getpid();
}

std::unique_ptr<pvDecoderPool::Worker> pvDecoderPool::Spawn(size_t limit, int gen) const {
  std::unique_ptr<Worker> worker;
  RunOnLastingThread([&] { worker = SpawnHere(limit, gen); });
  return worker;
}

std::unique_ptr<pvDecoderPool::Worker> pvDecoderPool::SpawnHere(size_t limit, int gen) const {
  std::string path;
  long cpuSeconds = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    path = FindProgram(program);
    // Processor time for one decode: a backstop for a decoder left spinning
    // should its parent's end go unnoticed.
    cpuSeconds = long(std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count()) * 2 + 10;
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  auto worker = std::make_unique<Worker>();
  worker->generation = gen;
  worker->socket = pair[0];
  worker->memory = ::memfd_create("pictova-decode", MFD_CLOEXEC);
  // Kept above the decoder's fixed numbers so that the moves below never
  // overwrite one another.
  const int theirs = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  ::close(pair[1]);
  if (worker->memory < 0 || theirs < 0) {
    if (theirs >= 0) ::close(theirs);
    return nullptr;
  }
  const int memory = ::fcntl(worker->memory, F_DUPFD_CLOEXEC, 10);
  if (memory < 0) {
    ::close(theirs);
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs, kDecoderSocketFd);
  posix_spawn_file_actions_adddup2(&actions, memory, kDecoderMemoryFd);
  // Descriptors that others opened without close-on-exec stay with us.
  posix_spawn_file_actions_addclosefrom_np(&actions, kDecoderMemoryFd + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string limitText = std::to_string(limit);
  std::string parentText = std::to_string(::getpid());
  std::string cpuText = std::to_string(cpuSeconds);
  std::vector<char*> argv = {&path[0], &limitText[0], &parentText[0], &cpuText[0], nullptr};
  std::vector<std::string> environment = DecoderEnvironment(limit);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(&entry[0]);
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int failed =
      ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(theirs);
  ::close(memory);
  if (failed != 0) {
    if (pvIsTraceEnabled()) {
      pvTrace(wxString::Format("cannot start the decoder %s: %s", wxString::FromUTF8(path),
                               wxString::FromUTF8(std::strerror(failed))));
    }
    return nullptr;
  }
  worker->pid = pid;
  return worker;
}

std::unique_ptr<pvDecoderPool::Worker> pvDecoderPool::Acquire(long epoch, bool& interrupted) {
  interrupted = false;
  std::unique_lock<std::mutex> guard(lock);
  ForgetInheritedLocked();
  for (;;) {
    while (!idle.empty()) {
      std::unique_ptr<Worker> worker = std::move(idle.back());
      idle.pop_back();
      if (worker->generation == generation && worker->IsAlive()) return worker;
      // Gone while idle, or started under settings that have changed since.
      --running;
      guard.unlock();
      worker.reset();
      guard.lock();
    }
    if (running < maxCount) break;
    if (Interrupted(epoch)) {
      interrupted = true;
      return nullptr;
    }
    freed.wait_for(guard, kWaitSlice);
  }
  ++running;
  const size_t limit = memoryLimit;
  const int gen = generation;
  guard.unlock();
  std::unique_ptr<Worker> worker = Spawn(limit, gen);
  if (!worker) {
    guard.lock();
    --running;
    freed.notify_one();
  }
  return worker;
}

void pvDecoderPool::Release(std::unique_ptr<Worker> worker, bool healthy) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (owner != ::getpid()) {
      worker->Detach();
      return;
    }
    if (healthy && worker->generation == generation) {
      idle.push_back(std::move(worker));
    } else {
      --running;
    }
    freed.notify_one();
  }
  worker.reset();
}

pvDecodeOutcome pvDecoderPool::Exchange(Worker& worker, const pvDecoderRequest& wire,
                                        pvDecoderReply& reply, bool& sent,
                                        std::chrono::milliseconds limit, long epoch) {
  if (!worker.IsAlive()) return pvDecodeOutcome::Crashed;
  sent = pvSendAll(worker.socket, pvEncodeDecoderRequest(wire));
  if (!sent) return pvDecodeOutcome::Crashed;
  ++requestCount;

  // The answer is awaited in slices, so that a wait given up (the program
  // closing) ends at once whatever the decoder does.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (Interrupted(epoch)) return pvDecodeOutcome::Interrupted;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return pvDecodeOutcome::TimedOut;
    pollfd answer{worker.socket, POLLIN, 0};
    const int ready = ::poll(&answer, 1, int(std::min(left, kWaitSlice).count()) + 1);
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) return pvDecodeOutcome::Crashed;
  }
  const pvFrameRead read = pvReadDecoderReply(worker.socket, deadline, reply);
  if (read == pvFrameRead::TimedOut) return pvDecodeOutcome::TimedOut;
  if (read != pvFrameRead::Ok) return pvDecodeOutcome::Crashed;
  return pvDecodeOutcome::Decoded;
}

pvDecodeOutcome pvDecoderPool::RunOn(Worker& worker, const pvDecodeRequest& request,
                                     FIBITMAP*& result, std::vector<wxString>& messages, bool& sent,
                                     std::chrono::milliseconds limit, long epoch) {
  pvDecoderRequest wire;
  wire.location = pvPathBytes(request.location);
  wire.inArchive = request.inArchive;
  wire.width = request.width;
  wire.height = request.height;
  wire.fast = request.fast;
  wire.archiveMemberLimit = pvGetArchiveMemberLimit();
  pvDecoderReply reply;
  const pvDecodeOutcome exchanged = Exchange(worker, wire, reply, sent, limit, epoch);
  if (exchanged != pvDecodeOutcome::Decoded) return exchanged;
  for (const std::string& message : reply.messages) {
    wxString text = wxString::FromUTF8(message.c_str(), message.size());
    if (text.empty() && !message.empty()) text = wxString(message.c_str(), wxConvISO8859_1);
    messages.push_back(text);
  }
  if (!reply.hasBitmap) return pvDecodeOutcome::Decoded;

  struct stat st {};
  if (::fstat(worker.memory, &st) != 0 || reply.bitmapSize == 0 ||
      uint64_t(st.st_size) < reply.bitmapSize) {
    return pvDecodeOutcome::Crashed;
  }
  if (!worker.view || worker.viewSize != size_t(st.st_size)) {
    if (worker.view) ::munmap(worker.view, worker.viewSize);
    worker.viewSize = size_t(st.st_size);
    worker.view = ::mmap(nullptr, worker.viewSize, PROT_READ, MAP_SHARED, worker.memory, 0);
    if (worker.view == MAP_FAILED) {
      worker.view = nullptr;
      worker.viewSize = 0;
      return pvDecodeOutcome::Crashed;
    }
  }
  result =
      pvReadBitmapWire(static_cast<const unsigned char*>(worker.view), size_t(reply.bitmapSize));
  return pvDecodeOutcome::Decoded;
}

pvDecodeOutcome pvDecoderPool::RunListOn(Worker& worker, const wxString& path, int kind,
                                         std::vector<unsigned char>& listing, bool& sent,
                                         std::chrono::milliseconds limit, long epoch) {
  pvDecoderRequest wire;
  wire.listing = true;
  wire.archiveKind = kind;
  wire.location = pvPathBytes(path);
  wire.archiveMemberLimit = pvGetArchiveMemberLimit();
  pvDecoderReply reply;
  const pvDecodeOutcome exchanged = Exchange(worker, wire, reply, sent, limit, epoch);
  if (exchanged != pvDecodeOutcome::Decoded) return exchanged;
  if (!reply.listing) return pvDecodeOutcome::Crashed;
  struct stat st {};
  if (reply.bitmapSize == 0 || ::fstat(worker.memory, &st) != 0 ||
      uint64_t(st.st_size) < reply.bitmapSize) {
    return pvDecodeOutcome::Crashed;
  }
  void* view = ::mmap(nullptr, size_t(reply.bitmapSize), PROT_READ, MAP_SHARED, worker.memory, 0);
  if (view == MAP_FAILED) return pvDecodeOutcome::Crashed;
  const auto* bytes = static_cast<const unsigned char*>(view);
  listing.assign(bytes, bytes + reply.bitmapSize);
  ::munmap(view, size_t(reply.bitmapSize));
  return pvDecodeOutcome::Decoded;
}

pvDecodeOutcome pvDecoderPool::ListArchive(const wxString& path, int kind,
                                           std::vector<unsigned char>& listing) {
  listing.clear();
  const long epoch = gInterruptEpoch.load();
  if (Interrupted(epoch)) return pvDecodeOutcome::Interrupted;
  const std::chrono::milliseconds limit =
      wxThread::IsMain() ? GetMainThreadTimeLimit() : GetTimeLimit();
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool interrupted = false;
    std::unique_ptr<Worker> worker = Acquire(epoch, interrupted);
    if (interrupted) return pvDecodeOutcome::Interrupted;
    if (!worker) return pvDecodeOutcome::Unavailable;
    bool sent = false;
    const pvDecodeOutcome outcome = RunListOn(*worker, path, kind, listing, sent, limit, epoch);
    if (outcome != pvDecodeOutcome::Decoded && pvIsTraceEnabled()) {
      pvTrace(wxString::Format("decoder %d failed listing %s", int(worker->pid), path));
    }
    Release(std::move(worker), outcome == pvDecodeOutcome::Decoded);
    if (outcome != pvDecodeOutcome::Crashed || sent) return outcome;
  }
  return pvDecodeOutcome::Crashed;
}

pvDecodeOutcome pvDecoderPool::DecodeOnce(const pvDecodeRequest& request, FIBITMAP*& result,
                                          std::vector<wxString>& messages,
                                          std::chrono::milliseconds limit, long epoch) {
  // A decoder that died while idle (killed from outside, say) is only found
  // out when the request cannot be sent; a fresh one then gets it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool interrupted = false;
    std::unique_ptr<Worker> worker = Acquire(epoch, interrupted);
    if (interrupted) return pvDecodeOutcome::Interrupted;
    if (!worker) return pvDecodeOutcome::Unavailable;
    bool sent = false;
    const pvDecodeOutcome outcome = RunOn(*worker, request, result, messages, sent, limit, epoch);
    if (outcome != pvDecodeOutcome::Decoded && pvIsTraceEnabled()) {
      const char* what = outcome == pvDecodeOutcome::TimedOut      ? "timed out"
                         : outcome == pvDecodeOutcome::Interrupted ? "was given up"
                                                                   : "died";
      pvTrace(wxString::Format("decoder %d %s on %s", int(worker->pid), what, request.location));
    }
    Release(std::move(worker), outcome == pvDecodeOutcome::Decoded);
    if (outcome != pvDecodeOutcome::Crashed || sent) return outcome;
  }
  return pvDecodeOutcome::Crashed;
}

pvDecodeOutcome pvDecoderPool::Decode(const pvDecodeRequest& request, FIBITMAP*& result,
                                      std::vector<wxString>& messages) {
  result = nullptr;
  messages.clear();
  const long epoch = gInterruptEpoch.load();
  if (Interrupted(epoch)) return pvDecodeOutcome::Interrupted;
  const std::chrono::milliseconds limit =
      wxThread::IsMain() ? GetMainThreadTimeLimit() : GetTimeLimit();
  const auto waitEnd = std::chrono::steady_clock::now() + limit;
  const FileIdentity identity = IdentityOf(request);
  const std::pair<wxString, bool> key(request.location, request.inArchive);
  {
    std::unique_lock<std::mutex> guard(recordLock);
    for (;;) {
      PictureRecord& record = records[key];
      if (!record.busy) {
        const bool same = record.identity == identity;
        if (same && record.failure == PictureRecord::Broke) return pvDecodeOutcome::FailedBefore;
        record.failure = PictureRecord::None;
        record.busy = true;
        break;
      }
      // Another thread decodes this picture: its outcome decides.
      if (Interrupted(epoch) || std::chrono::steady_clock::now() >= waitEnd)
        return pvDecodeOutcome::Interrupted;
      recordChanged.wait_for(guard, kWaitSlice);
    }
  }

  const pvDecodeOutcome outcome = DecodeOnce(request, result, messages, limit, epoch);

  {
    std::lock_guard<std::mutex> guard(recordLock);
    PictureRecord& record = records[key];
    record.busy = false;
    record.identity = identity;
    if (outcome == pvDecodeOutcome::Crashed || outcome == pvDecodeOutcome::TimedOut)
      record.failure = PictureRecord::Broke;
    else
      record.failure = PictureRecord::None;
    // Nothing worth keeping is forgotten at once.
    if (record.failure == PictureRecord::None) records.erase(key);
  }
  recordChanged.notify_all();
  return outcome;
}

void pvDecoderPool::ForgetFailures() {
  std::lock_guard<std::mutex> guard(recordLock);
  for (auto it = records.begin(); it != records.end();) {
    if (it->second.busy) {
      it->second.failure = PictureRecord::None;
      ++it;
    } else {
      it = records.erase(it);
    }
  }
}

void pvDecoderPool::InterruptWaits() {
  ++gInterruptEpoch;
  recordChanged.notify_all();
  freed.notify_all();
}

void pvDecoderPool::InterruptForGood() { gClosing = true; }

void pvDecoderPool::Prestart() {
  {
    std::lock_guard<std::mutex> guard(lock);
    ForgetInheritedLocked();
    if (running != 0) return;
    ++running;
  }
  std::unique_ptr<Worker> worker = Spawn(GetMemoryLimit(), [&] {
    std::lock_guard<std::mutex> guard(lock);
    return generation;
  }());
  if (worker) {
    Release(std::move(worker), true);
    return;
  }
  std::lock_guard<std::mutex> guard(lock);
  --running;
  freed.notify_one();
}

void pvDecoderPool::Shutdown() {
  ForgetFailures();
  std::vector<std::unique_ptr<Worker>> ending;
  {
    std::lock_guard<std::mutex> guard(lock);
    ForgetInheritedLocked();
    ++generation;
    running -= int(idle.size());
    ending.swap(idle);
    freed.notify_all();
  }
}

void pvDecoderPool::SetTimeLimit(std::chrono::milliseconds limit) {
  {
    std::lock_guard<std::mutex> guard(lock);
    timeLimit = std::max(limit, std::chrono::milliseconds(1));
  }
  // Pictures that ran out of time may succeed with more.
  ForgetFailures();
}

std::chrono::milliseconds pvDecoderPool::GetTimeLimit() const {
  std::lock_guard<std::mutex> guard(lock);
  return timeLimit;
}

std::chrono::milliseconds pvDecoderPool::GetMainThreadTimeLimit() const {
  return std::min(GetTimeLimit(), kMainThreadTimeLimit);
}

void pvDecoderPool::SetMemoryLimit(size_t bytes) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (memoryLimit == bytes) return;
    memoryLimit = bytes;
  }
  Shutdown();
}

size_t pvDecoderPool::GetMemoryLimit() const {
  std::lock_guard<std::mutex> guard(lock);
  return memoryLimit;
}

void pvDecoderPool::SetProgram(const std::string& path) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (program == path) return;
    program = path;
  }
  Shutdown();
}

std::string pvDecoderPool::GetProgram() const {
  std::lock_guard<std::mutex> guard(lock);
  return FindProgram(program);
}

int pvDecoderPool::GetRunningCount() const {
  std::lock_guard<std::mutex> guard(lock);
  return running;
}

std::vector<pid_t> pvDecoderPool::GetIdlePids() const {
  std::lock_guard<std::mutex> guard(lock);
  std::vector<pid_t> pids;
  for (const std::unique_ptr<Worker>& worker : idle) pids.push_back(worker->pid);
  return pids;
}
