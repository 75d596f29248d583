// Tests over the shared real-world samples; each skips when they are absent.

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <thread>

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

#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

#define PV_REQUIRE_REALDATA(dir)        \
  const wxString dir = pvRealDataDir(); \
  if (dir.empty()) GTEST_SKIP() << "no shared real-world samples here"

// Mean difference per channel between two bitmaps of the same size, over a
// grid of sample points.
double MeanDifference(FIBITMAP* a, FIBITMAP* b) {
  const int w = int(FreeImage_GetWidth(a));
  const int h = int(FreeImage_GetHeight(a));
  double total = 0;
  int samples = 0;
  for (int gy = 1; gy < 12; ++gy) {
    for (int gx = 1; gx < 12; ++gx) {
      const unsigned long ca = pvPixelColour(a, gx * w / 12, gy * h / 12);
      const unsigned long cb = pvPixelColour(b, gx * w / 12, gy * h / 12);
      for (int shift = 0; shift <= 16; shift += 8) {
        total += std::abs(int((ca >> shift) & 0xff) - int((cb >> shift) & 0xff));
        ++samples;
      }
    }
  }
  return total / samples;
}

TEST(RealData, AllEightOrientationsComeOutUpright) {
  PV_REQUIRE_REALDATA(root);
  const wxString folder = root + "/photos/exif-samples/orientation/";
  for (const char* shape : {"landscape", "portrait"}) {
    const wxSize upright = wxString(shape) == "landscape" ? wxSize(600, 450) : wxSize(450, 600);
    for (int box : {0, 150}) {
      const wxString first = folder + wxString::Format("%s_1.jpg", shape);
      pvBitmapPtr reference(LoadFiBitmap(first, false, box, box, 0));
      ASSERT_TRUE(reference) << first;
      for (int orientation = 1; orientation <= 8; ++orientation) {
        const wxString path = folder + wxString::Format("%s_%d.jpg", shape, orientation);
        SCOPED_TRACE(testing::Message() << path << " box " << box);
        pvBitmapPtr dib(LoadFiBitmap(path, false, box, box, 0));
        ASSERT_TRUE(dib);
        ASSERT_EQ(FreeImage_GetWidth(reference.get()), FreeImage_GetWidth(dib.get()));
        ASSERT_EQ(FreeImage_GetHeight(reference.get()), FreeImage_GetHeight(dib.get()));
        EXPECT_LT(MeanDifference(reference.get(), dib.get()), 20.0);
        if (box != 0) {
          EXPECT_EQ(upright, GetOriginalJpegSize(dib.get()));
        }
      }
    }
  }
}

TEST(RealData, GpsOfARealPhotograph) {
  PV_REQUIRE_REALDATA(root);
  pvBitmapPtr dib(LoadFiBitmap(root + "/photos/tahoe-gps.jpg", false, 320, 320, 64));
  ASSERT_TRUE(dib);
  EXPECT_NEAR(39.3067777777778, GetGpsLatitude(dib.get()), 1e-6);
  EXPECT_NEAR(-120.335069444444, GetGpsLongitude(dib.get()), 1e-6);
  EXPECT_EQ(wxSize(2048, 1536), GetOriginalJpegSize(dib.get()));
}

TEST(RealData, CameraRawGivesThePreviewOrAHalfSizePicture) {
  PV_REQUIRE_REALDATA(root);
  const struct {
    const char* file;
    int box;
    wxSize expect;  // (0, 0): nothing to show
  } cases[] = {
      {"raw/exiftool-t-images/FujiFilm.raf", 160, wxSize(160, 120)},  // embedded preview
      {"raw/exiftool-t-images/Nikon.nef", 160, wxSize(1519, 1007)},   // no preview: half size
      {"raw/exiftool-t-images/DNG.dng", 160, wxSize(1737, 1157)},
      {"raw/exiftool-t-images/Nikon.nef", 0, wxSize(3039, 2014)},  // full development
      {"raw/exiftool-t-images/CanonRaw.crw", 160, wxSize(0, 0)},   // pruned sample
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " box " << c.box);
    pvTakeImageMessages();
    pvBitmapPtr dib(LoadFiBitmap(root + "/" + c.file, false, c.box, c.box, 0));
    const std::vector<pvImageMessage> messages = pvTakeImageMessages();
    if (c.expect == wxSize(0, 0)) {
      EXPECT_FALSE(dib);
      EXPECT_FALSE(messages.empty());
      continue;
    }
    ASSERT_TRUE(dib);
    EXPECT_EQ(c.expect, wxSize(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get())));
    EXPECT_EQ(24u, FreeImage_GetBPP(dib.get()));
    // The failed preview attempt before the half-size one stays silent.
    for (const pvImageMessage& m : messages) ADD_FAILURE() << m.text;
  }
}

// Runs `action` with stderr redirected into a file; returns what arrived there.
std::string CaptureStderr(const std::function<void()>& action) {
  pvTempDir dir;
  const wxString path = dir.Join("stderr.txt");
  fflush(stderr);
  const int saved = dup(2);
  FILE* capture = fopen(path.utf8_str(), "w");
  dup2(fileno(capture), 2);
  action();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(capture);
  return pvReadFile(path);
}

TEST(RealData, LibTiffAndLibRawChatterStaysOffStderr) {
  PV_REQUIRE_REALDATA(root);
  const char* files[] = {
      "conformance/oiio-images/libtiffpic/caspian.tif",     // libtiff warnings
      "conformance/oiio-images/libtiffpic/text.tif",        // libtiff decode error
      "raw/exiv2-test-data/exiv2-canon-powershot-s40.crw",  // LibRaw data error
      "raw/exiftool-t-images/PhaseOne.iiq",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string err = CaptureStderr([&] {
      for (int box : {0, 160}) pvBitmapPtr(LoadFiBitmap(root + "/" + file, false, box, box, 0));
    });
    EXPECT_EQ("", err);
  }
  pvTakeImageMessages();
}

