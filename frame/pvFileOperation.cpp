/*
 * Carries out copy, move, trash and delete on byte paths with POSIX calls, leaving file contents,
 * attributes and the trash to GIO. CopyInto tries a plain rename for a move; a copy, or a move
 * that meets EXDEV, is built by CopyTree under a temporary name, compared by SameTree and renamed
 * by PlaceUnderFreeName, and only then is a moved source removed. Delete hides a folder under a
 * temporary name before RemoveTree empties it. The three operations clear `error` at the start and
 * describe a failure there.
 */
#include "frame/pvFileOperation.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"
#include "frame/pvCollisionName.h"

namespace {

// The last character is kept, so "/a/b//" becomes "/a/b" but "/" stays "/". BaseName and ParentOf
// rely on this: a trailing slash would give them an empty name.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The root already ends in a slash, so it must not get a second one.
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/" and "b" gives ".". Both "/" and "." are their own parents,
// which is what ends the climb in IsSameOrInside.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The physical path of `path`: links and ".." resolved as far as the path
// exists, the rest appended as written.
std::string Resolved(const std::string& path) {
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string result(real);
    std::free(real);
    return result;
  }
  // The recursion stops at the root or at a single component. If "/a/link" leads to "/x" and "new"
  // does not exist, "/a/link/new" becomes "/x/new".
  if (path.empty() || path == "/" || path.find('/') == std::string::npos) return path;
  return Join(Resolved(ParentOf(path)), BaseName(path));
}

// The process id a temporary name carries; 0 when it is no name of ours.
pid_t TemporaryOwner(const char* name) {
  const size_t prefix = std::strlen(kPvTempFilePrefix);
  if (std::strncmp(name, kPvTempFilePrefix, prefix) != 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(name + prefix, &end, 10);
  // After the prefix, "4711-op0" gives 4711, while "4711" without the dash gives 0. Refusing zero
  // and negative numbers also matters to the caller, because kill() would take them for process
  // groups.
  if (end == name + prefix || *end != '-' || pid <= 0) return 0;
  return pid_t(pid);
}

// A name for a new temporary item in `folder` that nothing uses yet.
std::string NewTemporaryPath(const std::string& folder) {
  // Shared by all operations of the process, which may run on different threads; the atomic
  // increment gives each attempt its own number.
  static std::atomic<unsigned> counter{0};
  for (;;) {
    const std::string path =
        Join(folder, std::string(kPvTempFilePrefix) + std::to_string(::getpid()) + "-op" +
                         std::to_string(counter++));
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
  }
}

// Removes `path` with everything below it, not following links. Folders we
// made read-only while copying are opened up first. False with errno set
// when something could not be removed; `removedFile` runs once per file.
bool RemoveTree(const std::string& path, bool openUp, const std::function<void()>& removedFile) {
  struct stat st;
  // An item that is already gone counts as removed, here and at the unlink and rmdir below, so
  // another program deleting at the same time causes no failure.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    if (removedFile) removedFile();
    return true;
  }
  // Listing a folder and unlinking its entries takes all three owner bits: 0555 becomes 0755.
  // Callers ask for this only on temporaries; a user's own read-only folder keeps its mode and
  // makes the removal fail.
  if (openUp && (st.st_mode & 0700) != 0700) chmod(path.c_str(), (st.st_mode & 07777) | 0700);
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  // The names are collected and the folder closed before descending, so deep trees do not hold one
  // descriptor per level and nothing is removed while readdir is still running.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  bool ok = true;
  int firstError = 0;
  // One failure does not stop the siblings from being removed. The first errno is kept, since
  // later calls may overwrite it, and the rmdir is left out because the folder still holds
  // something.
  for (const std::string& name : names) {
    if (!RemoveTree(Join(path, name), openUp, removedFile) && ok) {
      ok = false;
      firstError = errno;
    }
  }
  if (!ok) {
    errno = firstError;
    return false;
  }
  return rmdir(path.c_str()) == 0 || errno == ENOENT;
}

// Only non-folders add to the sum: a folder with two files and a subfolder holding one link gives
// 3. What cannot be examined or opened counts as 0.
int CountBelow(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return 1;
  DIR* dir = opendir(path.c_str());
  if (!dir) return 0;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    count += CountBelow(Join(path, entry->d_name));
  }
  closedir(dir);
  return count;
}

