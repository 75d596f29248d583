// pictova-albumd: a small album server for a family or a club. It answers
// the login, the Atom feeds, album and photo changes and the photo downloads
// the viewer's web album client uses, and keeps everything in one folder.

#include "webalbum/pvXmlText.h"
#include "webalbum/server/pvAlbumStore.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <regex>
#include <string>

namespace {

// Attributes to be put inside an opening feed or entry tag. The entries use the gphoto and media
// prefixes, so a document without these declarations would not parse with a namespace-aware
// reader.
const char kFeedNamespaces[] =
    "xmlns='http://www.w3.org/2005/Atom' xmlns:openSearch='http://a9.com/-/spec/opensearch/1.1/' "
    "xmlns:exif='http://schemas.google.com/photos/exif/2007' "
    "xmlns:geo='http://www.w3.org/2003/01/geo/wgs84_pos#' xmlns:gml='http://www.opengis.net/gml' "
    "xmlns:georss='http://www.georss.org/georss' xmlns:media='http://search.yahoo.com/mrss/' "
    "xmlns:gphoto='http://schemas.google.com/photos/2007'";
const char kKind[] = "http://schemas.google.com/g/2005#kind";
// Handlers append "#user", "#album" or "#photo" to form the category term that tells the kinds of
// entry apart.
const char kPhotos[] = "http://schemas.google.com/photos/2007";
// Ends in "type=" on purpose: the handlers append "feed" or "entry" to complete the content type.
const char kAtomType[] = "application/atom+xml; charset=UTF-8; type=";

// Reverses pvEscapeXml in a single pass. Decoded characters are not looked at again, so "&amp;lt;"
// becomes "&lt;" and not "<".
std::string Unxml(const std::string& text) {
  static const std::pair<const char*, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const auto& e : entities) {
      const size_t n = std::strlen(e.first);
      // compare() clips the range at the end of the text, so an entity cut short there is simply
      // unequal.
      if (text.compare(i, n, e.first) == 0) {
        out += e.second;
        i += n;
        matched = true;
        break;
      }
    }
    // Unknown entities and a lone "&" are copied through byte by byte.
    if (!matched) out += text[i++];
  }
  return out;
}

// The text of the entry's first direct element of that name; enough for the
// flat album entries the client sends.
std::string ElementText(const std::string& body, const std::string& name, bool* found) {
  // Group 3 is the text between the tags; for the self-closing form it takes no part in the match
  // and yields an empty string, with found still true. The text may not contain "<", so an element
  // with children does not match. The name goes into the pattern unquoted and must therefore hold
  // no regex characters. With "title", "<title type='text'>A &amp; B</title>" gives "A & B".
  const std::regex pattern("<" + name + "(\\s[^>]*)?(/>|>([^<]*)</" + name + ">)");
  std::smatch m;
  *found = std::regex_search(body, m, pattern);
  return *found ? Unxml(m[3].str()) : std::string();
}

// Percent-encodes a file name as one URL path segment, leaving letters, digits and . _ - ~ as they
// are. A space becomes "%20", and a two-byte UTF-8 character with bytes C3 A9 becomes "%C3%A9".
std::string UrlByte(const std::string& name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up; a negative value would
  // index outside the digits.
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '_' || c == '-' || c == '~')
      out += char(c);
    else
      out += std::string("%") + digits[c >> 4] + digits[c & 15];
  }
  return out;
}

// Decodes one name or value of a form body: "a%2Bb+c" gives "a+b c". A "%" without two hex digits
// after it is kept as it stands, so "50%" stays "50%".
std::string FormDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
               std::isxdigit((unsigned char)text[i + 2])) {
      out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Returns the decoded value of the first field with that name. A missing field and an empty one
// both give an empty string. The body is split at "&" and "=" before decoding, so a password
// holding either character arrives whole when the client has encoded it.
std::string FormField(const std::string& body, const std::string& name) {
  size_t start = 0;
  // With "<=" an empty body takes one harmless round. After the last pair start becomes size + 1,
  // which ends the loop.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos && FormDecode(pair.substr(0, eq)) == name)
      return FormDecode(pair.substr(eq + 1));
    start = end + 1;
  }
  return std::string();
}

