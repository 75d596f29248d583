// The web album client against the real album server (pictova-albumd on a
// loopback port over HTTPS with a certificate made for the run), against
// recorded answers of the original service, and against a tiny in-test
// server that misbehaves on purpose.

#include "support/pvTempDir.h"
#include "webalbum/pvPicasaWeb.h"
#include "webalbum/pvWebAlbumSettings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, so callers that
// depend on the content check for that.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Replaces the file's content. The temporary stream closes at the end of the statement, so the
// bytes can be read back by the next one.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the status of std::system, where 0 means that the shell command succeeded.
int Run(const std::string& command) { return std::system(command.c_str()); }

// pictova-albumd with two accounts, serving HTTPS on a free loopback port.
class AlbumServer {
 public:
  // Prepares everything the server needs in a fresh folder, starts it as a child process and
  // learns its port from the first line it prints. Certificate and accounts come first because the
  // server is started with that key and that root folder.
  AlbumServer() : dir_(new pvTempDir) {
    const std::string d = Dir();
    // The certificate is self-signed, so the same file later serves the client as its CA bundle.
    // Its alternative names cover localhost, which Url() uses, and the loopback address.
    EXPECT_EQ(
        0, Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + d + "/key.pem' -out '" + d +
               "/cert.pem' -days 2 -subj /CN=localhost -addext "
               "'subjectAltName=DNS:localhost,IP:127.0.0.1' >/dev/null 2>&1"));
    // The password goes in on standard input. It is an argument of printf and not its format, so
    // the percent sign in it is printed as it stands; the quotes keep the shell away from the
    // ampersand and the blank.
    EXPECT_EQ(0, Run("printf '%s\\n' 'p&ss+w%rd 1' | '" PV_ALBUMD "' --root '" + d +
                     "/root' --add-user anna"));
    // This account name is what the client makes of a name with an o-umlaut, which the login test
    // relies on.
    EXPECT_EQ(
        0, Run("printf '%s\\n' 'other' | '" PV_ALBUMD "' --root '" + d + "/root' --add-user j_rg"));
    // The child's standard output becomes the write end of this pipe, and the parent reads the
    // port from the other end.
    int out[2];
    EXPECT_EQ(0, ::pipe(out));
    // The argument array points into these strings, so they have to stay alive until execv. Port 0
    // lets the system choose a free one.
    const std::string root = d + "/root", cert = d + "/cert.pem", key = d + "/key.pem";
    const char* argv[] = {PV_ALBUMD,   "--root", root.c_str(), "--port", "0",         "--bind",
                          "127.0.0.1", "--cert", cert.c_str(), "--key",  key.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test that dies must not leave its server running and holding the
      // test runner's output open.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execv(PV_ALBUMD, const_cast<char**>(argv));
      ::_exit(127);
    }
    EXPECT_GT(pid_, 0);
    ::close(out[1]);
    // The parent has closed its own write end by now. If the server exits without printing, read
    // returns 0 and the loop ends instead of waiting for ever.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // The port is the last word of the line: one ending in " 43210" gives 43210. Without a blank,
    // rfind gives npos, adding 1 wraps to 0, and the whole line is converted. An empty line gives
    // 0 and fails the check below.
    port_ = std::atoi(line.substr(line.rfind(' ') + 1).c_str());
    EXPECT_GT(port_, 0) << line;
  }
  // Waiting for the child leaves no zombie, and it keeps the folder until the server is gone, as
  // dir_ is released only after this body.
  ~AlbumServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string Dir() const { return dir_->Path().ToStdString(); }
  wxString Url() const { return wxString::Format("https://localhost:%d", port_); }

 private:
  std::unique_ptr<pvTempDir> dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A plain HTTP server on loopback whose answers each test writes, and which