bool SyncPath(const std::string& path, bool folder) {
  // O_NOFOLLOW makes the open fail on a link instead of flushing its target. A read-only
  // descriptor is enough for fsync.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Whether the copy `to` holds what `from` holds: the same entries, types,
// sizes of files and link texts. With `sync` the copy's files and folders
// are also flushed to disk. `skipDevice`/`skipInode` name a folder of the
// source that is not part of it (the copy itself, when copying a folder
// into its own tree).
bool SameTree(const std::string& from, const std::string& to, bool sync, dev_t skipDevice,
              ino_t skipInode) {
  struct stat a, b;
  if (lstat(from.c_str(), &a) != 0 || lstat(to.c_str(), &b) != 0) return false;
  if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT)) return false;
  // Only sizes are compared, so no contents are read again. With `sync`, a failed flush counts as
  // a difference.
  if (S_ISREG(a.st_mode)) return a.st_size == b.st_size && (!sync || SyncPath(to, false));
  if (S_ISLNK(a.st_mode)) {
    // readlink does not terminate the text, hence the comparison by length and bytes.
    char x[4096], y[4096];
    const ssize_t n = readlink(from.c_str(), x, sizeof x);
    const ssize_t m = readlink(to.c_str(), y, sizeof y);
    return n >= 0 && n == m && std::memcmp(x, y, size_t(n)) == 0;
  }
  if (!S_ISDIR(a.st_mode)) return true;
  DIR* dir = opendir(from.c_str());
  if (!dir) return false;
  bool same = true;
  // The walk follows the source's entries; one that is missing in the copy makes the lstat of the
  // deeper call fail.
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string child = Join(from, entry->d_name);
    struct stat c;
    // CopyTree left this folder out, so looking for it in the copy would report a false
    // difference.
    if (lstat(child.c_str(), &c) == 0 && c.st_dev == skipDevice && c.st_ino == skipInode) continue;
    if (!SameTree(child, Join(to, entry->d_name), sync, skipDevice, skipInode)) {
      same = false;
      break;
    }
  }
  closedir(dir);
  return same && (!sync || SyncPath(to, true));
}

// Renames `from` to `to` unless `to` exists. 0, or the errno of the
// failure (EEXIST when the name is taken).
int RenameNoReplace(const std::string& from, const std::string& to, bool folder) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Any other errno is a real answer and goes to the caller. CopyInto depends on EXDEV arriving
  // this way to switch from renaming to copying.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that mode: a hard link cannot replace anything,
  // and for folders a check just before the rename is what remains.
  if (!folder) {
    if (link(from.c_str(), to.c_str()) == 0) {
      if (unlink(from.c_str()) == 0) return 0;
      // The old name could not be removed, so the new link is taken back and the item has one name
      // again. The errno is saved first because that second unlink may change it.
      const int e = errno;
      unlink(to.c_str());
      return e;
    }
    // Other link failures, such as a file system without hard links, go on to the check and rename
    // below.
    if (errno == EEXIST) return EEXIST;
  }
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Gives `from` the name `name` in `folder`, or the first free numbered
// name. 0 with `placed` set, or the errno of the failure (`placed` then the
// name tried last).
int PlaceUnderFreeName(const std::string& from, const std::string& folder, const std::string& name,
                       bool isFolder, std::string* placed) {
  for (int attempt = 1; attempt < 100000; ++attempt) {
    *placed = Join(folder, pvCollisionName(name, attempt, isFolder));
    // Only EEXIST leads to the next number; success and every other errno end the search at once.
    const int result = RenameNoReplace(from, *placed, isFolder);
    if (result != EEXIST) return result;
  }
  *placed = Join(folder, name);
  return EEXIST;
}

wxString ErrorText(int errnum) { return wxString::FromUTF8(std::strerror(errnum)); }

}  // namespace

// The object owns this reference until its destructor. Nothing resets it, so a cancelled object
// stays cancelled and new work needs a new object.
pvFileOperation::pvFileOperation() : cancellable(g_cancellable_new()) {}

pvFileOperation::~pvFileOperation() { g_object_unref(cancellable); }

void pvFileOperation::Cancel() { g_cancellable_cancel(cancellable); }

bool pvFileOperation::IsCancelled() const { return g_cancellable_is_cancelled(cancellable); }

