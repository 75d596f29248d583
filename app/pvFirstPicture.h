#ifndef PV_APP_PVFIRSTPICTURE_H
#define PV_APP_PVFIRSTPICTURE_H

// The picture a command line names is known long before the main window is
// built and shown, and building it takes longer than decoding a photo at
// screen size. So its decode starts first thing, on a thread of its own, at
// the size the view asked for at the last start in the same window state
// (kept in a small memo file), and the view finds it decoded when it asks.
// A guess that turns out wrong (another window size, a changed setting)
// costs one decode on another core and nothing else: the view decodes as
// always.

#include <wx/string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/pvFreeImage.h"

/// What the view asked the cache for when it showed its first picture.
struct pvFirstRequest {
  int width = 0;
  int height = 0;
  int rotation = 0;
  bool operator==(const pvFirstRequest& other) const {
    return width == other.width && height == other.height && rotation == other.rotation;
  }
};

class pvFirstPicture {
 public:
  /// `memoPath`: the file keeping the last requests (one line per window
  /// state); empty: DefaultMemoPath().
  explicit pvFirstPicture(const wxString& memoPath = wxString());
  ~pvFirstPicture();
  pvFirstPicture(const pvFirstPicture&) = delete;
  pvFirstPicture& operator=(const pvFirstPicture&) = delete;

  /// $XDG_CACHE_HOME/pictova/first-view (~/.cache when it is not set).
  static wxString DefaultMemoPath();

  /// The request remembered for `state` ("show", "full", ...); false when
  /// there is none or the memo cannot be read.
  bool Recall(const wxString& state, pvFirstRequest& request) const;
  /// Keeps `request` for `state`, rewriting the memo (through a temporary
  /// file) only when it changes. False when it cannot be written.
  bool Remember(const wxString& state, const pvFirstRequest& request) const;

  /// Starts decoding `location` (a regular file) at the request remembered
  /// for `state`, in a decoder process; does nothing without one.
  void Start(const wxString& location, const wxString& state);

  /// Waits for the decode started, no longer than the GUI thread may wait
  /// for any decode, and hands over its picture, which the caller then owns,
  /// when it decoded `location` for exactly `request` without a message;
  /// null otherwise (the view then decodes as usual and reports what goes
  /// wrong). Only the first call can return a picture.
  FIBITMAP* Take(const wxString& location, const pvFirstRequest& request);
  /// Waits up to `wait` for the decode started to end; true once it has
  /// (or when none was started). Take then hands it over at once.
  bool WaitFinished(std::chrono::milliseconds wait);

 private:
  void Decode();
  void Join();

  wxString memoPath;
  wxString location;
  pvFirstRequest request;
  std::thread decoding;
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;        // under lock
  FIBITMAP* decoded = nullptr;  // under lock
};

#endif  // PV_APP_PVFIRSTPICTURE_H