// keeps the last request it saw.
class TinyServer {
 public:
  // The port is bound before the thread starts, so Url() is right as soon as the constructor
  // returns.
  TinyServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // The loop must be stopped before the join, or the join would not return; a thread that is still
  // joinable when destroyed would end the program.
  ~TinyServer() {
    server_.stop();
    thread_.join();
  }
  httplib::Server& Http() { return server_; }
  wxString Url() const { return wxString::Format("http://127.0.0.1:%d", port_); }
  // Runs on the server's threads while the test reads from its own, hence the lock. Each request
  // overwrites the one before it; only the count adds up.
  void Keep(const httplib::Request& q) {
    std::lock_guard<std::mutex> lock(lock_);
    method_ = q.method;
    path_ = q.path;
    headers_ = q.headers;
    body_ = q.body;
    ++requests_;
  }
  std::string Header(const std::string& name) {
    std::lock_guard<std::mutex> lock(lock_);
    auto found = headers_.find(name);
    return found == headers_.end() ? "<none>" : found->second;
  }
  std::string Path() {
    std::lock_guard<std::mutex> lock(lock_);
    return path_;
  }
  std::string Body() {
    std::lock_guard<std::mutex> lock(lock_);
    return body_;
  }
  int Requests() {
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
  }
  // Every request is answered with this status, type and body.
  void AnswerAll(int status, const std::string& type, const std::string& body) {
    // The handler outlives this call, so it keeps copies of the status, type and body. The request
    // is recorded before the answer is filled in, so a client that has its answer can rely on
    // finding the request here.
    auto handler = [this, status, type, body](const httplib::Request& q, httplib::Response& r) {
      Keep(q);
      r.status = status;
      r.set_content(body, type.c_str());
    };
    // The pattern matches any path, so a test may use whatever address it likes with these four
    // methods.
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  std::string method_, path_, body_;
  httplib::Headers headers_;
  int requests_ = 0;
};

class PicasaWebTest : public testing::Test {
 protected:
  // One server serves the whole suite, so what a test stores there is seen by later ones. The
  // round trip counts anna's albums and therefore deletes what it made.
  static void SetUpTestSuite() { server_ = new AlbumServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // The client's configuration and progress callback outlast a test, so both are set afresh each
  // time. Without this, the timeouts and the cancelling callback of one test would carry over into
  // the next.
  void SetUp() override {
    pvWebAlbumConfig config;
    config.loginServer = config.dataServer = server_->Url();
    config.caBundle = server_->Dir() + "/cert.pem";
    config.connectTimeout = 5;
    config.lowSpeedTime = 5;
    config.lowSpeedLimit = 10;
    PicasaWebSetConfig(config);
    PicasaWebSetProgress(nullptr);
  }
  // Points the client at a tiny server instead.
  static void UseServer(const wxString& url) {
    // Starts from the current configuration, so the timeouts and limits a test has set stay in
    // force and only the two addresses change.
    pvWebAlbumConfig config = PicasaWebGetConfig();
    config.loginServer = config.dataServer = url;
    PicasaWebSetConfig(config);
  }
  // The smallest entry that a download accepts: the photo's address sits in media:content inside
  // media:group. The caller owns the entry, which owns its children.
  static wxXmlNode* PhotoWithUrl(const wxString& url) {
    auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "entry");
    auto* group = new wxXmlNode(entry, wxXML_ELEMENT_NODE, "media:group");
    auto* content = new wxXmlNode(group, wxXML_ELEMENT_NODE, "media:content");
    content->AddAttribute("url", url);
    return entry;
  }
  // The smallest entry that can be changed or deleted, as the edit link tells the client where to
  // send the request. The caller owns it.
  static wxXmlNode* EntryWithEdit(const wxString& url) {
    auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "entry");
    auto* link = new wxXmlNode(entry, wxXML_ELEMENT_NODE, "link");
    link->AddAttribute("rel", "edit");
    link->AddAttribute("href", url);
    return entry;
  }
  static AlbumServer* server_;
};

AlbumServer* PicasaWebTest::server_ = nullptr;

// The umlaut takes two bytes in UTF-8 but becomes a single underscore. In the password & turns
// into %26, + into %2B, % into %25 and the blank into %20. Left as they are, an ampersand would
// end the field and a plus would be read as a blank.
TEST_F(PicasaWebTest, LoginBodyReplacesNonAsciiAndEncodesEveryReservedCharacter) {
  EXPECT_EQ(
      "accountType=GOOGLE&Email=j_rg%40example.org&Passwd=a%26b%2Bc%25d%20e&service=lh2&"
      "source=Pictova-1.7pre",
      PicasaWebLoginBody(wxString::FromUTF8("j\xc3\xb6rg"), "a&b+c%d e", "example.org"));
}

