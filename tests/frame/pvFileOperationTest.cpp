// Copy, move, trash and delete on real files in temporary folders,
// including small file systems of their own (full, read-only, without a
// trash) where the test may mount them.

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"
#include "frame/pvCollisionName.h"
#include "frame/pvFileOperation.h"
#include "support/pvFixtures.h"
#include "support/pvTempDir.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// lstat looks at the entry itself, so a link whose target is gone still counts as existing. Any
// failure counts as absent.
bool Exists(const wxString& path) {
  struct stat st;
  return lstat(pvPathBytes(path).c_str(), &st) == 0;
}

bool IsLink(const wxString& path) {
  struct stat st;
  // With stat instead of lstat the link would be followed and the test for a link could never
  // succeed.
  return lstat(pvPathBytes(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string LinkText(const wxString& path) {
  char text[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. An error
  // gives an empty string, which no real link holds.
  const ssize_t n = readlink(pvPathBytes(path).c_str(), text, sizeof text);
  return n < 0 ? std::string() : std::string(text, size_t(n));
}

// Every name in `folder`, sorted.
std::set<std::string> Names(const wxString& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(pvPathBytes(folder).c_str());
  // A folder that cannot be opened gives the same empty set as an empty one.
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

bool HasTemporary(const wxString& folder) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // does not scan the rest of the name.
  for (const std::string& name : Names(folder))
    if (name.rfind(kPvTempFilePrefix, 0) == 0) return true;
  return false;
}

// A small folder tree: a.txt, sub/b.txt, sub/deeper/c.txt, .hidden.
void MakeTree(const wxString& root) {
  // The full flag creates the missing parents too, so the root need not exist yet. A failed ASSERT
  // here leaves only this helper, not the test that called it.
  ASSERT_TRUE(wxFileName::Mkdir(root + "/sub/deeper", 0755, wxPATH_MKDIR_FULL));
  ASSERT_TRUE(pvWriteFile(root + "/a.txt", "A"));
  ASSERT_TRUE(pvWriteFile(root + "/sub/b.txt", "BB"));
  ASSERT_TRUE(pvWriteFile(root + "/sub/deeper/c.txt", "CCC"));
  ASSERT_TRUE(pvWriteFile(root + "/.hidden", "H"));
}

// Compares the contents of the four files but does not notice extra entries; tests that care about
// those also look at Names.
void ExpectTree(const wxString& root) {
  EXPECT_EQ("A", pvReadFile(root + "/a.txt"));
  EXPECT_EQ("BB", pvReadFile(root + "/sub/b.txt"));
  EXPECT_EQ("CCC", pvReadFile(root + "/sub/deeper/c.txt"));
  EXPECT_EQ("H", pvReadFile(root + "/.hidden"));
}

// A tmpfs of `kilobytes` mounted on a folder of its own for the test's
// lifetime; not ok where mounting is not permitted (then tests skip).
class pvSmallDisk {
 public:
  explicit pvSmallDisk(int kilobytes) {
    path = dir.MakeDir("mnt");
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    ok = mount("tmpfs", pvPathBytes(path).c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~pvSmallDisk() {
    // Runs before the members are destroyed, so the mount is gone by the time the temporary folder
    // under it is cleaned up. The detach flag lets this work even if something on it is still
    // open.
    if (ok) umount2(pvPathBytes(path).c_str(), MNT_DETACH);
  }
  bool IsOk() const { return ok; }
  bool MakeReadOnly() {
    // A remount changes the flags of the existing file system and keeps its files. Unlike
    // permission bits, a read-only mount stops root as well.
    return mount("tmpfs", pvPathBytes(path).c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  const wxString& Path() const { return path; }

 private:
  pvTempDir dir;
  wxString path;
  bool ok = false;
};

// The id of a process that has ended.
pid_t DeadPid() {
  const pid_t child = fork();
  // _exit skips the exit handlers and buffered output inherited from the test process, which would
  // otherwise run twice.
  if (child == 0) _exit(0);
  // Waiting reaps the child; until then it would remain as a zombie whose id still counts as in
  // use.
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(pvCollisionNameTest, NumbersCopiesTheWayFileManagersDo) {
  struct Case {
    const char* name;
    int attempt;
    bool folder;
    const char* expected;
  };
  // The number goes before the last dot, so a.tar.gz becomes a.tar (2).gz. A leading dot starts no
  // extension, and a folder has none, so photos.2020 is numbered at its end. Attempt 1 is the
  // plain name. The last row holds bytes that are not valid UTF-8 and must pass through unchanged.
  const Case cases[] = {
      {"a.jpg", 1, false, "a.jpg"},
      {"a.jpg", 2, false, "a (2).jpg"},
      {"a.jpg", 11, false, "a (11).jpg"},
      {"a.tar.gz", 2, false, "a.tar (2).gz"},
      {"noext", 3, false, "noext (3)"},
      {".profile", 2, false, ".profile (2)"},
      {"photos.2020", 2, true, "photos.2020 (2)"},
      {"a b.png", 2, false, "a b (2).png"},
      {"\xe9t\xe9.jpg", 2, false, "\xe9t\xe9 (2).jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, pvCollisionName(c.name, c.attempt, c.folder));
  }
}

TEST(pvFileOperationTest, CopiesNeverOverwriteButNumberTheNewItem) {
  pvTempDir dir;
  const wxString from = dir.MakeDir("from"), to = dir.MakeDir("to");
  ASSERT_TRUE(pvWriteFile(from + "/a.jpg", "new"));
  ASSERT_TRUE(pvWriteFile(to + "/a.jpg", "old"));
  ASSERT_TRUE(pvWriteFile(to + "/a (2).jpg", "old2"));
  pvFileOperation op;
  wxString target;
  // a.jpg and a (2).jpg are both taken in the destination, so the third attempt is the first free
  // name.
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(from + "/a.jpg", to, false, &target));
  EXPECT_EQ(Utf8(to + "/a (3).jpg"), Utf8(target));
  EXPECT_EQ("old", pvReadFile(to + "/a.jpg"));
  EXPECT_EQ("old2", pvReadFile(to + "/a (2).jpg"));
  EXPECT_EQ("new", pvReadFile(target));
  EXPECT_EQ("new", pvReadFile(from + "/a.jpg"));

  // A copy into the folder it is in (paste where it was copied).
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(from + "/a.jpg", from, false, &target));
  // Number 2 is free here because the earlier copy went to the other folder.
  EXPECT_EQ(Utf8(from + "/a (2).jpg"), Utf8(target));

  // Folders: the whole tree, numbered as a folder.
  const wxString tree = dir.Join("tree");
  MakeTree(tree);
  ASSERT_TRUE(wxFileName::Mkdir(to + "/tree"));
  // This file shows whether the existing folder was left alone: merging the trees would add names
  // beside it.
  ASSERT_TRUE(pvWriteFile(to + "/tree/keep", "K"));
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(tree, to, false, &target));
  EXPECT_EQ(Utf8(to + "/tree (2)"), Utf8(target));
  ExpectTree(target);
  EXPECT_EQ((std::set<std::string>{"keep"}), Names(to + "/tree"));
  EXPECT_FALSE(HasTemporary(to));
  ExpectTree(tree);
}

TEST(pvFileOperationTest, MovesRenameInPlaceNumberOnCollisionAndStayInTheirOwnFolder) {
  pvTempDir dir;
  const wxString to = dir.MakeDir("to");
  ASSERT_TRUE(pvWriteFile(dir.Join("a.png"), "moved"));
  ASSERT_TRUE(pvWriteFile(to + "/a.png", "there"));
  struct stat before;
  // Recorded before the move, since the source path no longer exists afterwards. A rename keeps
  // the inode number, while a copy would get a new one.
  ASSERT_EQ(0, stat(pvPathBytes(dir.Join("a.png")).c_str(), &before));
  pvFileOperation op;
  wxString target;
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(dir.Join("a.png"), to, true, &target));
  EXPECT_EQ(Utf8(to + "/a (2).png"), Utf8(target));
  EXPECT_FALSE(Exists(dir.Join("a.png")));
  EXPECT_EQ("there", pvReadFile(to + "/a.png"));
  struct stat after;
  ASSERT_EQ(0, stat(pvPathBytes(target).c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino) << "a move on one disk is a rename";

  // Moving into the folder it is already in changes nothing.
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(to + "/a.png", to + "/", true, &target));
  // Without a check for the same folder, the file would collide with itself and be renamed to a
  // (3).png. The trailing slash on the destination must neither hide that match nor show up in the
  // reported target.
  EXPECT_EQ(Utf8(to + "/a.png"), Utf8(target));
  EXPECT_EQ("there", pvReadFile(to + "/a.png"));
  EXPECT_EQ((std::set<std::string>{"a.png", "a (2).png"}), Names(to));
}

TEST(pvFileOperationTest, AFolderIsNeverMovedIntoItselfButMayBeCopiedThere) {
  pvTempDir dir;
  const wxString tree = dir.Join("tree");
  MakeTree(tree);
  pvFileOperation op;
  wxString target;
  // The folder itself, a child, a grandchild and a path with dots in it. The tree is checked after
  // each one, because a refusal must come before anything is moved.
  for (const wxString& into : {tree, tree + "/sub", tree + "/sub/deeper", tree + "/sub/../sub"}) {
    SCOPED_TRACE(Utf8(into));
    EXPECT_EQ(pvFileOpResult::intoItself, op.CopyInto(tree, into, true, &target));
    ExpectTree(tree);
  }
  // Through a link that leads inside too.
  ASSERT_EQ(0, symlink(pvPathBytes(tree + "/sub").c_str(), pvPathBytes(dir.Join("way")).c_str()));
  // By name this link lies beside the tree, so comparing path text would not catch it; only the
  // resolved path, tree/sub, shows that it leads inside.
  EXPECT_EQ(pvFileOpResult::intoItself, op.CopyInto(tree, dir.Join("way"), true, &target));

  // Here the destination is part of what is being copied. A copy that listed folders as it went
  // could meet its own output and descend into it again and again.
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(tree, tree + "/sub", false, &target));
  EXPECT_EQ(Utf8(tree + "/sub/tree"), Utf8(target));
  // The copy holds the tree as it was, not a copy of itself.
  EXPECT_EQ("A", pvReadFile(target + "/a.txt"));
  EXPECT_EQ("CCC", pvReadFile(target + "/sub/deeper/c.txt"));
  // The listing must lack "tree": that entry exists in the original sub folder only because of
  // this copy.
  EXPECT_EQ((std::set<std::string>{"b.txt", "deeper"}), Names(target + "/sub"));
  EXPECT_FALSE(HasTemporary(tree + "/sub"));
  EXPECT_FALSE(HasTemporary(dir.Path()));
}

TEST(pvFileOperationTest, ASourceThatVanishedIsReportedAndNothingIsMade) {
  pvTempDir dir;
  const wxString to = dir.MakeDir("to");
  pvFileOperation op;
  wxString target;
  for (bool move : {false, true}) {
    EXPECT_EQ(pvFileOpResult::sourceMissing, op.CopyInto(dir.Join("gone.jpg"), to, move, &target));
    // The intended target is reported even though the operation failed, so a caller can name it in
    // a message.
    EXPECT_EQ(Utf8(to + "/gone.jpg"), Utf8(target));
  }
  EXPECT_EQ(pvFileOpResult::sourceMissing, op.Trash(dir.Join("gone.jpg")));
  EXPECT_EQ(pvFileOpResult::sourceMissing, op.Delete(dir.Join("gone.jpg")));
  EXPECT_TRUE(Names(to).empty());
}

TEST(pvFileOperationTest, LinksAreCopiedAndMovedAsLinks) {
  pvTempDir dir;
  const wxString to = dir.MakeDir("to"), tree = dir.Join("tree");
  MakeTree(tree);
  // A relative link: its text must survive as written, not be resolved or rewritten for the new
  // place.
  ASSERT_EQ(0, symlink("../a.txt", pvPathBytes(tree + "/sub/up").c_str()));
  ASSERT_EQ(0, symlink(pvPathBytes(tree).c_str(), pvPathBytes(dir.Join("folderlink")).c_str()));
  // Nothing called "nowhere" exists, so code that follows links would take this one for a missing
  // source.
  ASSERT_EQ(0, symlink("nowhere", pvPathBytes(dir.Join("dangling")).c_str()));
  pvFileOperation op;
  wxString target;
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(dir.Join("folderlink"), to, false, &target));
  EXPECT_TRUE(IsLink(target));
  EXPECT_EQ(Utf8(tree), LinkText(target));
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(dir.Join("dangling"), to, false, &target));
  EXPECT_EQ("nowhere", LinkText(target));
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(tree, to, false, &target));
  EXPECT_TRUE(IsLink(target + "/sub/up"));
  EXPECT_EQ("../a.txt", LinkText(target + "/sub/up"));
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(dir.Join("dangling"), to, true, &target));
  // The earlier copy still occupies the name although it points nowhere. A collision check that
  // followed links would see the name as free, and the rename would replace that link.
  EXPECT_EQ(Utf8(to + "/dangling (2)"), Utf8(target));
  EXPECT_EQ("nowhere", LinkText(target));
  EXPECT_FALSE(Exists(dir.Join("dangling")));
  ExpectTree(tree);
}

TEST(pvFileOperationTest, AMoveToAnotherDiskCopiesChecksThenRemovesTheSource) {
  // A separate file system is the point here: rename cannot cross from one to another, so the move
  // has to copy and then delete.
  pvSmallDisk disk(4096);
  if (!disk.IsOk()) GTEST_SKIP() << "cannot mount a tmpfs here";
  pvTempDir dir;
  const wxString tree = dir.Join("tree");
  MakeTree(tree);
  pvFileOperation op;
  int files = 0;
  op.SetFileDoneHandler([&files] { ++files; });
  wxString target;
  ASSERT_EQ(pvFileOpResult::done, op.CopyInto(tree, disk.Path(), true, &target));
  EXPECT_EQ(Utf8(disk.Path() + "/tree"), Utf8(target));
  ExpectTree(target);
  // One call per file, not two, although each file is both copied and removed from its old place.
  EXPECT_EQ(4, files);
  EXPECT_EQ(4, pvCountFiles(target));
  EXPECT_FALSE(Exists(tree));
  EXPECT_FALSE(HasTemporary(dir.Path()));
  EXPECT_FALSE(HasTemporary(disk.Path()));
}

TEST(pvFileOperationTest, AFullDiskOrAReadOnlyFolderLeavesEverythingAsItWas) {
  pvSmallDisk disk(256);
  if (!disk.IsOk()) GTEST_SKIP() << "cannot mount a tmpfs here";
  pvTempDir dir;
  // 600 KiB cannot fit on a disk of 256 KiB, so the write fails partway through.
  const std::string big(600 * 1024, 'x');
  ASSERT_TRUE(pvWriteFile(dir.Join("big.bin"), big));
  ASSERT_TRUE(pvWriteFile(disk.Path() + "/small.txt", "s"));
  pvFileOperation op;
  wxString target;
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    EXPECT_EQ(pvFileOpResult::failed, op.CopyInto(dir.Join("big.bin"), disk.Path(), move, &target));
    EXPECT_FALSE(op.GetError().empty());
    // A failed move must not have touched the source, so the full contents are compared, not just
    // the presence of the file.
    EXPECT_EQ(big, pvReadFile(dir.Join("big.bin")));
    // The exact listing rules out both a partial copy under the final name and a leftover
    // temporary.
    EXPECT_EQ((std::set<std::string>{"small.txt"}), Names(disk.Path()));
  }
  // Has to come after small.txt was written, as nothing can be added to the disk from here on.
  ASSERT_TRUE(disk.MakeReadOnly());
  ASSERT_TRUE(pvWriteFile(dir.Join("little.txt"), "l"));
  EXPECT_EQ(pvFileOpResult::failed,
            op.CopyInto(dir.Join("little.txt"), disk.Path(), true, &target));
  EXPECT_EQ("l", pvReadFile(dir.Join("little.txt")));
  EXPECT_EQ(pvFileOpResult::failed, op.Delete(disk.Path() + "/small.txt"));
  // Now the read-only disk is the source: the file can be read but not removed, so the move as a
  // whole counts as failed.
  EXPECT_EQ(pvFileOpResult::failed,
            op.CopyInto(disk.Path() + "/small.txt", dir.Path(), true, &target));
  EXPECT_EQ("s", pvReadFile(disk.Path() + "/small.txt"));
  EXPECT_FALSE(HasTemporary(dir.Path()));
}

