// Every real-world sample through the image engine, each in a process of its
// own (pv_engine_load_each forks one child per file) so that a leak or a
// crash is that file's failure and not the run's. Decoding itself runs in
// decoder processes, so no file may crash the child: samples that crash the
// image library (a TIFF that kills libtiff, a JPEG whose Exif offsets run
// past the block) must load or fail cleanly like any other.

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvImageEngine.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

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
  for (const wxString& path : files) {
    const std::string relative = path.Mid(root.size() + 1).utf8_string();
    const std::string outcome = helper.Run(path);
    ASSERT_FALSE(outcome.empty()) << "the helper ended at " << relative;
    if (outcome == "ok") continue;
    std::string err = pvReadFile(errFile);
    if (err.size() > 3000) err = "..." + err.substr(err.size() - 3000);
    ADD_FAILURE() << relative << ": " << outcome << "\n" << err;
  }
  std::cout << files.size() << " files\n";
}

}  // namespace