// Translates HTTP requests into calls on the album store and the results into Atom, HTML or plain
// text. It keeps no state between requests; what lasts is in the store. httplib runs handlers on a
// pool of worker threads, so several of them can be using the store at the same moment.
class Server {
 public:
  Server(pvAlbumStore& store, bool https) : store_(store), scheme_(https ? "https" : "http") {}

  // Registers the routes; call it before listening starts. The handlers capture this, so the
  // object has to outlive the time the HTTP server spends listening.
  void Install(httplib::Server& http) {
    // 256 << 20 is 268435456 bytes, or 256 MiB. httplib refuses larger bodies itself, before a
    // handler sees them, which also limits the size of an uploaded photo.
    http.set_payload_max_length(size_t(256) << 20);
    http.Post("/accounts/ClientLogin",
              [this](const httplib::Request& q, httplib::Response& r) { Login(q, r); });
    // httplib matches a pattern against the whole path, so this one does not also catch the longer
    // album paths. The groups become q.matches[1] and up in the handlers.
    http.Get(R"(/data/feed/api/user/([^/]+))",
             [this](const httplib::Request& q, httplib::Response& r) { UserFeed(q, r); });
    http.Post(R"(/data/feed/api/user/([^/]+))",
              [this](const httplib::Request& q, httplib::Response& r) { CreateAlbum(q, r); });
    http.Get(R"(/data/feed/api/user/([^/]+)/albumid/([0-9]+))",
             [this](const httplib::Request& q, httplib::Response& r) { AlbumFeed(q, r); });
    http.Post(R"(/data/feed/api/user/([^/]+)/albumid/([0-9]+))",
              [this](const httplib::Request& q, httplib::Response& r) { Upload(q, r); });
    http.Put(R"(/data/entry/api/user/([^/]+)/albumid/([0-9]+))",
             [this](const httplib::Request& q, httplib::Response& r) { ModifyAlbum(q, r); });
    http.Delete(R"(/data/entry/api/user/([^/]+)/albumid/([0-9]+))",
                [this](const httplib::Request& q, httplib::Response& r) { DeleteAlbum(q, r); });
    http.Delete(R"(/data/entry/api/user/([^/]+)/albumid/([0-9]+)/photoid/([0-9]+))",
                [this](const httplib::Request& q, httplib::Response& r) { DeletePhoto(q, r); });
    // The same download with an extra "d" segment. The last segment is the file name, which has to
    // be there but is not used to find the photo.
    http.Get(R"(/data/media/([^/]+)/([0-9]+)/([0-9]+)/d/([^/]+))",
             [this](const httplib::Request& q, httplib::Response& r) { Download(q, r); });
    http.Get(R"(/data/media/([^/]+)/([0-9]+)/([0-9]+)/([^/]+))",
             [this](const httplib::Request& q, httplib::Response& r) { Download(q, r); });
    http.Get(R"(/album/([^/]+)/([0-9]+))",
             [this](const httplib::Request& q, httplib::Response& r) { AlbumPage(q, r); });
  }

 private:
  // Builds the start of absolute links from the Host header, so that they lead back to the name
  // and port the client itself used. The scheme comes from the constructor, and "localhost" stands
  // in when the header is absent.
  std::string Base(const httplib::Request& q) const {
    const std::string host = q.get_header_value("Host");
    return scheme_ + "://" + (host.empty() ? std::string("localhost") : host);
  }

  // The account whose token the request carries, or empty.
  std::string Caller(const httplib::Request& q) {
    const std::string line = q.get_header_value("Authorization");
    const std::string prefix = "GoogleLogin auth=";
    // A header shorter than the prefix also compares unequal, so the substr below starts within
    // the line.
    if (line.compare(0, prefix.size(), prefix) != 0) return std::string();
    return store_.UserOfToken(line.substr(prefix.size()));
  }