void pvFileOperation::FileDone() {
  // The handler is optional, and calling an empty std::function would throw.
  if (fileDone) fileDone();
}

// The errno comes in as an argument, so the text conversions here cannot change it. The fixed
// return value lets callers report and return in one statement.
pvFileOpResult pvFileOperation::Fail(int errnum, const std::string& path) {
  error = pvPathFromBytes(path) + ": " + ErrorText(errnum);
  return pvFileOpResult::failed;
}

pvFileOpResult pvFileOperation::CopyOne(const std::string& from, const std::string& to) {
  GFile* source = g_file_new_for_path(from.c_str());
  GFile* target = g_file_new_for_path(to.c_str());
  GError* failure = nullptr;
  // Without the overwrite flag GIO refuses an existing target. Passing the cancellable lets
  // Cancel() stop the copy in the middle of a large file.
  const gboolean copied = g_file_copy(
      source, target, GFileCopyFlags(G_FILE_COPY_NOFOLLOW_SYMLINKS | G_FILE_COPY_ALL_METADATA),
      cancellable, nullptr, nullptr, &failure);
  g_object_unref(source);
  g_object_unref(target);
  if (copied) {
    FileDone();
    return pvFileOpResult::done;
  }
  pvFileOpResult result = pvFileOpResult::failed;
  if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    result = pvFileOpResult::cancelled;
  else if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
    result = pvFileOpResult::sourceMissing;
  error = wxString::FromUTF8(failure ? failure->message : "");
  if (failure) g_error_free(failure);
  return result;
}

// Cancellation is checked before each item, and the first result other than done ends the walk.
// What was written by then stays; CopyInto removes the whole temporary.
pvFileOpResult pvFileOperation::CopyTree(const std::string& from, const std::string& to, bool top) {
  if (IsCancelled()) return pvFileOpResult::cancelled;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0)
    return errno == ENOENT && top ? pvFileOpResult::sourceMissing : Fail(errno, from);
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return CopyOne(from, to);
  // Pipes, sockets and devices end up here, and one of them anywhere in a folder fails the whole
  // copy.
  if (!S_ISDIR(st.st_mode)) {
    error = pvPathFromBytes(from) + ": " + _("a special file cannot be copied");
    return pvFileOpResult::failed;
  }
  // Our own folder stays writable until everything below it is in.
  if (mkdir(to.c_str(), 0700) != 0) return Fail(errno, to);
  // Remembers the new folder by device and inode, which identify it whatever path or link the walk
  // reaches it by.
  if (top) {
    struct stat made;
    if (lstat(to.c_str(), &made) == 0) {
      skipDevice = made.st_dev;
      skipInode = made.st_ino;
    }
  }
  DIR* dir = opendir(from.c_str());
  if (!dir) return Fail(errno, from);
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string child = Join(from, name);
    struct stat c;
    // Copying "/p" into "/p" puts the temporary among the entries of "/p"; without this test the
    // copy would descend into itself without end.
    if (lstat(child.c_str(), &c) == 0 && c.st_dev == skipDevice && c.st_ino == skipInode) continue;
    const pvFileOpResult result = CopyTree(child, Join(to, name), false);
    if (result != pvFileOpResult::done) return result;
  }
  // The folder's own permissions and times, now that nothing more goes in.
  GFile* source = g_file_new_for_path(from.c_str());
  GFile* target = g_file_new_for_path(to.c_str());
  // No error is asked for: attributes that cannot be carried over do not fail the copy.
  g_file_copy_attributes(source, target,
                         GFileCopyFlags(G_FILE_COPY_NOFOLLOW_SYMLINKS | G_FILE_COPY_ALL_METADATA),
                         nullptr, nullptr);
  g_object_unref(source);
  g_object_unref(target);
  // Replaces the 0700 from mkdir with the mode read at the start; the mask drops the file type and
  // keeps the set-id and sticky bits.
  chmod(to.c_str(), st.st_mode & 07777);
  return pvFileOpResult::done;
}

