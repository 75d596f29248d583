// pv_engine_load_each ERRFILE TIMEOUT [WARM-UP FILE...]: reads file paths
// from stdin, one per line, and puts each through the image engine the way
// the program does (full size, fast preview, thumbnail and, for an archive,
// each of its first members) in a forked process of its own, so that a leak
// or a crash is that file's failure. Decoding runs in the engine's decoder
// processes (each child starts its own), so a picture that crashes the image
// library must come out as a clean failure here. For each path it writes
// one line to stdout: "ok", "leaked" (sanitizer builds: memory was lost),
// "crashed signal N" / "crashed exit N", or "timeout" after TIMEOUT seconds.
// The child's stderr (and its decoders') goes to ERRFILE, rewritten for
// each path.
//
// This process never decodes in a thread of a library's pool itself, so each
// child starts from a clean copy.

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/pvDecoderPool.h"
#include "engine/pvImageEngine.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define PV_ASAN 1
// A picture that claims gigapixels makes the library ask for more memory
// than exists; like the C library, the sanitizer's allocator must then
// return null instead of ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// Part of the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kLeaked = 42;

wxString ArchiveMark(const wxString& path) {
  const wxString lower = path.Lower();
  if (lower.EndsWith(".zip")) return "#zip:";
  if (lower.EndsWith(".tar")) return "#tar:";
  if (lower.EndsWith(".tar.gz") || lower.EndsWith(".tgz")) return "#gzip:#tar:";
  if (lower.EndsWith(".gz")) return "#gzip:";
  return wxString();
}

template <typename Stream>
void ListMembers(Stream& archive, std::vector<wxString>& members) {
  while (auto* raw = archive.GetNextEntry()) {
    std::unique_ptr<std::remove_pointer_t<decltype(raw)>> entry(raw);
    if (!entry->IsDir() && members.size() < 50) members.push_back(entry->GetName(wxPATH_WIN));
  }
}

// Member locations of an archive, as the archive tree forms them.
std::vector<wxString> MemberLocations(const wxString& path) {
  const wxString mark = ArchiveMark(path);
  if (mark.empty()) return {};
  const wxString url = wxFileSystem::FileNameToURL(wxFileName(path));
  if (mark == "#gzip:") return {url + mark};
  std::vector<wxString> members;
  wxLogNull quiet;
  if (mark == "#zip:") {
    wxZipInputStream zip(new wxFileInputStream(path));
    ListMembers(zip, members);
  } else if (mark == "#tar:") {
    wxTarInputStream tar(new wxFileInputStream(path));
    ListMembers(tar, members);
  } else {
    wxTarInputStream tar(new wxZlibInputStream(new wxFileInputStream(path)));
    ListMembers(tar, members);
  }
  std::vector<wxString> locations;
  for (const wxString& m : members) locations.push_back(url + mark + m);
  return locations;
}

void Exercise(const wxString& location, bool inArchive) {
  if (FIBITMAP* full = LoadFiBitmap(location, inArchive, 0, 0, 0)) {
    wxImage image;
    FiBitmapToImage(full, image);
    GetGpsLatitude(full);
    GetGpsLongitude(full);
    GetOriginalJpegSize(full);
    FreeImage_Unload(full);
  }
  if (FIBITMAP* fast = LoadFiBitmap(location, inArchive, 1000, 800, 64)) FreeImage_Unload(fast);
  LoadThumbnailImage(location, inArchive, 100, 100);
}

void ExerciseFile(const wxString& path) {
  Exercise(path, false);
  for (const wxString& location : MemberLocations(path)) Exercise(location, true);
  pvTakeImageMessages();
}

[[noreturn]] void Child(const wxString& path, const char* errFile) {
  const int err = open(errFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (err >= 0) dup2(err, 2);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 1);
#if PV_ASAN
  const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
  ExerciseFile(path);
#if PV_ASAN
  // A full leak search costs far more than the loads; it runs only when the
  // heap grew, which a leak must make it do.
  if (__sanitizer_get_current_allocated_bytes() > before &&
      __lsan_do_recoverable_leak_check() != 0) {
    _exit(kLeaked);
  }
#endif
  // End this child's decoder now rather than leave it to notice the closed
  // socket, and skip the exit-time leak search as well.
  pvDecoderPool::Get().Shutdown();
  _exit(0);
}

std::string Outcome(pid_t pid, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "timeout";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFSIGNALED(status)) return "crashed signal " + std::to_string(WTERMSIG(status));
  const int code = WEXITSTATUS(status);
  if (code == 0) return "ok";
  if (code == kLeaked) return "leaked";
  return "crashed exit " + std::to_string(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* errFile = argv[1];
  const int timeout = std::max(1, std::atoi(argv[2]));
  wxInitializer wx;
  if (!wx.IsOk()) return 2;
  InitImageLibrary();
  // The libraries set up state of their own on first use (metadata tables,
  // converters); doing it here keeps it out of every child's count.
  for (int i = 3; i < argc; ++i) ExerciseFile(wxString::FromUTF8(argv[i]));
  std::string line;
  while (std::getline(std::cin, line)) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) Child(wxString::FromUTF8(line.c_str()), errFile);
    std::cout << (pid < 0 ? std::string("crashed fork") : Outcome(pid, timeout)) << std::endl;
  }
  return 0;
}