TEST(pvFileOperationTest, CancellingLeavesTheSourceWholeAndNoPartialCopy) {
  pvSmallDisk disk(4096);
  pvTempDir dir;
  const wxString to = dir.MakeDir("to"), tree = dir.Join("tree");
  MakeTree(tree);
  // Without a mounted disk the ordinary folder simply takes both turns, so the test needs no skip.
  for (const wxString& where : {to, disk.IsOk() ? disk.Path() : to}) {
    for (bool move : {false, true}) {
      SCOPED_TRACE(Utf8(where) + (move ? " move" : " copy"));
      pvFileOperation op;
      // The request to stop arrives from inside the running operation, after its first finished
      // file, with the rest of the four still to do.
      op.SetFileDoneHandler([&op] { op.Cancel(); });
      wxString target;
      const pvFileOpResult result = op.CopyInto(tree, where, move, &target);
      // On one disk a move is one rename, over before it could be stopped.
      if (move && where == to) {
        EXPECT_EQ(pvFileOpResult::done, result);
        // Moves the tree back, because the following turns expect it at its first place. A new
        // operation is used since the handler on the other one would ask it to cancel.
        ASSERT_EQ(pvFileOpResult::done,
                  pvFileOperation().CopyInto(target, dir.Path(), true, &target));
        continue;
      }
      EXPECT_EQ(pvFileOpResult::cancelled, result);
      ExpectTree(tree);
      // Even the file that was completed before the stop must be gone again.
      EXPECT_TRUE(Names(where).empty());
    }
  }
}

