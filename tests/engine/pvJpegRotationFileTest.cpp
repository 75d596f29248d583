// Lossless turns of JPEG files as the file system finds them: other users'
// files, hard links, sizes that are not whole blocks, files changed since
// they were shown, folders and disks that refuse, and temporary files left
// by ended runs.

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "engine/pvEngineTestSupport.h"
#include "engine/pvFileStamp.h"
#include "engine/pvImageEngine.h"
#include "engine/pvJpegTransform.h"
#include "engine/pvTempFile.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

bool Run(const wxString& command) { return std::system(command.utf8_str()) == 0; }

struct stat StatOf(const wxString& path) {
  struct stat st {};
  ::stat(path.utf8_str(), &st);
  return st;
}

int FileOrientation(const wxString& path) {
  const std::string bytes = pvReadFile(path);
  return pvJpegOrientation(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A picture written by the library, with an Exif orientation tag when
// `orientation` is 1..8.
bool WriteJpeg(const wxString& path, int width, int height, int orientation) {
  if (!pvWritePicture(path, width, height)) return false;
  if (orientation == 0) return true;
  return pvWriteFile(path, pvJpegWithExif(pvReadFile(path), orientation));
}

// Decodes as the view does: the version decoded is the one shown.
std::string Shown(const wxString& path) {
  pvBitmapPtr dib(LoadFiBitmap(path, false, 0, 0, 0));
  if (!dib) return "none";
  return std::to_string(FreeImage_GetWidth(dib.get())) + "x" +
         std::to_string(FreeImage_GetHeight(dib.get())) + " " + pvQuadrantNames(dib.get());
}

// Runs `action` in a child process as user 65534 with the extra group
// 1000, and returns its exit code.
int AsAnotherUser(const std::function<int()>& action) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t groups[] = {1000};
    if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// A small tmpfs over a folder: a disk that fills up, or one that is read-only.
class TinyMount {
 public:
  TinyMount(const wxString& folder, const char* size) : folder(folder) {
    mounted = Run(wxString::Format("mount -t tmpfs -o size=%s,mode=0755 tmpfs '%s' 2>/dev/null",
                                   size, folder));
  }
  ~TinyMount() {
    if (mounted) Run("umount -l '" + folder + "'");
  }
  bool IsOk() const { return mounted; }
  bool MakeReadOnly() { return Run("mount -o remount,ro '" + folder + "' 2>/dev/null"); }
  void Fill() {
    std::ofstream filler((folder + "/filler").fn_str(), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 100000 && filler.write(block.data(), block.size()); ++i) filler.flush();
  }

 private:
  wxString folder;
  bool mounted = false;
};

// What a 640 x 480 picture of pvWritePicture shows after one clockwise turn.
constexpr const char* kTurnedOnce = "480x640 blue red white green";

TEST(JpegRotationFile, RootTurningAnotherUsersFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  pvTempDir dir;
  const wxString path = dir.Join("theirs.jpg");
  ASSERT_TRUE(WriteJpeg(path, 640, 480, 0));
  ASSERT_EQ(0, chown(path.utf8_str(), 1000, 1001));
  ASSERT_EQ(0, chmod(path.utf8_str(), 0640));
  EXPECT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
  const struct stat st = StatOf(path);
  EXPECT_EQ(1000u, st.st_uid);
  EXPECT_EQ(1001u, st.st_gid);
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(kTurnedOnce, Shown(path));
}

// A member of the file's group may write it but cannot give a new file its
// owner: the turn goes into the orientation tag of the same file instead,
// or, without one, is refused with the reason.
TEST(JpegRotationFile, AGroupMemberTurningAnotherUsersFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  pvTempDir dir;
  ASSERT_EQ(0, chmod(dir.Path().utf8_str(), 0777));
  const wxString tagged = dir.Join("tagged.jpg");
  const wxString plain = dir.Join("plain.jpg");
  ASSERT_TRUE(WriteJpeg(tagged, 640, 480, 1));
  ASSERT_TRUE(WriteJpeg(plain, 640, 480, 0));
  for (const wxString& path : {tagged, plain}) {
    ASSERT_EQ(0, chown(path.utf8_str(), 1000, 1000));
    ASSERT_EQ(0, chmod(path.utf8_str(), 0664));
  }
  const std::string plainBytes = pvReadFile(plain);
  EXPECT_EQ(int(pvJpegRotateResult::DoneByOrientation),
            AsAnotherUser([&] { return int(pvRotateJpegFile(tagged, true)); }));
  EXPECT_EQ(int(pvJpegRotateResult::OwnerNotKept),
            AsAnotherUser([&] { return int(pvRotateJpegFile(plain, true)); }));
  EXPECT_EQ(1000u, StatOf(tagged).st_uid);
  EXPECT_EQ(1000u, StatOf(tagged).st_gid);
  EXPECT_EQ(6, FileOrientation(tagged));
  EXPECT_EQ(kTurnedOnce, Shown(tagged));
  EXPECT_EQ(plainBytes, pvReadFile(plain));
  EXPECT_EQ(1000u, StatOf(plain).st_uid);
}

// In a sticky folder only a file's owner may replace it (and no one else
// could give a new file that owner): the orientation tag is rewritten in
// place instead, or the turn is refused with the reason.
TEST(JpegRotationFile, InAStickyFolderTheTurnGoesIntoTheOrientationTag) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  pvTempDir dir;
  ASSERT_EQ(0, chmod(dir.Path().utf8_str(), 0777));
  const wxString sticky = dir.MakeDir("shared");
  ASSERT_EQ(0, chmod(sticky.utf8_str(), 01777));
  const wxString tagged = sticky + "/tagged.jpg";
  const wxString plain = sticky + "/plain.jpg";
  ASSERT_TRUE(WriteJpeg(tagged, 640, 480, 1));
  ASSERT_TRUE(WriteJpeg(plain, 640, 480, 0));
  for (const wxString& path : {tagged, plain}) {
    ASSERT_EQ(0, chown(path.utf8_str(), 1000, 1000));
    ASSERT_EQ(0, chmod(path.utf8_str(), 0666));
  }
  EXPECT_EQ(int(pvJpegRotateResult::DoneByOrientation),
            AsAnotherUser([&] { return int(pvRotateJpegFile(tagged, false)); }));
  EXPECT_EQ(8, FileOrientation(tagged));
  const int plainResult = AsAnotherUser([&] { return int(pvRotateJpegFile(plain, false)); });
  EXPECT_TRUE(plainResult == int(pvJpegRotateResult::StickyFolder) ||
              plainResult == int(pvJpegRotateResult::OwnerNotKept))
      << plainResult;
}

// A hard-linked file is never replaced by a new one (its other names would
// keep the old picture): its orientation tag turns, seen by every name, or
// the turn is refused with the reason.
TEST(JpegRotationFile, AHardLinkedFileStaysOneFileForEveryName) {
  pvTempDir dir;
  const wxString tagged = dir.Join("tagged.jpg");
  const wxString plain = dir.Join("plain.jpg");
  ASSERT_TRUE(WriteJpeg(tagged, 640, 480, 1));
  ASSERT_TRUE(WriteJpeg(plain, 640, 480, 0));
  ASSERT_EQ(0, link(tagged.utf8_str(), dir.Join("tagged-too.jpg").utf8_str()));
  ASSERT_EQ(0, link(plain.utf8_str(), dir.Join("plain-too.jpg").utf8_str()));
  const ino_t inode = StatOf(tagged).st_ino;
  const std::string plainBytes = pvReadFile(plain);

  EXPECT_EQ(pvJpegRotateResult::DoneByOrientation, pvRotateJpegFile(tagged, true));
  EXPECT_EQ(inode, StatOf(tagged).st_ino);
  EXPECT_EQ(2u, StatOf(tagged).st_nlink);
  EXPECT_EQ(kTurnedOnce, Shown(dir.Join("tagged-too.jpg")));

  EXPECT_EQ(pvJpegRotateResult::HardLinked, pvRotateJpegFile(plain, true));
  EXPECT_EQ(plainBytes, pvReadFile(dir.Join("plain-too.jpg")));
  EXPECT_EQ(2u, StatOf(plain).st_nlink);
  EXPECT_TRUE(pvJpegRotateResultText(pvJpegRotateResult::HardLinked, plain, 0).Contains(plain));
}

// A clockwise turn of a picture whose height is not a whole number of
// blocks cannot move the pixels losslessly: the orientation tag keeps the
// turn, added when the file has no Exif block.
TEST(JpegRotationFile, ATurnThatIsNotPerfectIsKeptByTheOrientationTag) {
  pvTempDir dir;
  for (int orientation : {0, 1, 6}) {
    SCOPED_TRACE(orientation);
    const wxString path = dir.Join(wxString::Format("odd-%d.jpg", orientation));
    ASSERT_TRUE(WriteJpeg(path, 1000, 750, orientation));
    const std::string before = Shown(path);
    ASSERT_EQ(pvJpegRotateResult::DoneByOrientation, pvRotateJpegFile(path, true));
    EXPECT_EQ(pvTurnedOrientation(orientation == 0 ? 1 : orientation, true), FileOrientation(path));
    pvBitmapPtr dib(LoadFiBitmap(path, false, 0, 0, 0));
    ASSERT_TRUE(dib);
    // Turned a quarter clockwise from what was shown.
    const bool wasUpright = orientation != 6;
    EXPECT_EQ(wasUpright ? 750u : 1000u, FreeImage_GetWidth(dib.get()));
    ASSERT_EQ(pvJpegRotateResult::DoneByOrientation, pvRotateJpegFile(path, false));
    EXPECT_EQ(before, Shown(path));
  }
  for (int orientation = 1; orientation <= 8; ++orientation) {
    int turned = orientation;
    for (int i = 0; i < 4; ++i) turned = pvTurnedOrientation(turned, true);
    EXPECT_EQ(orientation, turned);
    EXPECT_EQ(orientation, pvTurnedOrientation(pvTurnedOrientation(orientation, true), false));
  }
}

// The file is turned only while it is the version shown (last decoded).
TEST(JpegRotationFile, AFileReplacedSinceItWasShownIsNotTurned) {
  pvTempDir dir;
  const wxString path = dir.Join("shown.jpg");
  ASSERT_TRUE(WriteJpeg(path, 640, 480, 0));
  ASSERT_NE("none", Shown(path));
  const wxString other = dir.Join("other.jpg");
  ASSERT_TRUE(WriteJpeg(other, 320, 240, 0));
  ASSERT_EQ(0, rename(other.utf8_str(), path.utf8_str()));
  const std::string replaced = pvReadFile(path);
  EXPECT_EQ(pvJpegRotateResult::Changed, pvRotateJpegFile(path, true));
  EXPECT_EQ(replaced, pvReadFile(path));
  // Once shown, it turns.
  ASSERT_NE("none", Shown(path));
  EXPECT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
}

// Every refusal says why, and leaves the file and its folder as they were.
TEST(JpegRotationFile, RefusalsGiveTheirReason) {
  pvTempDir dir;
  const wxString readOnly = dir.Join("read-only.jpg");
  ASSERT_TRUE(WriteJpeg(readOnly, 640, 480, 0));
  ASSERT_EQ(0, chmod(readOnly.utf8_str(), 0444));
  const std::string bytes = pvReadFile(readOnly);
  EXPECT_EQ(pvJpegRotateResult::ReadOnlyFile, pvRotateJpegFile(readOnly, true));
  EXPECT_EQ(bytes, pvReadFile(readOnly));
  EXPECT_EQ("Turned on screen only: " + readOnly + " is read-only",
            pvJpegRotateResultText(pvJpegRotateResult::ReadOnlyFile, readOnly, 0));

  {
    const wxString folder = dir.MakeDir("full");
    TinyMount mount(folder, "64k");
    if (mount.IsOk()) {
      const wxString path = folder + "/big.jpg";
      ASSERT_TRUE(WriteJpeg(path, 160, 128, 0));
      const std::string original = pvReadFile(path);
      mount.Fill();
      EXPECT_EQ(pvJpegRotateResult::DiskFull, pvRotateJpegFile(path, true));
      EXPECT_EQ(original, pvReadFile(path));
      wxArrayString left;
      EXPECT_EQ(2u, wxDir::GetAllFiles(folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN));
    }
  }
  {
    const wxString folder = dir.MakeDir("read-only-disk");
    TinyMount mount(folder, "1m");
    if (mount.IsOk()) {
      const wxString path = folder + "/p.jpg";
      ASSERT_TRUE(WriteJpeg(path, 160, 128, 0));
      ASSERT_TRUE(mount.MakeReadOnly());
      EXPECT_EQ(pvJpegRotateResult::ReadOnlyFolder, pvRotateJpegFile(path, true));
    }
  }
}

// The temporary file's name does not grow with the picture's, so a name
// as long as the system allows still turns.
TEST(JpegRotationFile, ALongNameStillTurns) {
  pvTempDir dir;
  const wxString path = dir.Join(wxString(wxUniChar('n'), 250) + ".jpg");
  ASSERT_TRUE(WriteJpeg(path, 640, 480, 0));
  EXPECT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
  EXPECT_EQ(kTurnedOnce, Shown(path));
}

// Temporary files of ended runs are removed when the folder is next
// written; a live process's, another user's and names not ours stay.
TEST(JpegRotationFile, TemporaryFilesOfEndedRunsAreRemovedOnTheNextTurn) {
  pvTempDir dir;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const wxString dead = dir.Join(wxString::Format("%s%d-0-1", kPvTempFilePrefix, int(gone)));
  const wxString alive = dir.Join(wxString::Format("%s%d-0-1", kPvTempFilePrefix, int(getppid())));
  const wxString foreign = dir.Join(wxString::Format("%s%d-0-2", kPvTempFilePrefix, int(gone)));
  const wxString notOurs = dir.Join(".picture.jpg.pvAbCdEf");
  for (const wxString& name : {dead, alive, foreign, notOurs}) ASSERT_TRUE(pvWriteFile(name, "x"));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, chown(foreign.utf8_str(), 1000, 1000));
  }
  const wxString path = dir.Join("p.jpg");
  ASSERT_TRUE(WriteJpeg(path, 640, 480, 0));
  EXPECT_EQ(pvJpegRotateResult::Done, pvRotateJpegFile(path, true));
  EXPECT_FALSE(wxFileExists(dead));
  EXPECT_TRUE(wxFileExists(alive));
  EXPECT_EQ(root, wxFileExists(foreign));
  EXPECT_TRUE(wxFileExists(notOurs));

  std::string made;
  const int fd = pvCreateTempFile(std::string(dir.Path().utf8_str()), made);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_NE(std::string::npos,
            made.find(std::string("/") + kPvTempFilePrefix + std::to_string(getpid()) + "-"));
  EXPECT_EQ(0, pvRemoveStaleTempFiles(std::string(dir.Path().utf8_str())));
}

}  // namespace