  // Returns void, which lets a handler answer and leave in one statement with "return Error(...)".
  static void Error(httplib::Response& r, int status, const std::string& text) {
    r.status = status;
    r.set_content("<html><body><h1>" + pvEscapeXml(text) + "</h1></body></html>\n",
                  "text/html; charset=UTF-8");
  }

  // Changes need the owner's own token: none is 401, another's 403.
  bool MayChange(const httplib::Request& q, httplib::Response& r, const std::string& owner) {
    // When this returns false the response is already complete, and the handler must return
    // without touching it.
    const std::string caller = Caller(q);
    // Has to come before the comparison with the owner, which would otherwise answer a missing
    // token with 403.
    if (caller.empty()) {
      r.set_header("WWW-Authenticate", "GoogleLogin realm=\"albums\"");
      Error(r, 401, "Token invalid or missing");
      return false;
    }
    if (caller != owner) {
      Error(r, 403, "Not the owner of these albums");
      return false;
    }
    return true;
  }

  // The owner comes from a path group that matches at least one character, so a request without a
  // token, whose caller is empty, does not pass as the owner.
  bool MayRead(const httplib::Request& q, const std::string& owner, const pvAlbum& album) {
    return album.access == "public" || Caller(q) == owner;
  }

  // Builds the Atom entry of one album, the same for feeds and single answers. Pass ownNamespaces
  // as true when the entry is the root of its document, and as false inside a feed, whose root
  // already declares the prefixes. The photo count is the caller's to supply.
  std::string AlbumEntry(const std::string& base, const std::string& user, const pvAlbum& a,
                         size_t photos, bool ownNamespaces) {
    const std::string entryUrl = base + "/data/entry/api/user/" + user + "/albumid/" + a.id;
    std::string e = ownNamespaces ? "<entry " + std::string(kFeedNamespaces) + ">" : "<entry>";
    e += "<id>" + entryUrl + "</id><published>" + a.updated + "</published><updated>" + a.updated +
         "</updated><category scheme='" + kKind + "' term='" + kPhotos + "#album'/>" +
         "<title type='text'>" + pvEscapeXml(a.title) + "</title><summary type='text'>" +
         pvEscapeXml(a.summary) + "</summary><rights type='text'>" + a.access + "</rights>" +
         "<link rel='http://schemas.google.com/g/2005#feed' type='application/atom+xml' href='" +
         base + "/data/feed/api/user/" + user + "/albumid/" + a.id + "'/>" +
         "<link rel='alternate' type='text/html' href='" + base + "/album/" + user + "/" + a.id +
         "'/><link rel='self' type='application/atom+xml' href='" + entryUrl + "'/>" +
         "<link rel='edit' type='application/atom+xml' href='" + entryUrl + "'/>" +
         "<author><name>" + user + "</name><uri>" + base + "/album/" + user + "</uri></author>" +
         "<gphoto:id>" + a.id + "</gphoto:id><gphoto:name>" + a.id + "</gphoto:name>" +
         "<gphoto:location>" + pvEscapeXml(a.location) + "</gphoto:location><gphoto:access>" +
         a.access + "</gphoto:access><gphoto:timestamp>0</gphoto:timestamp><gphoto:numphotos>" +
         std::to_string(photos) + "</gphoto:numphotos><gphoto:user>" + user +
         "</gphoto:user><gphoto:nickname>" + user + "</gphoto:nickname>" +
         "<gphoto:commentingEnabled>true</gphoto:commentingEnabled>" +
         "<media:group><media:description type='plain'>" + pvEscapeXml(a.summary) +
         "</media:description><media:title type='plain'>" + pvEscapeXml(a.title) +
         "</media:title></media:group></entry>";
    return e;
  }