TEST(pvFileOperationTest, TrashGoesToTheUsersTrashOrSaysThereIsNone) {
  pvTempDir dir;
  ASSERT_TRUE(pvWriteFile(dir.Join("bin me.jpg"), "T"));
  MakeTree(dir.Join("tree"));
  pvFileOperation op;
  ASSERT_EQ(pvFileOpResult::done, op.Trash(dir.Join("bin me.jpg"))) << Utf8(op.GetError());
  ASSERT_EQ(pvFileOpResult::done, op.Trash(dir.Join("tree"))) << Utf8(op.GetError());
  // The trash of the home folder keeps the item itself under files and a .trashinfo record of the
  // same name under info.
  const wxString trash = wxString::FromUTF8(getenv("XDG_DATA_HOME")) + "/Trash";
  EXPECT_FALSE(Exists(dir.Join("bin me.jpg")));
  EXPECT_EQ("T", pvReadFile(trash + "/files/bin me.jpg"));
  EXPECT_TRUE(Exists(trash + "/info/bin me.jpg.trashinfo"));
  ExpectTree(trash + "/files/tree");

  // /dev/shm keeps no trash: nothing happens there.
  char shmTemplate[] = "/dev/shm/pictova-test-XXXXXX";
  // mkdtemp writes the final name over the X characters, which is why the template is a writable
  // array and not a literal pointer.
  if (!mkdtemp(shmTemplate)) GTEST_SKIP() << "no /dev/shm";
  const wxString shm = wxString::FromUTF8(shmTemplate);
  ASSERT_TRUE(pvWriteFile(shm + "/keep.jpg", "K"));
  EXPECT_EQ(pvFileOpResult::noTrash, op.Trash(shm + "/keep.jpg"));
  EXPECT_EQ("K", pvReadFile(shm + "/keep.jpg"));
  // No temporary-folder object owns this directory, so the test removes it itself and thereby
  // shows that deleting works where there is no trash.
  EXPECT_EQ(pvFileOpResult::done, op.Delete(shm));
  EXPECT_FALSE(Exists(shm));

  // Nor does a tmpfs of its own.
  pvSmallDisk disk(1024);
  // A plain return, not a skip: the checks above have already run and their result should stand.
  if (!disk.IsOk()) return;
  ASSERT_TRUE(pvWriteFile(disk.Path() + "/there.jpg", "D"));
  EXPECT_EQ(pvFileOpResult::noTrash, op.Trash(disk.Path() + "/there.jpg"));
  EXPECT_EQ("D", pvReadFile(disk.Path() + "/there.jpg"));
}