TEST_F(PicasaWebTest, LoginTakesTheAuthLineOfTheThreeLineAnswer) {
  const wxString token = PicasaWebLogin("anna", "p&ss+w%rd 1");
  // Only the 64 characters of the token come back, without the label, the other two lines or a
  // line end.
  EXPECT_EQ(64u, token.size());
  EXPECT_EQ(wxNOT_FOUND, token.Find('\n'));
  // The account name's non-ASCII letter arrives as "_", matching j_rg.
  EXPECT_FALSE(PicasaWebLogin(wxString::FromUTF8("j\xc3\xb6rg"), "other").empty());
  // A wrong password gives an empty token and an error text, and that text must not repeat the
  // password.
  EXPECT_TRUE(PicasaWebLogin("anna", "p&ss+w%rd").empty());
  EXPECT_FALSE(PicasaWebLastError().empty());
  EXPECT_EQ(wxNOT_FOUND, PicasaWebLastError().Find("p&ss"));
}

TEST_F(PicasaWebTest, AlbumAndPhotoRoundTrip) {
  const wxString token = PicasaWebLogin("anna", "p&ss+w%rd 1");
  ASSERT_FALSE(token.empty());
  std::unique_ptr<wxXmlNode> album(
      PicasaWebCreateAlbum("anna", token, "Fish & <chips>", "sum", "Kiel", "private"));
  ASSERT_TRUE(album) << PicasaWebLastError();
  EXPECT_EQ("Fish & <chips>", XmlGetChildValue(album.get(), "title"));

  pvXmlNodeArray albums;
  ASSERT_TRUE(PicasaWebGetAlbums("anna", albums, token)) << PicasaWebLastError();
  ASSERT_EQ(1u, albums.size());
  // Borrowed from the albums array, so it may be used only until the last fetch refills that
  // array.
  wxXmlNode* listed = albums[0];
  EXPECT_EQ("private", XmlGetChildValue(listed, "gphoto:access"));
  EXPECT_FALSE(PicasaWebGetAlternateLink(listed).empty());

  // Anonymous: a private album is not listed, and nothing can be changed.
  pvXmlNodeArray anonymous;
  // A successful fetch with nothing in it differs from a failed one: the call returns true and the
  // list is empty.
  ASSERT_TRUE(PicasaWebGetAlbums("anna", anonymous, wxString()));
  EXPECT_EQ(0u, anonymous.size());
  // An account that does not exist looks the same: no albums, no hint.
  ASSERT_TRUE(PicasaWebGetAlbums("nobody", anonymous, wxString())) << PicasaWebLastError();
  EXPECT_EQ(0u, anonymous.size());

  // The copied entry declares the feed's prefixes, so it stands alone.
  ASSERT_TRUE(XmlSetChildText(listed, "title", "Renamed & <more>"));
  const wxString body = PicasaWebEntryBody(listed);
  EXPECT_NE(wxNOT_FOUND, body.Find("xmlns:gphoto="));
  EXPECT_NE(wxNOT_FOUND, body.Find("xmlns:media="));
  // The client sends the altered entry to its edit link, and the answer comes back as a new entry
  // that the caller owns.
  std::unique_ptr<wxXmlNode> changed(PicasaWebModifyAlbum(token, listed));
  ASSERT_TRUE(changed) << PicasaWebLastError();
  EXPECT_EQ("Renamed & <more>", XmlGetChildValue(changed.get(), "title"));

  pvTempDir local;
  const wxString photo = local.Join("IMG 1.jpg");
  // The length is given because of the zero byte inside: 4 + 5 + 1 + 5 = 15. Without it the text
  // would end after 9 bytes, and the test could not show that zero bytes survive the trip.
  WriteAll(photo.ToStdString(), std::string("\xff\xd8\xff\xe0photo\0bytes", 15));
  EXPECT_FALSE(PicasaWebUploadPhoto(listed, photo, "jpeg", wxString()));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("401"));
  // A made-up token is refused just like a missing one. The count of one photo below shows that
  // neither attempt left anything on the server.
  EXPECT_FALSE(PicasaWebUploadPhoto(listed, photo, "jpeg", "forged"));
  ASSERT_TRUE(PicasaWebUploadPhoto(listed, photo, "jpeg", token)) << PicasaWebLastError();

  pvXmlNodeArray photos;
  ASSERT_TRUE(PicasaWebGetPhotos(listed, photos, token)) << PicasaWebLastError();
  ASSERT_EQ(1u, photos.size());  // the refused uploads stored nothing
  EXPECT_EQ("IMG 1.jpg", XmlGetChildValue(photos[0], "title"));

  pvTempDir into;
  wxString saved;
  ASSERT_TRUE(PicasaWebDownloadPhoto(photos[0], into.Path(), token, &saved))
      << PicasaWebLastError();
  // The file is named by the last part of the photo's address as it stands, so the blank of "IMG
  // 1.jpg" stays written as %20.
  EXPECT_EQ(into.Join("IMG%201.jpg"), saved);
  EXPECT_EQ(ReadAll(photo.ToStdString()), ReadAll(saved.ToStdString()));
  // A second download does not overwrite the first: a number goes in front of the extension.
  ASSERT_TRUE(PicasaWebDownloadPhoto(photos[0], into.Path(), token, &saved));
  EXPECT_EQ(into.Join("IMG%201 (2).jpg"), saved);
  // A private album's photo needs the token.
  EXPECT_FALSE(PicasaWebDownloadPhoto(photos[0], into.Path(), wxString()));
  // The answer is 404 and not 401, so a caller without the token cannot tell a private photo from
  // one that does not exist.
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("404"));

  EXPECT_FALSE(PicasaWebDeleteEntry(wxString(), photos[0]));
  ASSERT_TRUE(PicasaWebDeleteEntry(token, photos[0])) << PicasaWebLastError();
  // The fetch replaces the array's content rather than adding to it, so the count drops from 1 to
  // 0.
  ASSERT_TRUE(PicasaWebGetPhotos(listed, photos, token));
  EXPECT_EQ(0u, photos.size());
  ASSERT_TRUE(PicasaWebDeleteEntry(token, listed)) << PicasaWebLastError();
  ASSERT_TRUE(PicasaWebGetAlbums("anna", albums, token));
  EXPECT_EQ(0u, albums.size());
  PicasaWebClearEntries(anonymous);
}

