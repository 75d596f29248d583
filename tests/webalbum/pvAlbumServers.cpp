/*
 * Runs the two loopback servers of the web album tests and points the client at them.
 * pvAlbumServer creates its accounts, spawns the daemon and learns the port from the first line it
 * prints. pvSlowAlbumServer answers from handlers on its own thread and reports progress through
 * atomics that the test reads and sets meanwhile. Use() has to be called before the client talks
 * to either server.
 */
#include "tests/webalbum/pvAlbumServers.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "webalbum/pvPicasaWeb.h"

extern char** environ;

namespace {

// The password goes in through standard input; the single quotes keep the shell from acting on
// characters such as the & in kAnnaPassword.
void AddUser(const std::string& root, const std::string& name, const std::string& password) {
  const std::string command = "printf '%s\\n' '" + password + "' | '" PV_ALBUMD "' --root '" +
                              root + "' --add-user " + name + " >/dev/null";
  EXPECT_EQ(0, std::system(command.c_str())) << name;
}

void PointClientAt(const wxString& url) {
  pvWebAlbumConfig config;
  config.loginServer = config.dataServer = url;
  config.connectTimeout = 5;
  config.lowSpeedLimit = 1;
  config.lowSpeedTime = 30;
  PicasaWebSetConfig(config);
}

}  // namespace

const char pvAlbumServer::kAnnaPassword[] = "s3cret&pass";

pvAlbumServer::pvAlbumServer() {
  const std::string root = dir.Join("root").ToStdString();
  AddUser(root, "anna", kAnnaPassword);
  AddUser(root, "bert", "berts");
  int out[2];
  EXPECT_EQ(0, ::pipe(out));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe, from which the port is read below.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {PV_ALBUMD, "--root", root.c_str(), "--port",
                        "0",       "--bind", "127.0.0.1",  nullptr};
  // posix_spawn returns the error number itself, so 0 is the only success.
  EXPECT_EQ(0, posix_spawn(&pid, PV_ALBUMD, &actions, nullptr, const_cast<char**>(argv), environ));
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // Reading blocks until the daemon has printed a full line. The parent's write end is closed
  // first, so a daemon that dies early ends the loop at end of file; the port is then 0 and the
  // check fails.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // Port 0 lets the system choose, so the number is taken from after the line's last blank.
  port = std::atoi(line.substr(line.rfind(' ') + 1).c_str());
  EXPECT_GT(port, 0) << line;
}

pvAlbumServer::~pvAlbumServer() { Stop(); }

void pvAlbumServer::Stop() {
  // Makes a second call, such as the destructor's after an explicit Stop(), do nothing. Without it
  // kill() would get -1, which addresses every process the caller may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

void pvAlbumServer::Use() const { PointClientAt(Url()); }

std::string pvSlowAlbumServer::PhotoBytes() {
  std::string bytes(kPhotoBytes, '\0');
  // The i / 251 term shifts the pattern as it goes on, so a block lost or repeated at a multiple
  // of 256 still shows. Byte 251 is (1757 + 1) & 0xFF = 222.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

pvSlowAlbumServer::pvSlowAlbumServer() : server(new httplib::Server) {
  // Binding comes first because the feeds below contain Url(), which needs the port.
  port = server->bind_to_any_port("127.0.0.1");
  const std::string base = Url().ToStdString();
  const std::string ns =
      "xmlns='http://www.w3.org/2005/Atom' xmlns:gphoto='http://schemas.google.com/photos/2007' "
      "xmlns:media='http://search.yahoo.com/mrss/'";
  const std::string album =
      "<entry><title>Slow</title><gphoto:id>1</gphoto:id>"
      "<link rel='self' href='" +
      base +
      "/data/entry/api/user/bob/albumid/1'/>"
      "<link rel='alternate' href='" +
      base + "/album/bob/1'/></entry>";
  const std::string photo =
      "<entry><title>big.jpg</title><gphoto:id>7</gphoto:id>"
      "<link rel='edit' href='" +
      base +
      "/data/entry/api/user/bob/albumid/1/photoid/7'/>"
      "<media:group><media:content url='" +
      base + "/media/bob/big.jpg'/></media:group></entry>";
  server->Post("/accounts/ClientLogin", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("SID=x\nLSID=y\nAuth=slow-token\n", "text/plain");
  });
  // The strings are captured by copy, since the handlers run after the constructor's locals are
  // gone.
  server->Get("/data/feed/api/user/bob", [=](const httplib::Request&, httplib::Response& r) {
    r.set_content("<feed " + ns + ">" + album + "</feed>", "application/atom+xml");
  });
  server->Get("/data/feed/api/user/bob/albumid/1",
              [=](const httplib::Request&, httplib::Response& r) {
                r.set_content("<feed " + ns + ">" + photo + "</feed>", "application/atom+xml");
              });
  // The feed names /media/bob/big.jpg, without the d folder, so the client has to insert it to
  // reach this handler.
  server->Get("/media/bob/d/big.jpg", [this](const httplib::Request&, httplib::Response& r) {
    ++downloads;
    // Starting from 1, the first download is slow and later ones are not. The counter goes on
    // below 0, so a test sets it again rather than adding to it.
    if (slowLeft-- <= 0) {
      r.set_content(PhotoBytes(), "image/jpeg");
      return;
    }
    r.set_content_provider(
        kPhotoBytes, "image/jpeg",
        [this](size_t offset, size_t, httplib::DataSink& sink) {
          // A few bytes every 50 ms: a minute for the whole photo.
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          const std::string bytes = PhotoBytes();
          // 300000 bytes in steps of 250 take 1200 calls of 50 ms, which makes 60 s.
          const size_t n = std::min<size_t>(250, bytes.size() - offset);
          if (!sink.write(bytes.data() + offset, n)) {
            abandoned = true;
            return false;
          }
          slowBytes += n;
          return true;
        },
        [this](bool success) {
          // Runs when the response is over, and so also notices a client that left between two
          // writes.
          if (!success) abandoned = true;
        });
  });
  server->Post(
      "/data/feed/api/user/bob/albumid/1",
      [this](const httplib::Request&, httplib::Response& r, const httplib::ContentReader& reader) {
        ++uploads;
        const bool whole = reader([this](const char*, size_t n) {
          // Checked for each chunk, so setting hurry speeds up an upload already under way.
          if (!hurry) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          slowBytes += n;
          return true;
        });
        if (!whole) abandoned = true;
        r.status = 201;
        r.set_content("<entry/>", "application/atom+xml");
      });
  // Started last, when all handlers are registered.
  thread = std::thread([this] { server->listen_after_bind(); });
}

pvSlowAlbumServer::~pvSlowAlbumServer() {
  // stop() lets the listening thread return; the join must follow, as destroying a joinable
  // std::thread ends the program.
  server->stop();
  thread.join();
}

void pvSlowAlbumServer::Use() const { PointClientAt(Url()); }

// Binds with port 0 to have the system pick a free port, reads the number back and closes the
// socket without ever listening on it.
wxString pvDeadServerUrl() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  ::close(fd);
  return wxString::Format("http://127.0.0.1:%d", port);
}