TEST(pvFileOperationTest, DeleteRemovesAFolderWholeCountingItsFiles) {
  pvTempDir dir;
  const wxString tree = dir.Join("tree");
  MakeTree(tree);
  // Removing an entry needs write permission on the folder holding it, so c.txt cannot be deleted
  // while this mode is set.
  ASSERT_EQ(0, chmod(pvPathBytes(tree + "/sub/deeper").c_str(), 0555));
  EXPECT_EQ(4, pvCountFiles(tree));
  EXPECT_EQ(1, pvCountFiles(tree + "/a.txt"));
  pvFileOperation op;
  int files = 0;
  op.SetFileDoneHandler([&files] { ++files; });
  // Root is not bound by permission bits, so the refusal can be expected only for other users.
  if (geteuid() != 0) {
    // What cannot be removed keeps its name.
    EXPECT_EQ(pvFileOpResult::failed, op.Delete(tree));
    EXPECT_TRUE(Exists(tree + "/sub/deeper/c.txt"));
    ASSERT_EQ(0, chmod(pvPathBytes(tree + "/sub/deeper").c_str(), 0755));
  }
  // The failed attempt may already have reported some files; counting starts afresh for the full
  // delete.
  files = 0;
  ASSERT_EQ(pvFileOpResult::done, op.Delete(tree));
  EXPECT_EQ(4, files);
  EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(pvFileOperationTest, SameOrInsideFollowsLinksAndDots) {
  pvTempDir dir;
  MakeTree(dir.Join("tree"));
  // Its name begins with "tree", so a comparison of path prefixes that ignores the separator would
  // wrongly take it for a folder inside.
  ASSERT_TRUE(wxFileName::Mkdir(dir.Join("treeish")));
  ASSERT_EQ(
      0, symlink(pvPathBytes(dir.Join("tree/sub")).c_str(), pvPathBytes(dir.Join("link")).c_str()));
  const wxString tree = dir.Join("tree");
  struct Case {
    wxString other;
    bool expected;
  };
  // The first argument is the outer folder. Paths that do not exist yet still count by where they
  // would be, and tree/.. resolves to the parent, which is outside even though its text starts
  // with the tree's path.
  const Case cases[] = {
      {tree, true},
      {tree + "/", true},
      {tree + "/sub/deeper", true},
      {tree + "/sub/../sub", true},
      {tree + "/sub/not-yet/made", true},
      {dir.Join("link"), true},
      {dir.Join("treeish"), false},
      {dir.Path(), false},
      {tree + "/..", false},
      {"/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.other));
    EXPECT_EQ(c.expected, IsSameOrInside(tree, c.other));
  }
}

TEST(pvFileOperationTest, TemporariesOfEndedRunsAreRemovedOthersStay) {
  pvTempDir dir;
  const std::string dead = std::string(kPvTempFilePrefix) + std::to_string(DeadPid());
  // The parent process is certainly running and is not the test itself, so its files stand for
  // those of another live run.
  const std::string alive = std::string(kPvTempFilePrefix) + std::to_string(getppid());
  ASSERT_TRUE(pvWriteFile(dir.Join(dead + "-op1"), "x"));
  MakeTree(dir.Join(dead + "-op2"));
  // Without write permission on sub its entries cannot be unlinked by an ordinary user, yet the
  // whole tree is expected to go, so the cleanup has to cope with such folders.
  ASSERT_EQ(0, chmod(pvPathBytes(dir.Join(dead + "-op2/sub")).c_str(), 0500));
  // A link to nothing: it must be found and removed as an entry in its own right.
  ASSERT_EQ(0, symlink("x", pvPathBytes(dir.Join(dead + "-op3")).c_str()));
  ASSERT_TRUE(pvWriteFile(dir.Join(alive + "-op1"), "alive"));
  // No process number can be read from this name, so nothing shows that its owner has ended and it
  // has to stay.
  ASSERT_TRUE(pvWriteFile(dir.Join(".pictova-tmp-notapid"), "mine"));
  ASSERT_TRUE(pvWriteFile(dir.Join("photo.jpg"), "p"));
  // Counts entries directly in the folder: one file, one tree and one link. The four files within
  // the tree are not counted separately.
  EXPECT_EQ(3, pvRemoveStaleTemporaries(dir.Path()));
  EXPECT_EQ((std::set<std::string>{alive + "-op1", ".pictova-tmp-notapid", "photo.jpg"}),
            Names(dir.Path()));
}
