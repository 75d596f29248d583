/*
 * Reads a file's identity and version through stat, and keeps a bounded table of stamps by path
 * for the whole process. The map finds a stamp; the queue holds the same paths in order of first
 * insertion. One mutex guards both, so they change together.
 */
#include "engine/pvFileStamp.h"
#include "engine/pvPathBytes.h"

#include <sys/stat.h>

#include <deque>
#include <map>
#include <mutex>

namespace {

constexpr size_t kRemembered = 256;

struct Remembered {
  std::mutex lock;
  std::map<wxString, pvFileStamp> stamps;
  std::deque<wxString> order;  // oldest first
};

Remembered& Stamps() {
  static Remembered* remembered = new Remembered;  // used by threads up to exit
  return *remembered;
}

}  // namespace

// Nanoseconds count too, which can tell apart two equally long versions written within one second.
bool pvFileStamp::operator==(const pvFileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool pvReadFileStamp(const wxString& path, pvFileStamp& stamp) {
  struct stat st {};
  // On failure the caller's stamp stays untouched.
  if (path.empty() || ::stat(pvPathBytes(path).c_str(), &st) != 0) return false;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = st.st_mtim;
  return true;
}

void pvRememberDecodedStamp(const wxString& path, const pvFileStamp& stamp) {
  Remembered& remembered = Stamps();
  std::lock_guard<std::mutex> guard(remembered.lock);
  auto it = remembered.stamps.find(path);
  // A known path keeps its place in the queue, so it stands there once and ages from its first
  // insertion.
  if (it != remembered.stamps.end()) {
    it->second = stamp;
    return;
  }
  remembered.stamps.emplace(path, stamp);
  remembered.order.push_back(path);
  // The 257th path pushes out the first.
  while (remembered.order.size() > kRemembered) {
    remembered.stamps.erase(remembered.order.front());
    remembered.order.pop_front();
  }
}

bool pvDecodedStamp(const wxString& path, pvFileStamp& stamp) {
  Remembered& remembered = Stamps();
  std::lock_guard<std::mutex> guard(remembered.lock);
  auto it = remembered.stamps.find(path);
  if (it == remembered.stamps.end()) return false;
  stamp = it->second;
  return true;
}