TEST_F(PicasaWebTest, HeadersFollowTheTokenAndTheRequest) {
  TinyServer tiny;
  // A feed without entries is enough, since only the requests matter here.
  tiny.AnswerAll(200, "application/atom+xml", "<feed xmlns='http://www.w3.org/2005/Atom'/>");
  UseServer(tiny.Url());
  pvXmlNodeArray entries;
  ASSERT_TRUE(PicasaWebGetAlbums("bob", entries, wxString())) << PicasaWebLastError();
  EXPECT_EQ("/data/feed/api/user/bob", tiny.Path());
  // Reading without a token sends no Authorization header at all, whereas the changing requests
  // below send the header with nothing after "auth=".
  EXPECT_EQ("<none>", tiny.Header("Authorization"));
  EXPECT_EQ("text/html; charset=utf-8", tiny.Header("Content-Type"));

  // The answer is a feed and not an entry, so the result is of no interest; delete accepts a null
  // pointer as well.
  delete PicasaWebCreateAlbum("bob", wxString(), "t", "s", "l", "public");
  EXPECT_EQ("GoogleLogin auth=", tiny.Header("Authorization"));
  EXPECT_EQ("application/atom+xml; charset=utf-8", tiny.Header("Content-Type"));
  EXPECT_EQ(std::to_string(tiny.Body().size()), tiny.Header("Content-Length"));

  std::unique_ptr<wxXmlNode> entry(EntryWithEdit(tiny.Url() + "/edit/1"));
  PicasaWebDeleteEntry(wxString(), entry.get());
  EXPECT_EQ("/edit/1", tiny.Path());
  EXPECT_EQ("GoogleLogin auth=", tiny.Header("Authorization"));

  // A file name with a line break must not end the Slug header.
  pvTempDir local;
  // The name holds a carriage return and a line feed followed by what looks like a header of its
  // own. Sent unchanged, it would reach the server as a second header.
  const wxString photo = local.Join("a\r\nX-Evil: 1.jpg");
  WriteAll(photo.ToStdString(), "xyz");
  std::unique_ptr<wxXmlNode> album(new wxXmlNode(wxXML_ELEMENT_NODE, "entry"));
  auto* self = new wxXmlNode(album.get(), wxXML_ELEMENT_NODE, "link");
  self->AddAttribute("rel", "self");
  // The self link points to /data/entry/..., but photos are posted to the same path under
  // /data/feed/..., which the path check below confirms.
  self->AddAttribute("href", tiny.Url() + "/data/entry/api/user/bob/albumid/7");
  auto* id = new wxXmlNode(album.get(), wxXML_ELEMENT_NODE, "gphoto:id");
  new wxXmlNode(id, wxXML_TEXT_NODE, "", "7");
  ASSERT_TRUE(PicasaWebUploadPhoto(album.get(), photo, "jpeg", "tok")) << PicasaWebLastError();
  EXPECT_EQ("/data/feed/api/user/bob/albumid/7", tiny.Path());
  // Each of the two control characters becomes one underscore, hence two of them; the colon and
  // the blank are kept.
  EXPECT_EQ("a__X-Evil: 1.jpg", tiny.Header("Slug"));
  EXPECT_EQ("<none>", tiny.Header("X-Evil"));
  EXPECT_EQ("image/jpeg", tiny.Header("Content-Type"));
  // The three bytes of "xyz" are announced as the length, which the client takes from the file.
  EXPECT_EQ("3", tiny.Header("Content-Length"));
  EXPECT_EQ("GoogleLogin auth=tok", tiny.Header("Authorization"));
}

