#ifndef PV_TESTS_WEBALBUM_PVALBUMSERVERS_H
#define PV_TESTS_WEBALBUM_PVALBUMSERVERS_H

// Servers the web album manager's tests talk to: the real pictova-albumd on
// a loopback port, and a small in-test server whose one photo comes slowly,
// for transfers that are still running when the test intervenes.

#include <sys/types.h>
#include <wx/string.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "support/pvTempDir.h"

namespace httplib {
class Server;
}

/// pictova-albumd serving plain HTTP on 127.0.0.1 (the client allows it
/// towards this computer) with the accounts "anna" (kAnnaPassword) and
/// "bert" ("berts"). Stop() takes it down; the folder stays until the end.
class pvAlbumServer {
 public:
  static const char kAnnaPassword[];

  pvAlbumServer();
  ~pvAlbumServer();
  void Stop();
  wxString Url() const { return wxString::Format("http://127.0.0.1:%d", port); }
  /// Points the web album client at this server.
  void Use() const;

 private:
  pvTempDir dir;
  pid_t pid = -1;
  int port = 0;
};

/// A server with the login "bob" (any password; token "slow-token"), one
/// public album "Slow" holding one photo "big.jpg" of kPhotoBytes bytes, and
/// an upload address that reads a picture at a crawl. The first `slowLeft`
/// downloads of the photo trickle for up to a minute; others come at once.
class pvSlowAlbumServer {
 public:
  static constexpr size_t kPhotoBytes = 300000;

  pvSlowAlbumServer();
  ~pvSlowAlbumServer();
  wxString Url() const { return wxString::Format("http://127.0.0.1:%d", port); }
  void Use() const;
  /// The photo's bytes as every complete download gets them.
  static std::string PhotoBytes();

  /// Bytes of the slow download sent (or of the slow upload read) so far.
  std::atomic<size_t> slowBytes{0};
  /// The client went away from a slow transfer before it was over.
  std::atomic<bool> abandoned{false};
  std::atomic<int> downloads{0};
  std::atomic<int> slowLeft{1};
  /// The slow upload reads what is left at full speed.
  std::atomic<bool> hurry{false};
  std::atomic<int> uploads{0};

 private:
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
};

/// A loopback address nothing listens on.
wxString pvDeadServerUrl();

#endif