pvFileOpResult pvFileOperation::CopyInto(const wxString& sourcePath, const wxString& folderPath,
                                         bool move, wxString* targetPath) {
  error.clear();
  const std::string source = Trimmed(pvPathBytes(sourcePath));
  const std::string folder = Trimmed(pvPathBytes(folderPath));
  const std::string name = BaseName(source);
  std::string target = Join(folder, name);
  // Captures `target` by reference, so the caller gets the path as it stands at that moment: first
  // the plain name, later the one PlaceUnderFreeName reached.
  const auto report = [&](pvFileOpResult result) {
    if (targetPath) *targetPath = pvPathFromBytes(target);
    return result;
  };
  if (IsCancelled()) return report(pvFileOpResult::cancelled);
  struct stat from;
  if (source.empty() || lstat(source.c_str(), &from) != 0) {
    error = pvPathFromBytes(source) + ": " + ErrorText(source.empty() ? ENOENT : errno);
    return report(errno == ENOENT || source.empty() ? pvFileOpResult::sourceMissing
                                                    : pvFileOpResult::failed);
  }
  struct stat into;
  // The destination is followed through links with stat, while the source was read with lstat, so
  // a link may serve as the folder but is itself the item when it is the source.
  if (stat(folder.c_str(), &into) != 0) return report(Fail(errno, folder));
  if (!S_ISDIR(into.st_mode)) return report(Fail(ENOTDIR, folder));
  const bool isFolder = S_ISDIR(from.st_mode);
  if (move && isFolder && IsSameOrInside(sourcePath, folderPath)) {
    error = pvPathFromBytes(folder);
    return report(pvFileOpResult::intoItself);
  }

  if (move) {
    // Compares identities, not text, so a link to the same folder is recognised. Otherwise "x.jpg"
    // moved into its own folder would collide with itself and get a number.
    struct stat parent;
    if (stat(ParentOf(source).c_str(), &parent) == 0 && parent.st_dev == into.st_dev &&
        parent.st_ino == into.st_ino) {
      target = source;
      return report(pvFileOpResult::done);
    }
    const int renamed = PlaceUnderFreeName(source, folder, name, isFolder, &target);
    if (renamed == 0) {
      // The rename carries a whole folder at once, so the handler runs once however many files are
      // inside.
      FileDone();
      return report(pvFileOpResult::done);
    }
    if (renamed != EXDEV) return report(Fail(renamed, target));
  }

  // A copy, or a move to another file system: written under a temporary
  // name, checked, then given its name.
  pvRemoveStaleTemporaries(pvPathFromBytes(folder));
  // Lying in the destination folder keeps the final rename on one file system.
  const std::string temporary = NewTemporaryPath(folder);
  // Values left by an earlier copy could match an unrelated folder that has since received the
  // same inode.
  skipDevice = skipInode = 0;
  pvFileOpResult result = CopyTree(source, temporary, true);
  // Passing `move` as `sync` flushes every file only when the original is about to be deleted; a
  // plain copy skips that cost.
  if (result == pvFileOpResult::done &&
      !SameTree(source, temporary, move, dev_t(skipDevice), ino_t(skipInode))) {
    error = pvPathFromBytes(target) + ": " + _("the copy is not the same as the original");
    result = pvFileOpResult::failed;
  }
  // The last point at which Cancel() has an effect; once the copy has its name, the operation runs
  // to its end.
  if (result == pvFileOpResult::done && IsCancelled()) result = pvFileOpResult::cancelled;
  if (result != pvFileOpResult::done) {
    RemoveTree(temporary, true, nullptr);
    return report(result);
  }
  const int placed = PlaceUnderFreeName(temporary, folder, name, isFolder, &target);
  if (placed != 0) {
    RemoveTree(temporary, true, nullptr);
    return report(Fail(placed, target));
  }
  // Flushes the folder entry the rename has just made; under a move, SameTree has already flushed
  // the contents.
  SyncPath(folder, true);
  if (!move) return report(pvFileOpResult::done);

  // The copy is complete and on disk: now the source may go. A folder first
  // leaves its name in one step, so it is never seen half removed.
  std::string doomed = source;
  if (isFolder) {
    const std::string hidden = NewTemporaryPath(ParentOf(source));
    // If the rename fails, `doomed` remains the source and is removed in place.
    if (RenameNoReplace(source, hidden, true) == 0) doomed = hidden;
  }
  if (!RemoveTree(doomed, false, nullptr)) {
    // Saved before the text conversions and the rename, which may change errno. The finished copy
    // stays, and the rest of the source gets its name back.
    const int e = errno;
    error = pvPathFromBytes(source) + ": " + ErrorText(e);
    if (doomed != source) std::rename(doomed.c_str(), source.c_str());
    return report(pvFileOpResult::failed);
  }
  return report(pvFileOpResult::done);
}