// The client asks for /x/abc/d/IMG_1.jpg where the entry says /x/abc/IMG_1.jpg, yet saves the file
// under the plain name. Entries without a usable address or file name are refused before anything
// is sent.
TEST_F(PicasaWebTest, DownloadInsertsDBeforeTheNameAndNeedsMediaGroup) {
  TinyServer tiny;
  tiny.AnswerAll(200, "image/jpeg", "JPEG");
  UseServer(tiny.Url());
  pvTempDir into;
  std::unique_ptr<wxXmlNode> photo(PhotoWithUrl(tiny.Url() + "/x/abc/IMG_1.jpg"));
  wxString saved;
  ASSERT_TRUE(PicasaWebDownloadPhoto(photo.get(), into.Path(), wxString(), &saved));
  EXPECT_EQ("/x/abc/d/IMG_1.jpg", tiny.Path());
  EXPECT_EQ(into.Join("IMG_1.jpg"), saved);

  std::unique_ptr<wxXmlNode> bare(new wxXmlNode(wxXML_ELEMENT_NODE, "entry"));
  // Compared again at the end: an unchanged count proves that none of the refused entries caused a
  // request.
  const int before = tiny.Requests();
  EXPECT_FALSE(PicasaWebDownloadPhoto(bare.get(), into.Path(), wxString()));
  // These last parts cannot name a file: two dots would lead out of the target folder, one dot is
  // the folder itself, and the third is empty.
  for (const char* name : {"..", ".", ""}) {
    std::unique_ptr<wxXmlNode> bad(PhotoWithUrl(tiny.Url() + "/x/" + name));
    EXPECT_FALSE(PicasaWebDownloadPhoto(bad.get(), into.Path(), wxString())) << name;
  }
  std::unique_ptr<wxXmlNode> control(PhotoWithUrl(tiny.Url() + "/x/a\tb.jpg"));
  EXPECT_FALSE(PicasaWebDownloadPhoto(control.get(), into.Path(), wxString()));
  EXPECT_EQ(before, tiny.Requests());
}

TEST_F(PicasaWebTest, ErrorAnswersFailAndLeaveNothingBehind) {
  TinyServer tiny;
  tiny.AnswerAll(404, "text/html", "<html><body>Not found</body></html>");
  UseServer(tiny.Url());
  pvTempDir into;
  // A file of the user's already has the photo's name. The failed download must neither replace it
  // nor store the error page in its place.
  WriteAll(into.Join("IMG_1.jpg").ToStdString(), "mine");
  std::unique_ptr<wxXmlNode> photo(PhotoWithUrl(tiny.Url() + "/abc/IMG_1.jpg"));
  EXPECT_FALSE(PicasaWebDownloadPhoto(photo.get(), into.Path(), wxString()));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("404"));
  EXPECT_EQ("mine", ReadAll(into.Join("IMG_1.jpg").ToStdString()));
  wxArrayString files;
  wxDir::GetAllFiles(into.Path(), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  // Hidden files are counted as well, so the single file found rules out a leftover temporary one.
  EXPECT_EQ(1u, files.size());
}

