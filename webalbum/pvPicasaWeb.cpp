/*
 * Talks to a web album server over HTTP: logs in, lists albums and photos, creates, changes and
 * deletes entries, and moves photos up and down. A network operation fills a Request; Perform()
 * checks its address, runs one blocking transfer and leaves the reply in an Answer or a file
 * descriptor. Feeds and entries are then parsed and copied into XML nodes the caller owns.
 * Settings are shared under a mutex and copied per call, while the progress callback and last
 * error are per thread. The caller keeps the token from PicasaWebLogin() and passes it to later
 * calls.
 */
#include "webalbum/pvPicasaWeb.h"

#include "webalbum/pvCurlLibrary.h"
#include "webalbum/pvXmlText.h"

#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/thread.h>
#include <wx/translation.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Serves twice in a new album's body: as the gphoto prefix's namespace and, with "#album"
// appended, as the category term.
const char kPhotoNamespace[] = "http://schemas.google.com/photos/2007";
const char kKindScheme[] = "http://schemas.google.com/g/2005#kind";
const char kAtomNamespace[] = "http://www.w3.org/2005/Atom";

// Guards SharedConfig(), which only PicasaWebSetConfig() and PicasaWebGetConfig() touch; other
// code works on the copy they hand out.
std::mutex configLock;
pvWebAlbumConfig& SharedConfig() {
  static pvWebAlbumConfig config;
  return config;
}
void (*errorReporter)(const wxString&) = nullptr;
thread_local pvWebAlbumProgress threadProgress;
thread_local wxString threadLastError;

std::string Utf8(const wxString& text) {
  const wxScopedCharBuffer buffer = text.utf8_str();
  return std::string(buffer.data(), buffer.length());
}

wxString FromUtf8(const std::string& bytes) {
  return wxString::FromUTF8(bytes.data(), bytes.size());
}

// Stores the text before calling the reporter, so PicasaWebLastError() already holds it while the
// reporter runs. On a worker thread the reporter is skipped and the stored text is the only trace
// of the failure.
void Fail(const wxString& message) {
  threadLastError = message;
  if (errorReporter && wxIsMainThread()) errorReporter(message);
}