// ---------------------------------------------------------------------------
// Robustness: every sample through the engine, each in a child process so
// that a crash inside the library is that file's failure and not the run's.

// Files on which FreeImage itself crashes (inside libtiff). A later change
// isolates decoding in a separate process; until then they are listed here.
const std::set<std::string> kKnownCrashes = {
    // Segmentation fault inside libtiff.
    "photos/exiftool-t-images/ExifTool.tif",
    // FreeImage's TIFF codec copies the ICC profile after libtiff has freed
    // it; the sanitizer build stops there, a release build reads stale memory.
    "conformance/pillow/tiff_16bit_RGBa.tiff",
    "photos/exifr-fixtures/tif-with-iptc-icc-xmp.tif",
};

// Exit codes of the child.
constexpr int kChildOk = 0;
constexpr int kChildLeaked = 42;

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

// Member locations of an archive, as the archive tree would form them.
std::vector<wxString> MemberLocations(const wxString& path) {
  const wxString mark = ArchiveMark(path);
  if (mark.empty()) return {};
  const wxString url = pvFileUrl(path);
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

[[noreturn]] void RunChild(const wxString& path) {
#if PV_ASAN
  const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
  Exercise(path, false);
  for (const wxString& location : MemberLocations(path)) Exercise(location, true);
  pvTakeImageMessages();
#if PV_ASAN
  // A full leak search costs far more than the load itself; it runs only
  // when the heap grew, which a leak must make it do.
  if (__sanitizer_get_current_allocated_bytes() > before &&
      __lsan_do_recoverable_leak_check() != 0) {
    _exit(kChildLeaked);
  }
#endif
  _exit(kChildOk);
}

// Libraries set up some state of their own on first use (metadata tables,
// converters); doing that once here keeps it out of every child's count.
void WarmUp() {
  pvTempDir dir;
  const pvGpsPosition gps{1, 2, 3, 'N', 4, 5, 6, 'E'};
  for (const char* ext : {"jpg", "png", "tif", "gif", "bmp", "webp", "jp2"}) {
    const wxString path = dir.Join(wxString("warm.") + ext);
    if (!pvWritePicture(path, 64, 48)) continue;
    if (wxString(ext) == "jpg") pvWriteFile(path, pvJpegWithExif(pvReadFile(path), 6, &gps));
    Exercise(path, false);
    const wxString zip = dir.Join(wxString("warm-") + ext + ".zip");
    pvWriteZip(zip, {{"a/p." + wxString(ext), pvReadFile(path)}});
    for (const wxString& location : MemberLocations(zip)) Exercise(location, true);
  }
  pvTakeImageMessages();
}

struct ChildResult {
  enum { Ok, Crashed, Leaked, TimedOut } outcome;
  std::string detail;
};

ChildResult RunInChild(const wxString& path, const wxString& errFile, int timeoutSeconds) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* err = fopen(errFile.utf8_str(), "w");
    if (err) dup2(fileno(err), 2);
    FILE* out = fopen("/dev/null", "w");
    if (out) dup2(fileno(out), 1);
    RunChild(path);
  }
  if (pid < 0) return {ChildResult::Crashed, "fork failed"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {ChildResult::TimedOut, "no result after " + std::to_string(timeoutSeconds) + " s"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::string tail = pvReadFile(errFile);
  if (tail.size() > 3000) tail = "..." + tail.substr(tail.size() - 3000);
  if (WIFSIGNALED(status)) {
    return {ChildResult::Crashed, "signal " + std::to_string(WTERMSIG(status)) + "\n" + tail};
  }
  const int code = WEXITSTATUS(status);
  if (code == kChildOk) return {ChildResult::Ok, ""};
  if (code == kChildLeaked) return {ChildResult::Leaked, tail};
  return {ChildResult::Crashed, "exit code " + std::to_string(code) + "\n" + tail};
}

TEST(RealData, EveryFileLoadsOrFailsWithoutCrashingOrLeaking) {
  PV_REQUIRE_REALDATA(root);
  wxArrayString files;
  wxDir::GetAllFiles(root, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
  files.Sort();
  ASSERT_FALSE(files.empty());
  pvTempDir dir;
  const wxString errFile = dir.Join("child-stderr.txt");
#if PV_ASAN
  const int timeout = 300;
#else
  const int timeout = 60;
#endif
  WarmUp();
  std::set<std::string> crashedAsKnown;
  for (const wxString& path : files) {
    const std::string relative = path.Mid(root.size() + 1).utf8_string();
    const ChildResult result = RunInChild(path, errFile, timeout);
    const bool known = kKnownCrashes.count(relative) != 0;
    switch (result.outcome) {
      case ChildResult::Ok:
        if (known) std::cout << "known crash no longer crashes: " << relative << "\n";
        break;
      case ChildResult::Crashed:
        if (known) {
          crashedAsKnown.insert(relative);
        } else {
          ADD_FAILURE() << relative << " crashed: " << result.detail;
        }
        break;
      case ChildResult::Leaked:
        ADD_FAILURE() << relative << " leaked:\n" << result.detail;
        break;
      case ChildResult::TimedOut:
        ADD_FAILURE() << relative << ": " << result.detail;
        break;
    }
  }
  std::cout << files.size() << " files; known crashes that crashed: " << crashedAsKnown.size()
            << "\n";
}

}  // namespace