TEST_F(PicasaWebTest, AFeedThatIsNotAFeedLeavesTheListAlone) {
  pvXmlNodeArray entries;
  // A stand-alone entry is put in first, to show that a failed fetch neither clears the array nor
  // adds to it.
  entries.push_back(new wxXmlNode(wxXML_ELEMENT_NODE, "entry"));
  // All three come with status 200, so only the content can give them away: well-formed markup
  // with the wrong root, markup that breaks off, and nothing at all.
  const std::pair<const char*, std::string> answers[] = {
      {"error page", "<html><body><p>Service unavailable</p></body></html>"},
      {"garbage", "<feed><entry>\x01 no end"},
      {"empty", ""},
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.first);
    TinyServer tiny;
    tiny.AnswerAll(200, "text/html", answer.second);
    UseServer(tiny.Url());
    EXPECT_FALSE(PicasaWebGetAlbums("bob", entries, wxString()));
    EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("not a feed"));
    ASSERT_EQ(1u, entries.size());
  }
  PicasaWebClearEntries(entries);
}

TEST_F(PicasaWebTest, HostileServersEndInAClearFailure) {
  // The cap of 1 << 20 bytes is the 1 MiB named in the error text below. A transfer that stays
  // under 1000 bytes a second for 2 seconds is to be given up.
  pvWebAlbumConfig config = PicasaWebGetConfig();
  config.maxAnswerBytes = 1 << 20;
  config.lowSpeedLimit = 1000;
  config.lowSpeedTime = 2;
  PicasaWebSetConfig(config);
  TinyServer tiny;
  // Sends blocks of 64 KiB without end. Sixteen of them make exactly 1 MiB, so the seventeenth
  // goes over the cap and the client has to stop by itself.
  tiny.Http().Get("/huge", [](const httplib::Request&, httplib::Response& r) {
    r.set_chunked_content_provider("application/atom+xml", [](size_t, httplib::DataSink& sink) {
      static const std::string block(64 << 10, 'x');
      return sink.write(block.data(), block.size());
    });
  });
  // One byte every 200 ms is at most 5 bytes a second, far below the limit of 1000, although the
  // connection is never quite silent.
  tiny.Http().Get("/slow", [](const httplib::Request&, httplib::Response& r) {
    r.set_chunked_content_provider("application/atom+xml", [](size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return sink.write("<", 1);
    });
  });
  // The redirect points to a local file. The client does not follow it but reports the 302 as a
  // failure.
  tiny.Http().Get("/moved", [](const httplib::Request&, httplib::Response& r) {
    r.set_redirect("file:///etc/passwd");
  });
  pvXmlNodeArray entries;
  EXPECT_FALSE(PicasaWebFetchFeed(tiny.Url() + "/huge", entries, wxString()));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("larger than 1 MiB"));
  EXPECT_FALSE(PicasaWebFetchFeed(tiny.Url() + "/slow", entries, wxString()));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("error code=28")) << PicasaWebLastError();
  EXPECT_FALSE(PicasaWebFetchFeed(tiny.Url() + "/moved", entries, wxString()));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("302"));
  pvTempDir into;
  // The same redirect on the way to a file: no file may appear under the target name.
  EXPECT_FALSE(PicasaWebFetchToFile(tiny.Url() + "/moved", into.Join("p.jpg"), wxString()));
  EXPECT_FALSE(wxFileExists(into.Join("p.jpg")));
  EXPECT_FALSE(PicasaWebFetchFeed("file:///etc/passwd", entries, wxString()));
  // None of the failed fetches above added an entry.
  EXPECT_EQ(0u, entries.size());

  // A cancel through the progress callback ends the endless answer at once.
  PicasaWebSetProgress([](double, double) { return false; });
  // The same slow address as before, but now the text says "cancelled" and not code 28: the
  // callback's false ended the transfer before the speed limit could.
  EXPECT_FALSE(PicasaWebFetchFeed(tiny.Url() + "/slow", entries, wxString()));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("cancelled"));
}

