/*
 * Checks what saving and loading settings do to the disk. A typical test prepares a temporary
 * folder, saves through SaveSettings, and then looks at the file text, the permissions and the
 * complete folder listing, so that leftovers show as well as wrong contents. Failing saves are
 * provoked with blocked paths, missing permissions and small mounted file systems. Cases that need
 * privileges the machine does not grant are passed over. Mounts must be undone before the
 * temporary folder beneath them goes away.
 */
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pvSettings.h"
#include "settings/pvSettingsExpect.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

const std::string kOldText = "[View]\nScale=5000\n";

pvSettings Defaults(const wxString& path) {
  pvSettings s;
  ResetSettings(&s);
  // Set after the reset, so the reset cannot replace it.
  s.settingsPath = path;
  return s;
}

// Lists hidden names too, since the temporary files of a save begin with a dot. The result is
// sorted because a folder is read in no fixed order, and it is empty if the folder cannot be
// opened.
std::vector<wxString> Listing(const wxString& folder) {
  std::vector<wxString> names;
  wxDir dir(folder);
  wxString name;
  for (bool more = dir.IsOpened() &&
                   dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
       more; more = dir.GetNext(&name))
    names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps only the permission bits, dropping the file type; 0 stands for a path that cannot be
// examined. Links are followed.
mode_t ModeOf(const wxString& path) {
  struct stat info;
  return ::stat(path.fn_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool Run(const wxString& command) { return std::system(command.utf8_str()) == 0; }

// A small tmpfs mounted over a folder for the object's lifetime: the only way
// to give root a folder it cannot write (read-only) or a disk that is full.
// Mounting needs privileges a test machine may not grant; callers skip then.
class TinyMount {
 public:
  TinyMount(const wxString& folder, const char* size) : folder(folder) {
    mounted = Run(wxString::Format("mount -t tmpfs -o size=%s,mode=0755 tmpfs '%s' 2>/dev/null",
                                   size, folder));
  }
  // Unmounts only what the constructor mounted. The lazy form (-l) detaches the folder at once,
  // even if a file in it is still open.
  ~TinyMount() {
    if (mounted) Run("umount -l '" + folder + "'");
  }
  // A copy would unmount the same folder a second time.
  TinyMount(const TinyMount&) = delete;
  TinyMount& operator=(const TinyMount&) = delete;

  bool IsOk() const { return mounted; }
  bool MakeReadOnly() { return Run("mount -o remount,ro '" + folder + "' 2>/dev/null"); }
  // Fills the file system so that not one more block can be written.
  bool Fill() {
    // Each block is flushed so that a full disk puts the stream in a failed state, which ends the
    // loop at the next write. With 64k at most 65536 / 4096 = 16 blocks fit; the limit of 100000
    // only stops a loop that meets no error.
    std::ofstream filler((folder + "/filler").fn_str(), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 100000 && filler.write(block.data(), block.size()); ++i) {
      filler.flush();
    }
    return true;
  }

 private:
  wxString folder;
  bool mounted = false;
};

struct FailureSetup {
  wxString path;   // where the settings are to be saved; empty: skip the case
  // May differ from path: when the save is blocked by something else in the way, the guard is that
  // file or one inside it.
  wxString guard;  // a file holding kOldText that must stay as it is
};

// Every way a save can fail must leave what was there before exactly as it
// was, report false, and leave no temporary file behind.
TEST(pvSettingsSaveTest, FailedSaveLeavesTheOldFileIntact) {
  using Prepare = std::function<FailureSetup(pvTempDir & dir, std::unique_ptr<TinyMount> * mount)>;
  struct Case {
    const char* name;
    Prepare prepare;
  };
  // Builds the preparation for either kind of mount. The flag is captured by value, because the
  // returned function runs after this call has ended.
  const auto onTinyMount = [](bool full) -> Prepare {
    return [full](pvTempDir& dir, std::unique_ptr<TinyMount>* mount) {
      const wxString folder = dir.MakeDir("mounted");
      *mount = std::make_unique<TinyMount>(folder, "64k");
      if (!(*mount)->IsOk()) return FailureSetup();
      // The old file has to be written first, since neither a full nor a read-only file system
      // would take it afterwards.
      const wxString path = folder + "/pictova.ini";
      pvWriteFile(path, kOldText);
      if (full ? !(*mount)->Fill() : !(*mount)->MakeReadOnly()) return FailureSetup();
      return FailureSetup{path, path};
    };
  };
  const Case cases[] = {
      {"parent of the file is a file",
       [](pvTempDir& dir, std::unique_ptr<TinyMount>*) {
         // The guard is the plain file itself, which the path treats as a folder, so nothing can
         // be created beneath it.
         pvWriteFile(dir.Join("notafolder"), kOldText);
         return FailureSetup{dir.Join("notafolder/pictova.ini"), dir.Join("notafolder")};
       }},
      {"the file's place is a folder",
       [](pvTempDir& dir, std::unique_ptr<TinyMount>*) {
         // The file inside the folder shows that the save did not clear the folder away to make
         // room.
         pvWriteFile(dir.MakeDir("pictova.ini") + "/keep", kOldText);
         return FailureSetup{dir.Join("pictova.ini"), dir.Join("pictova.ini/keep")};
       }},
      {"read-only file system", onTinyMount(false)},
      {"full disk", onTinyMount(true)},
      {"folder without write permission",
       [](pvTempDir& dir, std::unique_ptr<TinyMount>*) {
         if (geteuid() == 0) return FailureSetup();  // root writes anyway
         // Mode 0555 still allows listing and reading, which the checks need, but no new entry.
         const wxString folder = dir.MakeDir("locked");
         pvWriteFile(folder + "/pictova.ini", kOldText);
         ::chmod(folder.fn_str(), 0555);
         return FailureSetup{folder + "/pictova.ini", folder + "/pictova.ini"};
       }},
      {"file without write permission",
       [](pvTempDir& dir, std::unique_ptr<TinyMount>*) {
         if (geteuid() == 0) return FailureSetup();
         // The folder stays writable here, so a new file could be renamed over the old one. The
         // save must respect the file's own mode and refuse.
         pvWriteFile(dir.Join("pictova.ini"), kOldText);
         ::chmod(dir.Join("pictova.ini").fn_str(), 0444);
         return FailureSetup{dir.Join("pictova.ini"), dir.Join("pictova.ini")};
       }},
  };
  size_t ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pvTempDir dir;
    // Declared after dir and therefore destroyed first, so the file system is unmounted before the
    // temporary folder is removed. It stays mounted while the checks below run.
    std::unique_ptr<TinyMount> mount;
    const FailureSetup setup = c.prepare(dir, &mount);
    if (setup.path.empty()) continue;
    ++ran;
    // Taken from the guard and not from the path, whose parent is no folder in the first case.
    const wxString folder = wxFileName(setup.guard).GetPath();
    const std::vector<wxString> before = Listing(folder);

    pvSettings s = Defaults(setup.path);
    s.favorite = wxString('x', 20000);  // more than a full disk could take
    EXPECT_FALSE(SaveSettings(s));
    EXPECT_EQ(kOldText, pvReadFile(setup.guard));
    EXPECT_EQ(before, Listing(folder));
  }
  // Skipped cases do not fail the test; this message is the one sign that they did not run.
  if (ran < WXSIZEOF(cases))
    std::printf("ran %zu of %zu failure cases (the others need mount or a non-root user)\n", ran,
                WXSIZEOF(cases));
}

TEST(pvSettingsSaveTest, SaveReplacesTheFileAndLeavesNothingElse) {
  pvTempDir dir;
  const wxString path = dir.Join("pictova.ini");
  ASSERT_TRUE(pvWriteFile(path, kOldText));
  pvSettings s = Defaults(path);
  // The value marks the new text, so finding it proves that the file was replaced.
  s.slideShowInterval = 17;
  ASSERT_TRUE(SaveSettings(s));
  EXPECT_NE(std::string::npos, pvReadFile(path).find("Interval=17\n"));
  EXPECT_EQ(std::vector<wxString>{"pictova.ini"}, Listing(dir.Path()));
}

// A run killed while it wrote left its temporary file; the next save there
// removes it, and leaves a live run's alone.
TEST(pvSettingsSaveTest, SaveRemovesTemporaryFilesOfEndedRuns) {
  pvTempDir dir;
  const wxString path = dir.Join("pictova.ini");
  ASSERT_TRUE(pvWriteFile(path, kOldText));
  // A child that exits at once supplies the id of an ended process. It must be waited for, because
  // an unreaped child still counts as existing. _exit keeps it from running the test program's
  // exit handlers.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const wxString dead = wxString::Format(".pictova-tmp-%d-3-1234", int(gone));
  // The parent of the test run serves as a process that is surely not this one and is still alive.
  const wxString alive = wxString::Format(".pictova-tmp-%d-0-1", int(getppid()));
  ASSERT_TRUE(pvWriteFile(dir.Join(dead), "[View]\nSca"));
  ASSERT_TRUE(pvWriteFile(dir.Join(alive), "[View]\n"));
  ASSERT_TRUE(SaveSettings(Defaults(path)));
  std::vector<wxString> expected{alive, "pictova.ini"};
  // Sorted the same way as Listing, so the order of the two names does not matter.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, Listing(dir.Path()));
}

TEST(pvSettingsSaveTest, PermissionsAreKeptOrFollowTheUmask) {
  pvTempDir dir;
  struct Case {
    const char* name;
    mode_t oldMode;  // 0: no old file
    mode_t umask;
    mode_t want;
  };
  // A new file gets 0666 without the umask bits: 0666 & ~022 = 0644 and 0666 & ~077 = 0600. An old
  // mode wins over the umask; 0604 under 077 would otherwise shrink to 0600.
  const Case cases[] = {
      {"new file, umask 022", 0, 022, 0644},
      {"new file, umask 077", 0, 077, 0600},
      {"old file 0640 kept", 0640, 022, 0640},
      {"old file 0604 kept", 0604, 077, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join("pictova.ini");
    // The folder is shared by all cases, so the previous file must go or its mode would carry
    // over.
    wxRemoveFile(path);
    if (c.oldMode) {
      ASSERT_TRUE(pvWriteFile(path, kOldText));
      ASSERT_EQ(0, ::chmod(path.fn_str(), c.oldMode));
    }
    // The umask belongs to the whole process. It is put back before the assertion, which could
    // leave the test early.
    const mode_t saved = ::umask(c.umask);
    const bool ok = SaveSettings(Defaults(path));
    ::umask(saved);
    ASSERT_TRUE(ok);
    EXPECT_EQ(c.want, ModeOf(path));
  }
}

TEST(pvSettingsSaveTest, SaveThroughASymbolicLinkUpdatesItsTarget) {
  pvTempDir dir;
  const wxString real = dir.MakeDir("dotfiles") + "/pictova.ini";
  const wxString link = dir.Join("pictova.ini");
  ASSERT_TRUE(pvWriteFile(real, kOldText));
  ASSERT_EQ(0, ::symlink(real.fn_str(), link.fn_str()));
  pvSettings s = Defaults(link);
  s.slideShowInterval = 33;
  ASSERT_TRUE(SaveSettings(s));
  struct stat info;
  // lstat examines the link itself. A save that renamed its new file over the link would leave a
  // regular file here and the old text in the target.
  ASSERT_EQ(0, ::lstat(link.fn_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_NE(std::string::npos, pvReadFile(real).find("Interval=33\n"));
  EXPECT_EQ(std::vector<wxString>{"pictova.ini"}, Listing(dir.Join("dotfiles")));
}

// An installed program cannot write next to itself: its settings go to the
// user's configuration folder, which the first save creates.
TEST(pvSettingsSaveTest, ReadOnlyProgramFolderKeepsSettingsInTheConfigFolder) {
  pvTempHome home;
  pvTempDir dir;
  const wxString programDir = dir.MakeDir("bin");
  // Declared after dir so that it is unmounted before the folder is removed.
  std::unique_ptr<TinyMount> mount;
  // Permission bits do not stop root, so root needs a read-only mount, while chmod is enough for
  // other users.
  if (geteuid() == 0) {
    mount = std::make_unique<TinyMount>(programDir, "64k");
    if (!mount->IsOk() || !mount->MakeReadOnly()) GTEST_SKIP() << "cannot mount a read-only folder";
  } else {
    ASSERT_EQ(0, ::chmod(programDir.fn_str(), 0555));
  }
  const wxString want = home.ConfigHome() + "/pictova/pictova.ini";

  pvSettings s;
  // False, because no settings file exists yet. The path is chosen all the same, and the check
  // below shows that choosing it creates no folder.
  EXPECT_FALSE(InitSettings(&s, programDir));
  EXPECT_EQ(want, s.settingsPath);
  EXPECT_FALSE(wxFileName::DirExists(home.ConfigHome() + "/pictova"));

  s.slideShowInterval = 12;
  bool configPresent = false;
  EXPECT_EQ(pvGenerateConfigResult::created, GenerateConfigFile(s, &configPresent).outcome);
  // The folder made by the first save is open to its owner alone.
  EXPECT_EQ(0700u, ModeOf(home.ConfigHome() + "/pictova"));

  // Stands for the next start of the program: it must find the saved file by the same search and
  // return true.
  pvSettings next;
  EXPECT_TRUE(InitSettings(&next, programDir));
  EXPECT_EQ(want, next.settingsPath);
  ExpectSamePersisted(s, next);
  // Trying whether the folder can be written must leave nothing in it either.
  EXPECT_TRUE(Listing(programDir).empty());
}

TEST(pvSettingsSaveTest, LoadingNeverWrites) {
  pvTempDir dir;
  const wxString path = dir.Join("pictova.ini");
  // An unknown key and a number that does not parse must neither make loading fail nor lead it to
  // tidy the file.
  const std::string text = "[View]\nStray=1\nScale=abc\n";
  ASSERT_TRUE(pvWriteFile(path, text));
  pvSettings s = Defaults(path);
  ASSERT_TRUE(LoadSettings(&s));
  EXPECT_EQ(text, pvReadFile(path));
  EXPECT_EQ(std::vector<wxString>{"pictova.ini"}, Listing(dir.Path()));
}

}  // namespace
