/*
 * Guesses the size at which the first picture will be wanted and decodes it in the background, so
 * that a right guess is ready when asked for. Start looks the window state up in the memo file and
 * runs Decode on a thread, which leaves its result in fields shared under the lock. Take waits for
 * that result, ends the thread and passes the bitmap on only if picture and request match.
 * Remember updates the memo from which a later Start makes its guess.
 */
#include "app/pvFirstPicture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pvDecoderPool.h"
#include "engine/pvFileStamp.h"
#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"
#include "engine/pvTrace.h"

namespace {

using Memo = std::map<std::string, pvFirstRequest>;

// Each line holds a state and three numbers parted by blanks, so a state name must contain no
// blank: "full 1920 1080 0" becomes 1920 by 1080, rotation 0, under "full". Lines that do not
// parse or are out of range are skipped, a later line for the same state wins, and an unreadable
// file gives an empty memo.
Memo ReadMemo(const wxString& path) {
  Memo memo;
  std::ifstream in(pvPathBytes(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string state;
    pvFirstRequest request;
    if (fields >> state >> request.width >> request.height >> request.rotation &&
        request.width >= 0 && request.height >= 0 && request.width < 100000 &&
        request.height < 100000)
      memo[state] = request;
  }
  return memo;
}

}  // namespace

pvFirstPicture::pvFirstPicture(const wxString& memoPath)
    : memoPath(memoPath.empty() ? DefaultMemoPath() : memoPath) {}

pvFirstPicture::~pvFirstPicture() {
  // The thread uses this object's fields, so it must end before they go; after that, a picture
  // nobody took can be freed without the lock.
  Join();
  if (decoded) FreeImage_Unload(decoded);
}

wxString pvFirstPicture::DefaultMemoPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative or empty value is passed over in favour of HOME. Without HOME either, the path is
  // empty, and Recall and Remember then return false.
  if (cache && *cache == '/') return pvPathFromBytes(std::string(cache)) + "/pictova/first-view";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return wxString();
  return pvPathFromBytes(std::string(home)) + "/.cache/pictova/first-view";
}

bool pvFirstPicture::Recall(const wxString& state, pvFirstRequest& found) const {
  if (memoPath.empty()) return false;
  const Memo memo = ReadMemo(memoPath);
  auto it = memo.find(std::string(state.utf8_str()));
  if (it == memo.end()) return false;
  found = it->second;
  return true;
}

bool pvFirstPicture::Remember(const wxString& state, const pvFirstRequest& wanted) const {
  if (memoPath.empty()) return false;
  Memo memo = ReadMemo(memoPath);
  const std::string key(state.utf8_str());
  auto it = memo.find(key);
  if (it != memo.end() && it->second == wanted) return true;
  memo[key] = wanted;

  const std::string file = pvPathBytes(memoPath);
  const std::string folder = file.substr(0, file.rfind('/'));
  // The cache folder may not exist yet; only its last two levels are ours
  // to make.
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
  pvRemoveStaleTempFiles(folder);
  std::string temporary;
  // The temporary file lies in the memo's own folder so that the rename stays within one file
  // system and replaces the old memo in one step.
  const int fd = pvCreateTempFile(folder, temporary);
  if (fd < 0) return false;
  std::string text;
  for (const auto& [name, request] : memo)
    text += name + " " + std::to_string(request.width) + " " + std::to_string(request.height) +
            " " + std::to_string(request.rotation) + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  const bool closed = ::close(fd) == 0;
  // The rename is tried only after a full write and a good close; on failure the old memo stays as
  // it was.
  if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void pvFirstPicture::Start(const wxString& picture, const wxString& state) {
  if (decoding.joinable()) return;
  pvFirstRequest remembered;
  // Turned pictures are left to the view: its cache turns them its own way.
  if (picture.empty() || !Recall(state, remembered) || remembered.rotation % 4 != 0) return;
  // These fields are set before the thread exists and stay unchanged while it runs, so Decode
  // reads them without the lock.
  location = picture;
  request = remembered;
  finished = false;
  decoding = std::thread([this] { Decode(); });
}

void pvFirstPicture::Decode() {
  // As the loader does: the version decoded is recorded first, so that a
  // lossless turn of this picture later can tell a file replaced meanwhile.
  FIBITMAP* bitmap = nullptr;
  std::vector<wxString> messages;
  pvDecodeOutcome outcome = pvDecodeOutcome::Unavailable;
  pvFileStamp stamp;
  if (pvReadFileStamp(location, stamp)) {
    pvRememberDecodedStamp(location, stamp);
    const pvDecodeRequest asked{location, false, request.width, request.height, 0};
    outcome = pvDecoderPool::Get().Decode(asked, bitmap, messages);
  }
  // A decode that gave messages is dropped even if it produced a bitmap, so that the view decodes
  // again and reports them.
  if (outcome == pvDecodeOutcome::Decoded && bitmap && messages.empty()) {
    pvTrace(wxString::Format("[first] decoded %s at %dx%d ahead of the view", location,
                             request.width, request.height));
  } else if (bitmap) {
    FreeImage_Unload(bitmap);
    bitmap = nullptr;
  }
  std::lock_guard<std::mutex> guard(lock);
  decoded = bitmap;
  // Set after a failed decode too, or Take would wait out its whole time limit for nothing.
  finished = true;
  ended.notify_all();
}

void pvFirstPicture::Join() {
  if (decoding.joinable()) decoding.join();
}

bool pvFirstPicture::WaitFinished(std::chrono::milliseconds wait) {
  if (!decoding.joinable()) return true;
  std::unique_lock<std::mutex> guard(lock);
  return ended.wait_for(guard, wait, [this] { return finished; });
}

FIBITMAP* pvFirstPicture::Take(const wxString& picture, const pvFirstRequest& wanted) {
  if (!decoding.joinable()) return nullptr;
  FIBITMAP* bitmap = nullptr;
  {
    // A decoder that hangs on this picture must not hold the window's start
    // longer than the view itself would wait for it.
    std::unique_lock<std::mutex> guard(lock);
    if (!ended.wait_for(guard, pvDecoderPool::Get().GetMainThreadTimeLimit(),
                        [this] { return finished; }))
      return nullptr;
    bitmap = decoded;
    // Clearing the field passes ownership on; otherwise the destructor would free the caller's
    // bitmap.
    decoded = nullptr;
  }
  Join();
  // A bitmap decoded for 1920 by 1080 is freed here when 1280 by 720 is wanted.
  if (bitmap && (picture != location || !(wanted == request))) {
    FreeImage_Unload(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}