  // Builds the Atom entry of one photo, without namespace declarations, for use inside a feed.
  // Upload cuts off the leading "<entry" to add them, so the result must go on starting with
  // exactly that tag.
  std::string PhotoEntry(const std::string& base, const std::string& user, const std::string& album,
                         const pvPhoto& p) {
    const std::string entryUrl =
        base + "/data/entry/api/user/" + user + "/albumid/" + album + "/photoid/" + p.id;
    // The download route needs a last segment of at least one character, hence "photo" for an
    // unnamed picture.
    const std::string media = base + "/data/media/" + user + "/" + album + "/" + p.id + "/" +
                              UrlByte(p.name.empty() ? "photo" : p.name);
    return "<entry><id>" + entryUrl + "</id><published>" + p.updated + "</published><updated>" +
           p.updated + "</updated><category scheme='" + kKind + "' term='" + kPhotos +
           "#photo'/><title type='text'>" + pvEscapeXml(p.name) + "</title><summary type='text'/>" +
           "<content type='" + pvEscapeXml(p.type) + "' src='" + pvEscapeXml(media) + "'/>" +
           "<link rel='alternate' type='text/html' href='" + base + "/album/" + user + "/" + album +
           "'/><link rel='self' type='application/atom+xml' href='" + entryUrl +
           "'/><link rel='edit' type='application/atom+xml' href='" + entryUrl + "'/>" +
           "<gphoto:id>" + p.id + "</gphoto:id><gphoto:albumid>" + album +
           "</gphoto:albumid><gphoto:size>" + std::to_string(p.size) +
           "</gphoto:size><gphoto:timestamp>0</gphoto:timestamp>" +
           "<media:group><media:content url='" + pvEscapeXml(media) + "' type='" +
           pvEscapeXml(p.type) + "' medium='image'/><media:credit>" + user +
           "</media:credit><media:title type='plain'>" + pvEscapeXml(p.name) +
           "</media:title></media:group></entry>";
  }

  // Checks the form fields Email and Passwd and answers with lines of the form key=value. The part
  // before "@" is the account, so "user1@home" and "user1" log in alike: without an "@", find
  // gives npos and substr keeps the whole text.
  void Login(const httplib::Request& q, httplib::Response& r) {
    const std::string email = FormField(q.body, "Email");
    const std::string account = email.substr(0, email.find('@'));
    const std::string token = store_.Login(account, FormField(q.body, "Passwd"));
    if (token.empty()) {
      r.status = 403;
      r.set_content("Error=BadAuthentication\n", "text/plain");
      return;
    }
    // Auth carries the whole token, the value Caller later hands to UserOfToken. SID and LSID are
    // pieces of the same token. substr throws when its start lies beyond the end, so a token from
    // the store needs at least 16 characters.
    r.set_content(
        "SID=" + token.substr(0, 16) + "\nLSID=" + token.substr(16, 16) + "\nAuth=" + token + "\n",
        "text/plain");
  }

