// pictova-decoder: decodes pictures for Pictova in a process of its own, so
// that a picture that crashes, hangs or exhausts the image library ends this
// process and not the viewer. Started by pvDecoderPool with the socket on
// descriptor 3, the shared memory for results on descriptor 4 and the memory
// limit in bytes, the program's process id and the processor seconds one
// decode may take as its arguments (engine/pvDecoderProtocol.h). It serves one
// request after another and ends when the program closes the socket.

#include <wx/init.h>
#include <wx/string.h>

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/pvArchiveListing.h"
#include "engine/pvArchiveMember.h"
#include "engine/pvArchiveReader.h"
#include "engine/pvBitmapWire.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvDecoderProtocol.h"
#include "engine/pvImageEngine.h"
#include "engine/pvPathBytes.h"

#ifdef PV_DECODER_FAULTS
#include <cstdlib>
#include <thread>
#endif

namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizer builds map terabytes of shadow memory, which any data limit
// refuses; their limits come through the sanitizer's options instead
// (pvDecoderPool sets them).
void LimitMemory(size_t bytes) {
  if (bytes == 0) return;
  const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
  setrlimit(RLIMIT_DATA, &limit);
}
#else
void LimitMemory(size_t) {}
#endif

// A decoder never outlives the program: killed with it, or ended at once
// when the program was already gone before the request took effect.
void EndWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (parent > 0 && ::getppid() != parent) _exit(0);
}

// A backstop should the program's end go unnoticed all the same: one decode
// may use this much processor time on top of what the process used before.
void LimitProcessorTimeOfNextDecode(long seconds) {
  if (seconds <= 0) return;
  rusage used{};
  rlimit limit{};
  if (::getrusage(RUSAGE_SELF, &used) != 0 || ::getrlimit(RLIMIT_CPU, &limit) != 0) return;
  const rlim_t spent = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
  limit.rlim_cur = spent + rlim_t(seconds);
  if (limit.rlim_max != RLIM_INFINITY) limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
  ::setrlimit(RLIMIT_CPU, &limit);
}

#ifdef PV_DECODER_FAULTS
// The test build of the decoder misbehaves on request, by the location's
// name, so that the program's side of a crash and a hang can be tested.
void MisbehaveFor(const std::string& location) {
  if (location.find("crash-the-decoder") != std::string::npos) std::abort();
  if (location.find("hang-the-decoder") != std::string::npos) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // Busy for ever, as a decoder caught in a loop of the image library.
  if (location.find("spin-the-decoder") != std::string::npos) {
    for (volatile unsigned long n = 0;; n = n + 1) {
    }
  }
}
#else
void MisbehaveFor(const std::string&) {}
#endif

// The shared memory results go through. It stays mapped and keeps its pages
// between results: fresh pages cost far more to touch than reused ones. It
// grows to the largest result and shrinks back after a huge one.
class SharedOut {
 public:
  /// Room for `size` bytes at the start of the memory; null when there is none.
  unsigned char* Reserve(size_t size) {
    const size_t wanted = std::max(size, kKept);
    if (map && (capacity == wanted || (size <= capacity && capacity <= kKept))) return map;
    Release();
    if (ftruncate(kDecoderMemoryFd, off_t(wanted)) != 0) return nullptr;
    void* mapped = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_SHARED, kDecoderMemoryFd, 0);
    if (mapped == MAP_FAILED) return nullptr;
    map = static_cast<unsigned char*>(mapped);
    capacity = wanted;
    return map;
  }

 private:
  // Results up to this size keep their pages for the next one.
  static constexpr size_t kKept = size_t(128) << 20;

  void Release() {
    if (map) munmap(map, capacity);
    map = nullptr;
    capacity = 0;
  }

  unsigned char* map = nullptr;
  size_t capacity = 0;
};

// Puts the bitmap into the shared memory; its size, or 0 when it does not fit.
uint64_t Publish(SharedOut& out, FIBITMAP* dib) {
  const size_t size = pvBitmapWireSize(dib);
  unsigned char* at = size != 0 ? out.Reserve(size) : nullptr;
  return at && pvWriteBitmapWire(dib, at, size) ? size : 0;
}

// Lists the archive a listing request names into the shared memory; the
// reply to send.
std::string ListArchive(SharedOut& out, const pvDecoderRequest& request) {
  pvArchiveListing listing;
  pvListArchiveHere(pvPathFromBytes(request.location), pvArchiveLocation::Kind(request.archiveKind),
                    listing);
  const std::string bytes = listing.Serialize();
  pvDecoderReply reply;
  reply.listing = true;
  if (unsigned char* at = out.Reserve(bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), at);
    reply.bitmapSize = bytes.size();
  }
  return pvEncodeDecoderReply(reply);
}

}  // namespace

int main(int argc, char** argv) {
  EndWithParent(argc > 2 ? pid_t(std::strtol(argv[2], nullptr, 10)) : 0);
  const long cpuSeconds = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
  const size_t memoryLimit = argc > 1 ? size_t(std::strtoull(argv[1], nullptr, 10)) : 0;
  LimitMemory(memoryLimit);
  pvMarkDecoderProcess();
  // Decoding allocates and frees the same large buffers for every picture;
  // kept in the heap, their pages are reused instead of coming fresh from
  // the system each time, which costs more than the decode on some machines.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  wxInitializer wx;
  if (!wx.IsOk()) return 2;
  pvUsePathBytesForFileNames();
  InitImageLibrary();
  pvSetDecodeMemoryLimit(memoryLimit);

  std::vector<wxString> messages;
  pvSetImageMessageHandler([&messages](const wxString& text, bool) { messages.push_back(text); });

  SharedOut shared;
  pvDecoderRequest request;
  while (pvReadDecoderRequest(kDecoderSocketFd, request) == pvFrameRead::Ok) {
    LimitProcessorTimeOfNextDecode(cpuSeconds);
    MisbehaveFor(request.location);
    messages.clear();
    pvSetArchiveMemberLimit(size_t(request.archiveMemberLimit));
    if (request.listing) {
      if (!pvSendAll(kDecoderSocketFd, ListArchive(shared, request))) break;
      continue;
    }
    FIBITMAP* dib = pvLoadFiBitmapInProcess(pvPathFromBytes(request.location), request.inArchive,
                                            request.width, request.height, request.fast);
    pvDecoderReply reply;
    if (dib) {
      reply.bitmapSize = Publish(shared, dib);
      reply.hasBitmap = reply.bitmapSize != 0;
      FreeImage_Unload(dib);
    }
    for (const wxString& text : messages) reply.messages.push_back(std::string(text.utf8_str()));
    if (!pvSendAll(kDecoderSocketFd, pvEncodeDecoderReply(reply))) break;
  }
  // Nothing is left to clean up that the system does not take back; the
  // library's shut-down and the exit-time leak search would only cost time.
  _exit(0);
}
