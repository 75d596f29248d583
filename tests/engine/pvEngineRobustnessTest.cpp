// Every real-world sample through the image engine, each in a process of its
// own so that a crash inside the image library is that file's failure and not
// the run's (pv_engine_load_each forks one child per file).

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

// Files on which FreeImage itself may crash (some only now and then, as the
// heap happens to lie). A later change isolates decoding in a separate
// process; until then they are listed here.
const std::set<std::string> kKnownCrashes = {
    // Segmentation fault inside libtiff (release builds).
    "photos/exiftool-t-images/ExifTool.tif",
    // FreeImage's TIFF codec copies the colour profile after libtiff has
    // freed it: the sanitizer build stops there, a release build reads stale
    // memory and goes on.
    "conformance/pillow/tiff_16bit_RGBa.tiff",
    "photos/exifr-fixtures/tif-with-iptc-icc-xmp.tif",
    // FreeImage's EXIF reader follows an offset past the end of the block;
    // whether that faults depends on what lies beyond it.
    "conformance/pillow/hopper_bad_exif.jpg",
};

// Small pictures of the common kinds, loaded once before the samples so that
// the libraries' first-use set-up is not taken for a leak.
std::vector<std::string> WarmUpFiles(const pvTempDir& dir) {
  std::vector<std::string> files;
  const pvGpsPosition gps{1, 2, 3, 'N', 4, 5, 6, 'E'};
  for (const char* ext : {"jpg", "png", "tif", "gif", "bmp", "webp", "jp2"}) {
    const wxString path = dir.Join(wxString("warm.") + ext);
    if (!pvWritePicture(path, 64, 48)) continue;
    if (wxString(ext) == "jpg") pvWriteFile(path, pvJpegWithExif(pvReadFile(path), 6, &gps));
    files.push_back(std::string(path.utf8_str()));
  }
  const wxString zip = dir.Join("warm.zip");
  pvWriteZip(zip, {{"a/p.png", pvReadFile(dir.Join("warm.png"))}});
  files.push_back(std::string(zip.utf8_str()));
  return files;
}

// pv_engine_load_each running with a pipe to its stdin and one from its stdout.
class LoadEach {
 public:
  LoadEach(const wxString& errFile, int timeoutSeconds, const std::vector<std::string>& warmUp) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    std::vector<std::string> args = {PV_LOAD_EACH, std::string(errFile.utf8_str()),
                                     std::to_string(timeoutSeconds)};
    args.insert(args.end(), warmUp.begin(), warmUp.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    if (!started) {
      close(toChild[1]);
      close(fromChild[0]);
      pid = -1;
      return;
    }
    in = fdopen(toChild[1], "w");
    out = fdopen(fromChild[0], "r");
  }

  ~LoadEach() {
    if (in) fclose(in);
    if (out) fclose(out);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }

  bool IsOk() const { return in && out; }

  /// The outcome line for one file; empty when the helper itself is gone.
  std::string Run(const wxString& path) {
    std::fprintf(in, "%s\n", static_cast<const char*>(path.utf8_str()));
    std::fflush(in);
    char line[256] = {0};
    if (!std::fgets(line, sizeof line, out)) return "";
    std::string outcome(line);
    while (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
    return outcome;
  }

 private:
  pid_t pid = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
};

TEST(RealData, EveryFileLoadsOrFailsWithoutCrashingOrLeaking) {
  const wxString root = pvRealDataDir();
  if (root.empty()) GTEST_SKIP() << "no shared real-world samples here";
  wxArrayString files;
  wxDir::GetAllFiles(root, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
  files.Sort();
  ASSERT_FALSE(files.empty());
  pvTempDir dir;
  const wxString errFile = dir.Join("child-stderr.txt");
  LoadEach helper(errFile, 240, WarmUpFiles(dir));
  ASSERT_TRUE(helper.IsOk()) << "cannot start " << PV_LOAD_EACH;
  std::set<std::string> crashedAsKnown;
  for (const wxString& path : files) {
    const std::string relative = path.Mid(root.size() + 1).utf8_string();
    const std::string outcome = helper.Run(path);
    ASSERT_FALSE(outcome.empty()) << "the helper ended at " << relative;
    const bool known = kKnownCrashes.count(relative) != 0;
    if (outcome == "ok") {
      if (known) std::cout << "known crash no longer crashes: " << relative << "\n";
      continue;
    }
    if (known && outcome.rfind("crashed", 0) == 0) {
      crashedAsKnown.insert(relative);
      continue;
    }
    std::string err = pvReadFile(errFile);
    if (err.size() > 3000) err = "..." + err.substr(err.size() - 3000);
    ADD_FAILURE() << relative << ": " << outcome << "\n" << err;
  }
  std::cout << files.size() << " files; known crashes that crashed: " << crashedAsKnown.size()
            << " of " << kKnownCrashes.size() << "\n";
}

}  // namespace