TEST_F(PicasaWebTest, PlainHttpOnlyToThisComputerUnlessAllowed) {
  pvXmlNodeArray entries;
  // The address is not on this computer, so the client refuses by itself. The tiny servers use
  // plain HTTP too, but on loopback, where it is allowed.
  EXPECT_FALSE(PicasaWebFetchFeed("http://192.0.2.1/data/feed/api/user/a", entries, "tok"));
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("only HTTPS"));
  // Certificate checks are on: without our CA the test server is refused.
  pvWebAlbumConfig config = PicasaWebGetConfig();
  // SetUp named the server's own certificate as CA bundle. With that taken away, the login that
  // works elsewhere with the same password fails on the certificate.
  config.caBundle = wxString();
  PicasaWebSetConfig(config);
  EXPECT_TRUE(PicasaWebLogin("anna", "p&ss+w%rd 1").empty());
  EXPECT_NE(wxNOT_FOUND, PicasaWebLastError().Find("error code=60")) << PicasaWebLastError();
}

// The recorded answers of the original service read as the client needs.
struct Recorded {
  // Path below PV_REALDATA_DIR; it also labels the failures of its round.
  const char* file;
  bool trace;  // a request/answer trace: the answer's body is the "< <?xml" line
};

TEST_F(PicasaWebTest, RecordedFeedsOfTheOriginalServiceParse) {
  if (!wxDirExists(PV_REALDATA_DIR)) GTEST_SKIP() << "no shared recorded feeds here";
  const Recorded recorded[] = {
      {"libgdata/picasaweb-clientlogin-2013/query-all-albums", true},
      {"libgdata/picasaweb-clientlogin-2013/query-files", true},
      {"zf1-gdata-photos/TestUserFeed.xml", false},
      {"zf1-gdata-photos/TestAlbumFeed.xml", false},
      {"gdata-python-client/ALBUM_FEED.xml", false},
  };
  for (const Recorded& r : recorded) {
    SCOPED_TRACE(r.file);
    std::string text = ReadAll(std::string(PV_REALDATA_DIR) + "/" + r.file);
    ASSERT_FALSE(text.empty());
    if (r.trace) {
      // The search matches at the line end before the body, so 3 characters are skipped: the line
      // end, "<" and a blank. With a match at 100 and the next line end at 500, the body starts at
      // 103 and is 397 long, up to 499.
      const size_t at = text.find("\n< <?xml");
      ASSERT_NE(std::string::npos, at);
      text = text.substr(at + 3, text.find('\n', at + 1) - at - 3);
    }
    TinyServer tiny;
    tiny.AnswerAll(200, "application/atom+xml", text);
    UseServer(tiny.Url());
    pvXmlNodeArray entries;
    ASSERT_TRUE(PicasaWebFetchFeed(tiny.Url() + "/feed", entries, wxString()))
        << PicasaWebLastError();
    ASSERT_GT(entries.size(), 0u);
    // Counts the entries really checked, so that a feed whose entries are all skipped does not
    // pass unnoticed.
    size_t read = 0;
    for (wxXmlNode* entry : entries) {
      // Album feeds also carry tag and comment entries; the client reads the
      // albums and photos.
      const wxString kind = XmlGetChildValue(entry, "category", "term").AfterLast('#');
      // The category's term ends in its kind after a "#", and AfterLast keeps just that word.
      if (kind != "album" && kind != "photo") continue;
      ++read;
      EXPECT_FALSE(XmlGetChildValue(entry, "gphoto:id").empty());
      EXPECT_FALSE(PicasaWebFindLink(entry, "self").empty());
      // Only the owner's own (recorded with a token) feeds carry edit links.
      if (r.trace) {
        EXPECT_FALSE(PicasaWebFindLink(entry, "edit").empty());
      }
      if (kind == "photo") {
        EXPECT_FALSE(
            XmlGetChildValue(XmlFindChild(entry, "media:group"), "media:content", "url").empty());
      } else {
        // The photo list's address from the album entry's self link.
        EXPECT_NE(wxNOT_FOUND, PicasaWebFindLink(entry, "self").Find("/user/"));
      }
      // Serialised alone, the entry is still a well-formed document.
      wxXmlDocument again;
      const wxString body = PicasaWebEntryBody(entry);
      wxStringInputStream in(body);
      // Silences the parser's own log messages until the end of this round; a failure is reported
      // by the check below instead.
      wxLogNull quiet;
      EXPECT_TRUE(again.Load(in)) << body.Left(200);
    }
    EXPECT_GT(read, 0u);
    PicasaWebClearEntries(entries);
  }

  // Login answers: CR LF line ends, and a refusal.
  TinyServer ok;
  ok.AnswerAll(
      200, "text/plain",
      ReadAll(std::string(PV_REALDATA_DIR) + "/gdata-python-client/clientlogin-200-crlf-body.txt"));
  UseServer(ok.Url());
  // This server gives the same answer to any name and password, so only the reading of the answer
  // is tested.
  const wxString token = PicasaWebLogin("a", "b");
  EXPECT_TRUE(token.StartsWith("DQAAAGgAdk3fA5N"));
  // A carriage return left on the token would end up in the Authorization header of later
  // requests.
  EXPECT_EQ(wxNOT_FOUND, token.Find('\r'));
  TinyServer refused;
  refused.AnswerAll(403, "text/plain",
                    ReadAll(std::string(PV_REALDATA_DIR) +
                            "/gdata-python-client/clientlogin-403-captcharequired-body.txt"));
  UseServer(refused.Url());
  EXPECT_TRUE(PicasaWebLogin("a", "b").empty());
}

