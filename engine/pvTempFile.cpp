/*
 * Creates and fills temporary files, and removes those left by ended processes. The file name is
 * the only link between creation and removal: pvCreateTempFile writes the prefix, the process id
 * and a dash, and OwnerOf reads them back, so both must change together.
 */
#include "engine/pvTempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

const char* const kPvTempFilePrefix = ".pictova-tmp-";

namespace {

// The process id a temporary name carries; 0 when the name is not one of ours.
pid_t OwnerOf(const char* name) {
  const size_t prefix = std::strlen(kPvTempFilePrefix);
  if (std::strncmp(name, kPvTempFilePrefix, prefix) != 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(name + prefix, &end, 10);
  // Zero and negative ids are refused because kill() takes them for process groups, not for a
  // single process.
  if (end == name + prefix || *end != '-' || pid <= 0) return 0;
  return pid_t(pid);
}

// A process that exists, even under another user, is not dead.
bool ProcessEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int pvCreateTempFile(const std::string& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = (folder.empty() ? std::string(".") : folder) + "/" + kPvTempFilePrefix +
                           std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter keeps threads of this process apart; the clock part makes a clash with leftovers
    // of an earlier process with the same id unlikely.
    path = stem + std::to_string(counter++) + "-" +
           std::to_string(static_cast<unsigned long long>(now) % 1000003ULL);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt; other errors, such as a missing folder,
    // go straight back with errno intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int pvRemoveStaleTempFiles(const std::string& folder) {
  const std::string base = folder.empty() ? std::string(".") : folder;
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return 0;
  int removed = 0;
  const uid_t me = ::geteuid();
  while (dirent* entry = ::readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name);
    if (owner == 0 || owner == ::getpid() || !ProcessEnded(owner)) continue;
    struct stat st {};
    // The entry itself is examined, not what it points to, so a symbolic link fails the
    // regular-file test and stays.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool pvWriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd, bytes + done, size - done);
    // An interrupted call wrote nothing, so the same range is tried again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}