pvFileOpResult pvFileOperation::Trash(const wxString& pathText) {
  error.clear();
  if (IsCancelled()) return pvFileOpResult::cancelled;
  const std::string path = Trimmed(pvPathBytes(pathText));
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) {
    error = pathText + ": " + ErrorText(path.empty() ? ENOENT : errno);
    return pvFileOpResult::sourceMissing;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GError* failure = nullptr;
  // GIO takes the item as a whole, so a folder too brings a single call of the handler.
  const gboolean trashed = g_file_trash(file, cancellable, &failure);
  g_object_unref(file);
  if (trashed) {
    FileDone();
    return pvFileOpResult::done;
  }
  pvFileOpResult result = pvFileOpResult::failed;
  if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
    result = pvFileOpResult::noTrash;
  else if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
    result = pvFileOpResult::sourceMissing;
  else if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    result = pvFileOpResult::cancelled;
  error = wxString::FromUTF8(failure ? failure->message : "");
  if (failure) g_error_free(failure);
  return result;
}

pvFileOpResult pvFileOperation::Delete(const wxString& pathText) {
  error.clear();
  if (IsCancelled()) return pvFileOpResult::cancelled;
  const std::string path = Trimmed(pvPathBytes(pathText));
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) {
    error = pathText + ": " + ErrorText(path.empty() ? ENOENT : errno);
    return pvFileOpResult::sourceMissing;
  }
  std::string doomed = path;
  // A file needs no hiding, since unlink removes its name in one step.
  if (S_ISDIR(st.st_mode)) {
    const std::string parent = ParentOf(path);
    pvRemoveStaleTemporaries(pvPathFromBytes(parent));
    const std::string hidden = NewTemporaryPath(parent);
    const int renamed = RenameNoReplace(path, hidden, true);
    // A parent that refuses the rename would normally refuse the final rmdir too, so nothing
    // inside is touched. After other failures the folder is deleted under its own name.
    if (renamed == 0)
      doomed = hidden;
    else if (renamed == EACCES || renamed == EPERM || renamed == EROFS)
      return Fail(renamed, path);
  }
  // Cancellation was checked only at the start; from here the deletion goes on to the end.
  if (!RemoveTree(doomed, false, [this] { FileDone(); })) {
    const int e = errno;
    // What could not be removed stays where the user can see it.
    if (doomed != path) std::rename(doomed.c_str(), path.c_str());
    return Fail(e, path);
  }
  return pvFileOpResult::done;
}

bool IsSameOrInside(const wxString& folderText, const wxString& otherText) {
  const std::string folder = Trimmed(pvPathBytes(folderText));
  struct stat f;
  if (folder.empty() || stat(folder.c_str(), &f) != 0) return false;
  // Resolving first makes each textual parent the real one. With "/x" linking to "/a/b", the climb
  // from "/x" then passes "/a" instead of going straight to the root.
  std::string other = Resolved(Trimmed(pvPathBytes(otherText)));
  for (;;) {
    struct stat o;
    // Levels that do not exist yet fail the stat and are passed over: for "/a/b/new" against "/a",
    // the third step matches.
    if (stat(other.c_str(), &o) == 0 && o.st_dev == f.st_dev && o.st_ino == f.st_ino) return true;
    const std::string up = ParentOf(other);
    if (up == other) return false;
    other = up;
  }
}

int pvCountFiles(const wxString& path) { return CountBelow(Trimmed(pvPathBytes(path))); }

int pvRemoveStaleTemporaries(const wxString& folderText) {
  const std::string folder = Trimmed(pvPathBytes(folderText));
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  const uid_t me = geteuid();
  while (dirent* entry = readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    // Temporaries with this process's own id may belong to an operation running on another thread.
    if (owner == 0 || owner == getpid()) continue;
    // A process that exists, even under another user, is not dead.
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    // Looks at the entry itself, not a link's target; entries of other users, or already gone, are
    // left out.
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me)
      continue;
    stale.push_back(Join(folder, entry->d_name));
  }
  closedir(dir);
  int removed = 0;
  // Counts top-level items, so a folder adds one whatever it held.
  for (const std::string& path : stale)
    if (RemoveTree(path, true, nullptr)) ++removed;
  return removed;
}