TEST_F(PicasaWebTest, CreationBodyEscapesTheUsersTexts) {
  // The texts contain every character that has a meaning in XML. Reading the body back with a
  // parser shows that they arrive unchanged, however they were escaped.
  const wxString body = PicasaWebAlbumBody("A & B <c>", "it's \"q\"", "x", "public");
  wxXmlDocument doc;
  wxStringInputStream in(body);
  ASSERT_TRUE(doc.Load(in));
  EXPECT_EQ("A & B <c>", XmlGetChildValue(doc.GetRoot(), "title"));
  EXPECT_EQ("it's \"q\"", XmlGetChildValue(doc.GetRoot(), "summary"));
  EXPECT_TRUE(body.StartsWith("<entry xmlns='http://www.w3.org/2005/Atom'"));
}

}  // namespace

namespace {

// Follows the settings from a hand-written file through the client's configuration and back to
// disk. ConnectTimeout=0 and LowSpeedLimit=-5 are both raised to 1, while LowSpeedTime=9 stays as
// it is.
TEST(PicasaWebSettingsTest, KeysRoundTripAndLimitsStayPositive) {
  pvTempDir dir;
  pvSettings s;
  s.settingsPath = dir.Join("pictova.ini");
  WriteAll(s.settingsPath.ToStdString(),
           "[PicasaWebManager]\nMaxConcurrent=2\nLoginServer=https://albums.example.org:8443/\n"
           "CaBundle=/etc/club.pem\nAllowPlainHttp=1\nConnectTimeout=0\nLowSpeedLimit=-5\n"
           "LowSpeedTime=9\n");
  ASSERT_TRUE(LoadSettings(&s));
  const pvWebAlbumConfig config = PicasaWebConfigFromSettings(s);
  // The slash at the end is dropped, because request paths begin with one of their own.
  EXPECT_EQ("https://albums.example.org:8443", config.loginServer);
  // The file names no data server, so the default applies; it is not taken over from the login
  // server.
  EXPECT_EQ("https://localhost:8443", config.dataServer);
  EXPECT_EQ("/etc/club.pem", config.caBundle);
  EXPECT_TRUE(config.allowPlainHttp);
  EXPECT_EQ(1, config.connectTimeout);
  EXPECT_EQ(1, config.lowSpeedLimit);
  EXPECT_EQ(9, config.lowSpeedTime);
  ASSERT_TRUE(SaveSettings(s));
  const std::string saved = ReadAll(s.settingsPath.ToStdString());
  // A value that differs from its default is written back unchanged.
  EXPECT_NE(std::string::npos, saved.find("CaBundle=/etc/club.pem\n"));
  EXPECT_EQ(std::string::npos, saved.find("DataServer="));  // defaults stay out of the file
}

}  // namespace