  void UserFeed(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1];
    // An account that does not exist has no albums, like one with no public
    // ones: the feed tells nobody which accounts exist.
    if (!pvAlbumStore::ValidName(user)) return Error(r, 404, "Unknown user");
    const std::string base = Base(q);
    // Decides whether private albums are listed; no token, or another account's, still gets the
    // public ones.
    const bool own = Caller(q) == user;
    // Collected ahead of the feed's head because the head states the total, which counts just the
    // albums listed for this caller.
    std::string entries;
    size_t count = 0;
    for (const pvAlbum& a : store_.Albums(user)) {
      if (!own && a.access != "public") continue;
      entries += AlbumEntry(base, user, a, store_.Photos(user, a.id).size(), false);
      ++count;
    }
    const std::string self = base + "/data/feed/api/user/" + user;
    r.set_content("<?xml version='1.0' encoding='UTF-8'?><feed " + std::string(kFeedNamespaces) +
                      "><id>" + self + "</id><updated>2000-01-01T00:00:00.000Z</updated>" +
                      "<category scheme='" + kKind + "' term='" + kPhotos + "#user'/>" +
                      "<title type='text'>" + user + "</title><subtitle type='text'/>" +
                      "<link rel='http://schemas.google.com/g/2005#feed' "
                      "type='application/atom+xml' href='" +
                      self + "'/>" + "<link rel='self' type='application/atom+xml' href='" + self +
                      "'/>" + "<author><name>" + user + "</name></author>" +
                      "<openSearch:totalResults>" + std::to_string(count) +
                      "</openSearch:totalResults><openSearch:startIndex>1</openSearch:startIndex>" +
                      "<gphoto:user>" + user + "</gphoto:user><gphoto:nickname>" + user +
                      "</gphoto:nickname>" + entries + "</feed>",
                  std::string(kAtomType) + "feed");
  }

  // Answers with one album and the entries of its photos.
  void AlbumFeed(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], id = q.matches[2];
    pvAlbum album;
    if (!store_.GetAlbum(user, id, &album)) return Error(r, 404, "No such album");
    // Same status and text as for a missing album, so the answer does not reveal that a private
    // one exists.
    if (!MayRead(q, user, album)) return Error(r, 404, "No such album");
    const std::string base = Base(q);
    std::string entries;
    // The list is fetched once, so the total in the feed matches the entries written.
    const auto photos = store_.Photos(user, id);
    for (const pvPhoto& p : photos) entries += PhotoEntry(base, user, id, p);
    const std::string self = base + "/data/feed/api/user/" + user + "/albumid/" + id;
    r.set_content(
        "<?xml version='1.0' encoding='UTF-8'?><feed " + std::string(kFeedNamespaces) + "><id>" +
            self + "</id><updated>" + album.updated + "</updated>" + "<category scheme='" + kKind +
            "' term='" + kPhotos + "#album'/>" + "<title type='text'>" + pvEscapeXml(album.title) +
            "</title><subtitle type='text'>" + pvEscapeXml(album.summary) + "</subtitle>" +
            "<link rel='self' type='application/atom+xml' href='" + self + "'/>" +
            "<link rel='alternate' type='text/html' href='" + base + "/album/" + user + "/" + id +
            "'/><openSearch:totalResults>" + std::to_string(photos.size()) +
            "</openSearch:totalResults><gphoto:id>" + id + "</gphoto:id>" + "<gphoto:access>" +
            album.access + "</gphoto:access>" + entries + "</feed>",
        std::string(kAtomType) + "feed");
  }

  // Copies the album fields of an Atom body into album. With create, a field missing from the body
  // is set to empty; without it, the value already in album stays. A body with just a title thus
  // renames an album and leaves its summary alone. On false the error has been written to r.
  bool ReadAlbumBody(const httplib::Request& q, httplib::Response& r, pvAlbum* album, bool create) {
    // Looks for the tag's text and does not parse the document; the fields are then picked out one
    // at a time.
    if (q.body.find("<entry") == std::string::npos) {
      Error(r, 400, "The body is not an Atom entry");
      return false;
    }
    bool found = false;
    const std::string title = ElementText(q.body, "title", &found);
    if (found || create) album->title = title;
    const std::string summary = ElementText(q.body, "summary", &found);
    if (found || create) album->summary = summary;
    const std::string location = ElementText(q.body, "gphoto:location", &found);
    if (found || create) album->location = location;
    const std::string access = ElementText(q.body, "gphoto:access", &found);
    // An access element that is missing on creation, or is empty, counts as "public".
    if (found || create) album->access = access.empty() ? "public" : access;
    return true;
  }

  void CreateAlbum(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1];
    if (!MayChange(q, r, user)) return;
    pvAlbum album;
    if (!ReadAlbumBody(q, r, &album, true)) return;
    // The album goes in by pointer and the answer below is built from it afterwards, so the id in
    // the new entry is the one PutAlbum leaves there.
    if (!store_.PutAlbum(user, &album)) return Error(r, 500, "The album could not be stored");
    r.status = 201;
    // A new album has no photos yet, hence the count of 0. The entry stands alone and so declares
    // its own namespaces.
    r.set_content(
        "<?xml version='1.0' encoding='UTF-8'?>" + AlbumEntry(Base(q), user, album, 0, true),
        std::string(kAtomType) + "entry");
  }

  void ModifyAlbum(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], id = q.matches[2];
    if (!MayChange(q, r, user)) return;
    pvAlbum album;
    // The stored album is loaded first because ReadAlbumBody overwrites just the fields the body
    // contains; starting from an empty one would lose the rest.
    if (!store_.GetAlbum(user, id, &album)) return Error(r, 404, "No such album");
    if (!ReadAlbumBody(q, r, &album, false)) return;
    if (!store_.PutAlbum(user, &album)) return Error(r, 500, "The album could not be stored");
    r.set_content("<?xml version='1.0' encoding='UTF-8'?>" +
                      AlbumEntry(Base(q), user, album, store_.Photos(user, id).size(), true),
                  std::string(kAtomType) + "entry");
  }

  void DeleteAlbum(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], id = q.matches[2];
    // Checked before the store is touched, so a caller who is not the owner gets 401 or 403
    // whether or not the album exists.
    if (!MayChange(q, r, user)) return;
    if (!store_.DeleteAlbum(user, id)) return Error(r, 404, "No such album");
    r.set_content("", "text/plain");
  }

  // Stores the request body as a new photo. The body is the bare picture: its type comes from
  // Content-Type and its name from the Slug header.
  void Upload(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], id = q.matches[2];
    if (!MayChange(q, r, user)) return;
    pvAlbum album;
    if (!store_.GetAlbum(user, id, &album)) return Error(r, 404, "No such album");
    std::string type = q.get_header_value("Content-Type");
    if (type.compare(0, 6, "image/") != 0) return Error(r, 400, "Not a picture type");
    pvPhoto photo;
    // Drops parameters, so "image/jpeg; q=1" is kept as "image/jpeg". Without a ";" find gives
    // npos and the whole value stays.
    photo.type = type.substr(0, type.find(';'));
    photo.name = q.get_header_value("Slug");
    // Control characters and "/" become "_", so "a/b.jpg" is stored as "a_b.jpg". The cast keeps
    // UTF-8 names intact: where char is signed, bytes from 0x80 up are negative and would count as
    // control characters.
    for (char& c : photo.name)
      if ((unsigned char)c < 0x20 || c == '/' || c == 0x7F) c = '_';
    if (photo.name.empty() || photo.name == "." || photo.name == "..") photo.name = "photo";
    if (!store_.AddPhoto(user, id, &photo, q.body))
      return Error(r, 500, "The photo could not be stored");
    r.status = 201;
    // PhotoEntry starts with "<entry>", and substr(6) leaves everything from its ">" on. Joined to
    // "<entry " and the namespaces, that makes one opening tag with the declarations a document
    // root needs.
    r.set_content("<?xml version='1.0' encoding='UTF-8'?><entry " + std::string(kFeedNamespaces) +
                      PhotoEntry(Base(q), user, id, photo).substr(6),
                  std::string(kAtomType) + "entry");
  }

  void DeletePhoto(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], album = q.matches[2], id = q.matches[3];
    if (!MayChange(q, r, user)) return;
    if (!store_.DeletePhoto(user, album, id)) return Error(r, 404, "No such photo");
    r.set_content("", "text/plain");
  }

  // Serves the bytes of a photo. The user, album and photo ids select it; the file name in the URL
  // is ignored.
  void Download(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], albumId = q.matches[2], id = q.matches[3];
    pvAlbum album;
    pvPhoto photo;
    std::string bytes;
    // The order matters: MayRead needs the album that GetAlbum fills in, and the picture is not
    // loaded until the caller has passed that check. All three failures give the same 404.
    if (!store_.GetAlbum(user, albumId, &album) || !MayRead(q, user, album) ||
        !store_.GetPhoto(user, albumId, id, &photo, &bytes))
      return Error(r, 404, "No such photo");
    // Moved, since a picture can be large and is not needed here again.
    r.set_content(std::move(bytes), photo.type.empty() ? "image/jpeg" : photo.type);
  }

  // The page behind the "alternate" links in the feeds, for a web browser. A browser sends no
  // GoogleLogin token by itself, so in practice it shows public albums.
  void AlbumPage(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.matches[1], id = q.matches[2];
    pvAlbum album;
    if (!store_.GetAlbum(user, id, &album) || !MayRead(q, user, album))
      return Error(r, 404, "No such album");
    std::string page = "<html><head><meta charset='utf-8'><title>" + pvEscapeXml(album.title) +
                       "</title></head><body><h1>" + pvEscapeXml(album.title) + "</h1><p>" +
                       pvEscapeXml(album.summary) + "</p><ul>";
    // These links start at the server's root and need no Base(). UrlByte encodes "'" as "%27", so
    // a name cannot end the quoted href.
    for (const pvPhoto& p : store_.Photos(user, id))
      page += "<li><a href='/data/media/" + user + "/" + id + "/" + p.id + "/" + UrlByte(p.name) +
              "'>" + pvEscapeXml(p.name) + "</a></li>";
    r.set_content(page + "</ul></body></html>\n", "text/html; charset=UTF-8");
  }

  // Not owned; main keeps the store alive for as long as the server runs.
  pvAlbumStore& store_;
  std::string scheme_;
};