// Curl's own texts name hosts and causes, never the request's fields.
void ReportTransferError(const pvCurlLibrary& curl, CURLcode code, const char* detail) {
  wxString text = wxString::Format(_("error code=%d"), int(code));
  // The error buffer stays empty when curl has nothing specific to add; the generic text for the
  // code then fills the brackets.
  if (detail && *detail)
    text += " (" + wxString::FromUTF8(detail) + ")";
  else
    text += " (" + wxString::FromUTF8(curl.easyStrerror(code)) + ")";
  Fail(text);
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The token must not cross the network in the clear: plain HTTP only to this
// machine unless the user says otherwise.
bool UrlAllowed(const pvCurlLibrary& curl, const std::string& url, const pvWebAlbumConfig& config) {
  // The deleter is the pointer bound at run time, so the handle goes back to the same loaded
  // library that made it.
  std::unique_ptr<CURLU, decltype(curl.urlCleanup)> parsed(curl.url(), curl.urlCleanup);
  char* scheme = nullptr;
  char* host = nullptr;
  bool allowed = false;
  if (parsed && curl.urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl.urlGet(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl.urlGet(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string s(scheme);
    // With allowPlainHttp left false, https passes for any host and http passes for localhost,
    // while http to another machine on the network is refused. Other schemes are refused whatever
    // the settings say.
    allowed = s == "https" || (s == "http" && (config.allowPlainHttp || IsLoopbackHost(host)));
  }
  // Both pointers start as null, so this also holds when parsing stopped before either part was
  // read; curl_free accepts null.
  curl.freeText(scheme);
  curl.freeText(host);
  if (!allowed)
    Fail(wxString::Format(_("Refused to send a request to \"%s\": only HTTPS may be used, or "
                            "plain HTTP to this computer unless the settings allow it."),
                          FromUtf8(url)));
  return allowed;
}

// Reads bytes as unsigned char: with a signed char, UTF-8 bytes from 0x80 up would be negative and
// count as control characters.
bool HasControl(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A line break inside the token would begin a further header line, so a token with any control
// character is replaced by an empty value. The header itself is still produced.
std::string AuthLine(const wxString& token) {
  std::string value = Utf8(token);
  if (HasControl(value)) value.clear();
  return "Authorization: GoogleLogin auth=" + value;
}

// The body and upload pointers are borrowed and must stay valid until Perform() returns; callers
// keep both as locals next to the request. Perform() tests body before upload, so if both were set
// only the body would be sent.
struct Request {
  std::string url;
  const char* custom = nullptr;  // "PUT", "DELETE"
  std::vector<std::string> headers;
  bool post = false;
  const std::string* body = nullptr;  // copied post fields
  FILE* upload = nullptr;
  curl_off_t uploadSize = 0;
  int outFd = -1;  // download target; -1 collects the answer in memory
};

// Perform() fills in limit and fd before the transfer. The two flags are set by the write
// callback, because curl reports both cases with the same write error and Perform() needs to tell
// them apart.
struct Answer {
  std::string body;
  size_t limit = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  int fd = -1;
};

// Receives the reply piece by piece, possibly in many calls. Returning any number other than the
// bytes offered makes curl abort the transfer, which is how both failure branches stop it.
size_t CurlWriteToStream(char* data, size_t size, size_t count, void* target) {
  Answer* answer = static_cast<Answer*>(target);
  const size_t bytes = size * count;
  if (answer->fd >= 0) {
    size_t done = 0;
    // write() may take only part of the data, so the loop goes on from the first unwritten byte:
    // of 16384 bytes with 10000 taken, the next call offers the remaining 6384. An interrupted
    // call is simply repeated.
    while (done < bytes) {
      const ssize_t n = ::write(answer->fd, data + done, bytes - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        answer->writeFailed = true;
        return 0;
      }
      done += size_t(n);
    }
    return bytes;
  }
  // Checked before appending, so the body never grows past the limit. A reply of exactly the limit
  // is accepted, one byte more ends the transfer. Only replies kept in memory are measured here.
  if (answer->body.size() + bytes > answer->limit) {
    answer->tooLarge = true;
    return 0;
  }
  answer->body.append(data, bytes);
  return bytes;
}

// Runs on the thread that called Perform(), so the thread-local callback found here is that
// caller's own. The two directions are added up because usually only one of them carries a
// payload. A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK.
int Progress(void*, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
             curl_off_t upNow) {
  if (!threadProgress) return 0;
  const double done = double(downNow + upNow), total = double(downTotal + upTotal);
  return threadProgress(done, total) ? 0 : 1;
}

// One transfer; true when it completed and the server answered 2xx. Any
// other outcome has been reported with a clear text.
bool Perform(const Request& request, Answer* answer) {
  const pvWebAlbumConfig config = PicasaWebGetConfig();
  const pvCurlLibrary* library = pvCurlLibrary::Get();
  if (!library) {
    Fail(wxString::Format(_("The transfer library cannot be loaded: %s"),
                          wxString::FromUTF8(pvCurlLibrary::LoadError())));
    return false;
  }
  const pvCurlLibrary& lib = *library;
  // Comes before a handle exists, so a refused address causes no network traffic. UrlAllowed() has
  // already reported the reason.
  if (!UrlAllowed(lib, request.url, config)) return false;
  std::unique_ptr<CURL, decltype(lib.easyCleanup)> curl(lib.easyInit(), lib.easyCleanup);
  if (!curl) {
    threadLastError = _("The transfer could not be started.");
    return false;
  }
  CURL* h = curl.get();
  // Starts empty so that ReportTransferError() can tell whether curl wrote a detail into it.
  char errorText[CURL_ERROR_SIZE] = {0};
  lib.easySetopt(h, CURLOPT_ERRORBUFFER, errorText);
  lib.easySetopt(h, CURLOPT_URL, request.url.c_str());
  lib.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // UrlAllowed() has judged only the first address, and the token travels in a header of this
  // request. A redirect is therefore not followed; its 3xx status ends as a failure in the check
  // below.
  lib.easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts, which would not work reliably with transfers
  // running on several threads.
  lib.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
  lib.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string caBundle = pvPathBytes(config.caBundle);
  // An empty setting leaves the option alone, so the library's default certificate store stays in
  // use.
  if (!caBundle.empty()) lib.easySetopt(h, CURLOPT_CAINFO, caBundle.c_str());
  lib.easySetopt(h, CURLOPT_CONNECTTIMEOUT, config.connectTimeout);
  // Together with the next option this catches stalled transfers: by default, under 64 bytes per
  // second for 30 seconds. No limit is set on the total time, so a large photo on a slow but
  // moving line can finish.
  lib.easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, config.lowSpeedLimit);
  lib.easySetopt(h, CURLOPT_LOW_SPEED_TIME, config.lowSpeedTime);
  // Progress reporting is off by default in curl; without this line the callback below is never
  // called and cancelling has no effect.
  lib.easySetopt(h, CURLOPT_NOPROGRESS, 0L);
  lib.easySetopt(h, CURLOPT_XFERINFOFUNCTION, Progress);

  curl_slist* headers = nullptr;
  for (const std::string& line : request.headers) headers = lib.slistAppend(headers, line.c_str());
  // curl does not copy the header list, so the guard has to keep it alive until easyPerform has
  // returned.
  std::unique_ptr<curl_slist, decltype(lib.slistFreeAll)> headerGuard(headers, lib.slistFreeAll);
  if (headers) lib.easySetopt(h, CURLOPT_HTTPHEADER, headers);

  answer->limit = config.maxAnswerBytes;
  answer->fd = request.outFd;
  lib.easySetopt(h, CURLOPT_WRITEFUNCTION, CurlWriteToStream);
  lib.easySetopt(h, CURLOPT_WRITEDATA, answer);

  if (request.body) {
    // The size must be set before the copy: COPYPOSTFIELDS reads it to know how many bytes to
    // take, and would otherwise stop at the first zero byte.
    lib.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
    lib.easySetopt(h, CURLOPT_COPYPOSTFIELDS, request.body->c_str());
  } else if (request.upload) {
    // With no post fields given, curl fetches the body through its read callback; the default one
    // reads from the FILE passed as READDATA.
    lib.easySetopt(h, CURLOPT_POST, 1L);
    lib.easySetopt(h, CURLOPT_READDATA, request.upload);
    lib.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, request.uploadSize);
  } else if (request.post) {
    lib.easySetopt(h, CURLOPT_POST, 1L);
  }
  // Replaces just the method word and leaves the rest of the request as set up above: a PUT still
  // sends the post body, and a DELETE without a body is otherwise handled like a GET.
  if (request.custom) lib.easySetopt(h, CURLOPT_CUSTOMREQUEST, request.custom);

  const CURLcode code = lib.easyPerform(h);
  if (code != CURLE_OK) {
    // The two flags are tested before the code, since curl only knows that the callback refused
    // data and would give a vague text for either.
    if (answer->tooLarge)
      Fail(wxString::Format(_("The server's answer is larger than %lu MiB."),
                            static_cast<unsigned long>(config.maxAnswerBytes >> 20)));
    else if (answer->writeFailed)
      Fail(wxString::Format(_("The photo could not be written: %s"),
                            wxString::FromUTF8(std::strerror(errno))));
    else if (code == CURLE_ABORTED_BY_CALLBACK)
      Fail(_("The transfer was cancelled."));
    else
      ReportTransferError(lib, code, errorText);
    return false;
  }
  long status = 0;
  lib.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // curl counts any complete HTTP exchange as a success, including 404 or 500, so the status has
  // to be tested separately.
  if (status < 200 || status >= 300) {
    Fail(wxString::Format(_("The server answered \"%s\" with HTTP status %ld."),
                          FromUtf8(request.url), status));
    return false;
  }
  return true;
}

// Parses an answer quietly: a broken document is the server's fault, and the
// toolkit would otherwise pop up its own log window on the GUI thread.
std::unique_ptr<wxXmlDocument> Parse(const std::string& body) {
  if (body.empty()) return nullptr;
  wxLogNull quiet;
  wxMemoryInputStream stream(body.data(), body.size());
  auto doc = std::make_unique<wxXmlDocument>();
  if (!doc->Load(stream, "UTF-8") || !doc->GetRoot()) return nullptr;
  return doc;
}

wxString EscapeXml(const wxString& text) {
  return wxString::FromUTF8(pvEscapeXml(text.utf8_string()));
}

// "…/user/USER/albumid/ALBUM": the segment two before the last.
wxString UserIdOf(const wxXmlNode* album) {
  wxString self = PicasaWebFindLink(album, "self");
  self = self.BeforeLast('/');
  self = self.BeforeLast('/');
  return self.AfterLast('/');
}

std::string EscapeForm(const wxString& value) {
  std::string ascii;
  for (wxUniChar c : value) ascii += c.GetValue() > 0x7F ? '_' : char(c.GetValue());
  // Without the library nothing is sent: Perform says why.
  const pvCurlLibrary* curl = pvCurlLibrary::Get();
  if (!curl) return ascii;
  // The returned text is allocated by the library, so it is copied into a std::string and then
  // given back through the library's own free function.
  char* escaped = curl->escape(ascii.c_str(), int(ascii.size()));
  std::string out = escaped ? escaped : "";
  curl->freeText(escaped);
  return out;
}

// The parsed document owns its root and dies with this function, so the caller gets a deep copy,
// children and attributes included, which it must delete.
wxXmlNode* AnswerEntry(const std::string& body) {
  std::unique_ptr<wxXmlDocument> doc = Parse(body);
  if (!doc || doc->GetRoot()->GetName() != "entry") {
    Fail(_("The server's answer is not an album entry."));
    return nullptr;
  }
  return new wxXmlNode(*doc->GetRoot());
}

// Gives "/a" for "/a/b.jpg", "/" for "/b.jpg" and "." for a bare "b.jpg", so the result can always
// be used as a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Moves the finished temporary file to `target`, or to "name (2).ext" … when
// that is taken: a user's file is never replaced.
bool PlaceWithoutOverwriting(const std::string& temp, const std::string& target,
                             std::string* placed) {
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const size_t dot = name.rfind('.');
  // Splits at the last dot, so "trip.tar.gz" becomes "trip.tar (2).gz". A leading dot does not
  // start an extension: ".photo" becomes ".photo (2)".
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  // Tries the plain name first, then the numbers 2 to 9999. The kernel tests and takes the name in
  // one step, so a file that appears between two attempts is not overwritten; checking for
  // existence first would leave such a gap.
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate =
        n == 1 ? target : folder + stem + " (" + std::to_string(n) + ")" + ext;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      *placed = candidate;
      return true;
    }
    if (errno == EEXIST) continue;
    // These two codes mean that the no-replace rename is unsupported, and only then is the hard
    // link tried. Other errors, such as a missing permission, would recur with each number and end
    // the search.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename still refuse to link over a name.
    if (::link(temp.c_str(), candidate.c_str()) == 0) {
      ::unlink(temp.c_str());
      *placed = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

void PicasaWebSetConfig(const pvWebAlbumConfig& config) {
  std::lock_guard<std::mutex> lock(configLock);
  SharedConfig() = config;
}

pvWebAlbumConfig PicasaWebGetConfig() {
  std::lock_guard<std::mutex> lock(configLock);
  // The copy is made before the lock is released, so a caller never sees a half-changed
  // configuration.
  return SharedConfig();
}

void PicasaWebSetProgress(pvWebAlbumProgress progress) { threadProgress = std::move(progress); }

void PicasaWebSetErrorReporter(void (*reporter)(const wxString&)) { errorReporter = reporter; }

wxString PicasaWebLastError() { return threadLastError; }

// Each value is escaped on its own, so an ampersand or equals sign in a password cannot split the
// form. For the account "ann" and the domain "localhost", the Email field reads "ann%40localhost".
std::string PicasaWebLoginBody(const wxString& account, const wxString& password,
                               const wxString& mailDomain) {
  return "accountType=" + EscapeForm("GOOGLE") +
         "&Email=" + EscapeForm(account + "@" + mailDomain) + "&Passwd=" + EscapeForm(password) +
         "&service=" + EscapeForm("lh2") + "&source=" + EscapeForm("Pictova-1.7pre");
}

wxString PicasaWebLogin(const wxString& account, const wxString& password) {
  threadLastError.clear();
  const pvWebAlbumConfig config = PicasaWebGetConfig();
  Request request;
  request.url = Utf8(config.loginServer) + "/accounts/ClientLogin";
  const std::string body = PicasaWebLoginBody(account, password, config.mailDomain);
  request.body = &body;
  Answer answer;
  if (!Perform(request, &answer)) return wxString();
  // Everything after "Auth=" to the end of the reply is taken, and trailing white space is cut
  // off. A reply of "Auth=abc" plus a line break gives "abc"; a line break left in the middle
  // makes HasControl() reject the token.
  const size_t at = answer.body.find("Auth=");
  if (at == std::string::npos) {
    Fail(_("The server did not accept the login."));
    return wxString();
  }
  std::string token = answer.body.substr(at + 5);
  while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.pop_back();
  if (token.empty() || HasControl(token)) {
    Fail(_("The server did not accept the login."));
    return wxString();
  }
  return FromUtf8(token);
}

// Every node in the list must be owned by the list alone; a node still attached to a document
// would be deleted twice.
void PicasaWebClearEntries(pvXmlNodeArray& entries) {
  for (wxXmlNode* entry : entries) delete entry;
  entries.clear();
}

bool PicasaWebFetchFeed(const wxString& url, pvXmlNodeArray& entries, const wxString& token) {
  threadLastError.clear();
  Request request;
  request.url = Utf8(url);
  request.headers.push_back("Content-Type: text/html; charset=utf-8");
  // An empty token means an anonymous request, so no authorization line is sent at all.
  if (!token.empty()) request.headers.push_back(AuthLine(token));
  Answer answer;
  if (!Perform(request, &answer)) return false;
  std::unique_ptr<wxXmlDocument> doc = Parse(answer.body);
  if (!doc || doc->GetRoot()->GetName() != "feed") {
    Fail(wxString::Format(_("The server's answer to \"%s\" is not a feed."), url));
    return false;
  }
  const wxXmlNode* root = doc->GetRoot();
  // The new entries are collected separately, and the caller's list is still intact if the
  // transfer or the parsing fails.
  pvXmlNodeArray fresh;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "entry") continue;
    wxXmlNode* copy = new wxXmlNode(*child);
    // The entry is sent back on its own later and must then declare every
    // prefix it uses; an attribute it already has stays its own.
    for (const wxXmlAttribute* a = root->GetAttributes(); a; a = a->GetNext())
      if (!copy->HasAttribute(a->GetName())) copy->AddAttribute(a->GetName(), a->GetValue());
    fresh.push_back(copy);
  }
  // From here on, pointers the caller took from the old list are dangling.
  PicasaWebClearEntries(entries);
  for (wxXmlNode* entry : fresh) entries.push_back(entry);
  return true;
}

bool PicasaWebGetAlbums(const wxString& owner, pvXmlNodeArray& entries, const wxString& token) {
  const pvWebAlbumConfig config = PicasaWebGetConfig();
  return PicasaWebFetchFeed(config.dataServer + "/data/feed/api/user/" + owner, entries, token);
}

bool PicasaWebGetPhotos(const wxXmlNode* album, pvXmlNodeArray& entries, const wxString& token) {
  const pvWebAlbumConfig config = PicasaWebGetConfig();
  // Built as a separate string before the fetch, so the album may itself be an element of the list
  // about to be replaced. User "ann" and album id 7 give a path ending in "/user/ann/albumid/7".
  const wxString url = config.dataServer + "/data/feed/api/user/" + UserIdOf(album) + "/albumid/" +
                       XmlGetChildValue(album, "gphoto:id");
  return PicasaWebFetchFeed(url, entries, token);
}

// The four texts pass through EscapeXml(), so that markup characters in a title cannot break the
// document. The namespace declarations on the entry are needed for the gphoto prefix used further
// down.
wxString PicasaWebAlbumBody(const wxString& title, const wxString& summary,
                            const wxString& location, const wxString& access) {
  return wxString("<entry xmlns='") + kAtomNamespace + "' xmlns:gphoto='" + kPhotoNamespace +
         "'><category scheme='" + kKindScheme + "' term='" + kPhotoNamespace +
         "#album'></category><title type='text'>" + EscapeXml(title) +
         "</title><summary type='text'>" + EscapeXml(summary) + "</summary><gphoto:location>" +
         EscapeXml(location) + "</gphoto:location><gphoto:access>" + EscapeXml(access) +
         "</gphoto:access><gphoto:commentingEnabled>true</gphoto:commentingEnabled></entry>";
}

wxXmlNode* PicasaWebCreateAlbum(const wxString& user, const wxString& token, const wxString& title,
                                const wxString& summary, const wxString& location,
                                const wxString& access) {
  threadLastError.clear();
  const pvWebAlbumConfig config = PicasaWebGetConfig();
  // Converted to UTF-8 first because Content-Length counts bytes: an accented letter such as "é"
  // adds two.
  const std::string body = Utf8(PicasaWebAlbumBody(title, summary, location, access));
  Request request;
  request.url = Utf8(config.dataServer + "/data/feed/api/user/" + user);
  request.headers = {"Content-Type: application/atom+xml; charset=utf-8",
                     "Content-Length: " + std::to_string(body.size()), AuthLine(token)};
  request.body = &body;
  Answer answer;
  if (!Perform(request, &answer)) return nullptr;
  return AnswerEntry(answer.body);
}

wxString PicasaWebEntryBody(const wxXmlNode* entry) {
  wxXmlDocument doc;
  // The document takes ownership of its root and deletes it at the end, so it gets a copy and the
  // caller's entry stays untouched.
  doc.SetRoot(new wxXmlNode(*entry));
  wxStringOutputStream out;
  doc.Save(out, 1);
  wxString text = out.GetString();
  // Saving puts an XML declaration in front. Its closing bracket is the first one in the text, so
  // cutting after it and trimming the line break leaves the entry element at the start.
  const int close = text.Find('>');
  if (close != wxNOT_FOUND) text = text.Mid(close + 1);
  text.Trim(false);
  return text;
}

wxXmlNode* PicasaWebModifyAlbum(const wxString& token, const wxXmlNode* album) {
  threadLastError.clear();
  const wxString edit = PicasaWebFindLink(album, "edit");
  // The server names the address for changes in the entry itself; without that link nothing is
  // sent.
  if (edit.empty()) return nullptr;
  const std::string body = Utf8(PicasaWebEntryBody(album));
  Request request;
  request.url = Utf8(edit);
  request.custom = "PUT";
  // The empty "Expect:" removes the header curl may add to larger bodies, which would make it wait
  // for an interim reply before sending the data.
  request.headers = {"Content-Type: application/atom+xml; charset=utf-8",
                     "Content-Length: " + std::to_string(body.size()), "Expect:", AuthLine(token)};
  request.body = &body;
  Answer answer;
  if (!Perform(request, &answer)) return nullptr;
  return AnswerEntry(answer.body);
}

bool PicasaWebDeleteEntry(const wxString& token, const wxXmlNode* entry) {
  threadLastError.clear();
  const wxString edit = PicasaWebFindLink(entry, "edit");
  if (edit.empty()) return false;
  Request request;
  request.url = Utf8(edit);
  request.custom = "DELETE";
  request.headers = {AuthLine(token)};
  Answer answer;
  // The body of the reply is not looked at; a 2xx status alone counts as deleted.
  return Perform(request, &answer);
}

bool PicasaWebUploadPhoto(const wxXmlNode* album, const wxString& path, const wxString& type,
                          const wxString& token) {
  threadLastError.clear();
  const std::string bytes = pvPathBytes(path);
  std::unique_ptr<FILE, decltype(&fclose)> file(fopen(bytes.c_str(), "rb"), fclose);
  if (!file) return false;
  struct stat info;
  // Asks the open file rather than the path, so the size belongs to the very file that is read.
  // Pipes, devices and folders are turned away because they have no usable size for
  // Content-Length.
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const pvWebAlbumConfig config = PicasaWebGetConfig();
  // With no slash, rfind() gives npos, and adding 1 wraps to 0, so the whole path is taken as the
  // name.
  std::string slug = bytes.substr(bytes.rfind('/') + 1);
  // A name is bytes and may hold line breaks: they must not end the header.
  for (char& c : slug)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  std::string typeWord = Utf8(type);
  // The word goes into a header line, so a type with control characters is replaced by "jpeg".
  if (HasControl(typeWord)) typeWord = "jpeg";
  Request request;
  request.url = Utf8(config.dataServer + "/data/feed/api/user/" + UserIdOf(album) + "/albumid/" +
                     XmlGetChildValue(album, "gphoto:id"));
  request.headers = {"Content-Type: image/" + typeWord,
                     "Content-Length: " + std::to_string(info.st_size), "Expect:", "Slug: " + slug,
                     AuthLine(token)};
  request.upload = file.get();
  request.uploadSize = info.st_size;
  Answer answer;
  return Perform(request, &answer);
}

// The name comes from the server and is appended to the user's folder. Refusing slashes, "." and
// ".." keeps the result inside that folder; control characters are refused as well.
bool PicasaWebIsSafeFileName(const wxString& name) {
  if (name.empty() || name == "." || name == ".." || name.Find('/') != wxNOT_FOUND) return false;
  for (wxUniChar c : name)
    if (c.GetValue() < 0x20 || c.GetValue() == 0x7F) return false;
  return true;
}

bool PicasaWebDownloadPhoto(const wxXmlNode* photo, const wxString& folder, const wxString& token,
                            wxString* savedPath) {
  threadLastError.clear();
  const wxXmlNode* group = XmlFindChild(photo, "media:group");
  if (!group) return false;
  const wxString url = XmlGetChildValue(group, "media:content", "url");
  if (url.empty()) return false;
  const wxString name = url.AfterLast('/');
  if (!PicasaWebIsSafeFileName(name)) {
    Fail(wxString::Format(_("The photo's name \"%s\" cannot be used for a file."), name));
    return false;
  }
  // Puts a "d" segment before the name: an address ending in "/s1/a.jpg" is fetched as
  // "/s1/d/a.jpg". The file is still saved as "a.jpg".
  const wxString downloadUrl = url.BeforeLast('/') + "/d/" + name;
  wxString path = folder;
  if (!path.EndsWith("/")) path += "/";
  return PicasaWebFetchToFile(downloadUrl, path + name, token, savedPath);
}

bool PicasaWebFetchToFile(const wxString& url, const wxString& path, const wxString& token,
                          wxString* savedPath) {
  threadLastError.clear();
  const std::string target = pvPathBytes(path);
  std::string temp;
  // The temporary file is created in the target's own folder, because neither a rename nor a hard
  // link can cross file systems.
  const int fd = pvCreateTempFile(FolderOf(target), temp);
  if (fd < 0) {
    Fail(wxString::Format(_("The photo could not be written: %s"),
                          wxString::FromUTF8(std::strerror(errno))));
    return false;
  }
  Request request;
  request.url = Utf8(url);
  request.headers.push_back("Content-Type: text/html; charset=utf-8");
  if (!token.empty()) request.headers.push_back(AuthLine(token));
  request.outFd = fd;
  Answer answer;
  bool ok = Perform(request, &answer);
  // Closing can bring up a write error that the system had put off, so the file counts as complete
  // only afterwards. If the transfer already failed, its message is kept.
  if (::close(fd) != 0 && ok) {
    Fail(wxString::Format(_("The photo could not be written: %s"),
                          wxString::FromUTF8(std::strerror(errno))));
    ok = false;
  }
  std::string placed;
  if (ok && !PlaceWithoutOverwriting(temp, target, &placed)) {
    Fail(wxString::Format(_("The photo could not be written: %s"),
                          wxString::FromUTF8(std::strerror(errno))));
    ok = false;
  }
  // All failures after the file was created meet here, so the temporary file is removed in one
  // place.
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (savedPath) *savedPath = pvPathFromBytes(placed);
  return true;
}

// Returns the address of the first link whose rel matches. A null entry, no match and a link
// without an address all give an empty string, which callers treat as "no link".
wxString PicasaWebFindLink(const wxXmlNode* entry, const wxString& rel) {
  if (!entry) return wxString();
  for (const wxXmlNode* child = entry->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "link" &&
        child->GetAttribute("rel") == rel)
      return child->GetAttribute("href");
  return wxString();
}

wxString PicasaWebGetAlternateLink(const wxXmlNode* entry) {
  return PicasaWebFindLink(entry, "alternate");
}

// Searches direct children only and returns the first match. Names are compared as written, prefix
// included, so "gphoto:id" is found only if the server uses that very prefix. The node still
// belongs to its parent.
wxXmlNode* XmlFindChild(const wxXmlNode* node, const wxString& name) {
  if (!node) return nullptr;
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
  return nullptr;
}

wxString XmlGetChildValue(const wxXmlNode* node, const wxString& name, const wxString& attribute) {
  const wxXmlNode* child = XmlFindChild(node, name);
  if (!child) return wxString();
  if (!attribute.empty()) return child->GetAttribute(attribute);
  // Without an attribute name, the first text or CDATA piece is the value; further pieces are not
  // joined to it.
  for (const wxXmlNode* text = child->GetChildren(); text; text = text->GetNext())
    if (text->GetType() == wxXML_TEXT_NODE || text->GetType() == wxXML_CDATA_SECTION_NODE)
      return text->GetContent();
  return wxString();
}

bool XmlSetChildText(wxXmlNode* node, const wxString& name, const wxString& text) {
  wxXmlNode* child = XmlFindChild(node, name);
  if (!child) return false;
  // An element that was empty has no text node to write into, so one is added first. A missing
  // element is not created: the caller gets false.
  if (!child->GetChildren()) child->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString()));
  child->GetChildren()->SetContent(text);
  return true;
}