// Returns the exit status 2, so that main can write "return Usage()" and scripts can tell a wrong
// command line from a failure, which is 1.
int Usage() {
  std::cerr
      << "usage: pictova-albumd --root DIR --add-user NAME   (password on standard input)\n"
         "       pictova-albumd --root DIR --port N [--bind ADDRESS] [--cert PEM --key PEM]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // By default the server listens on all IPv4 interfaces; --bind narrows that.
  std::string root, addUser, cert, key, bind = "0.0.0.0";
  // -1 means that no port was given, since 0 is a valid request for any free one.
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it. When there is none it
    // returns false, the option's test fails, and the loop ends in Usage().
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string number;
    if ((a == "--root" && value(&root)) || (a == "--add-user" && value(&addUser)) ||
        (a == "--cert" && value(&cert)) || (a == "--key" && value(&key)) ||
        (a == "--bind" && value(&bind)))
      continue;
    if (a == "--port" && value(&number)) {
      char* end = nullptr;
      const long p = std::strtol(number.c_str(), &end, 10);
      // *end is not the terminator when something follows the digits, so "80x" is refused, as is
      // 65536.
      if (*end || p < 0 || p > 65535) return Usage();
      port = int(p);
      continue;
    }
    return Usage();
  }
  if (root.empty()) return Usage();
  pvAlbumStore store(root);
  // With --add-user the program creates the account and exits without listening, so no port is
  // needed.
  if (!addUser.empty()) {
    std::string password;
    std::getline(std::cin, password);
    // Input with Windows line ends leaves a "\r" that getline keeps; it would otherwise become
    // part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    std::string error;
    if (!store.AddUser(addUser, password, &error)) {
      std::cerr << "pictova-albumd: " << error << "\n";
      return 1;
    }
    return 0;
  }
  // A certificate and a key go together: one without the other is a usage error, and neither means
  // plain HTTP.
  if (port < 0 || cert.empty() != key.empty()) return Usage();
  std::unique_ptr<httplib::Server> http;
  if (!cert.empty())
    http = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  else
    http = std::make_unique<httplib::Server>();
  // httplib::SSLServer reports a certificate or key it could not load through is_valid() and not
  // from its constructor.
  if (!http->is_valid()) {
    std::cerr << "pictova-albumd: the certificate or key cannot be used\n";
    return 1;
  }
  Server server(store, !cert.empty());
  // Routes go in before the port is opened, so the first request already finds its handler.
  server.Install(*http);
  http->set_read_timeout(30);
  http->set_write_timeout(30);
  if (port == 0) {
    // Returns the port the system chose, or a negative number on failure; the line printed below
    // needs the real one.
    port = http->bind_to_any_port(bind);
    if (port < 0) {
      std::cerr << "pictova-albumd: cannot listen on " << bind << "\n";
      return 1;
    }
  } else if (!http->bind_to_port(bind, port)) {
    std::cerr << "pictova-albumd: cannot listen on " << bind << ":" << port << "\n";
    return 1;
  }
  // Tests and scripts that ask for port 0 read the port from this line.
  std::printf("listening on %s port %d\n", bind.c_str(), port);
  // Output to a pipe is buffered in blocks. Without the flush a script waiting for the port would
  // see nothing, as the next call blocks while the server runs.
  std::fflush(stdout);
  return http->listen_after_bind() ? 0 : 1;
}
