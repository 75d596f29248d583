/*
 * Keeps accounts, albums and photos as plain files and reads them again on each call, so only
 * login tokens live in memory. A call checks its names and ids before they become part of a path,
 * then works through the file helpers at the top, where an empty field map stands for a missing
 * file. AddUser must come before Login, whose token UserOfToken later turns back into a name, and
 * PutAlbum must create an album before AddPhoto can fill it. Private members take no lock
 * themselves: ReadAccounts and NewId rely on a caller that already holds lock_.
 */
#include "webalbum/server/pvAlbumStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/pvTempFile.h"

namespace {

// The accounts file does not record this count, so changing it makes the stored hashes stop
// matching their passwords.
const int kIterations = 100000;

std::string Hex(const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), int(bytes)) != 1) return std::string();
  return Hex(buffer.data(), bytes);
}

// The salt goes in as its hex text, not decoded to bytes, and Login must pass it in the same form.
// The 32-byte result becomes 64 hex digits.
std::string HashPassword(const std::string& salt, const std::string& password) {
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                    kIterations, EVP_sha256(), sizeof out, out);
  return Hex(out, sizeof out);
}

// An empty file counts as success and gives an empty string. If the file cannot be opened, *bytes
// keeps its old value.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *bytes = all.str();
  return true;
}

// Writes beside the target and renames, so readers see the old file or the
// new one whole.
bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string dir = path.substr(0, path.rfind('/'));
  // The temporary file shares the target's folder because rename cannot cross file systems. Its
  // leading dot hides it from List if a crash leaves it behind.
  std::string temp = dir + "/.albumd-tmp-XXXXXX";
  const int fd = ::mkstemp(&temp[0]);
  if (fd < 0) return false;
  // The data is flushed before the rename, so the final name does not come to point at bytes that
  // have yet to reach the disk.
  const bool ok = pvWriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ::fchmod(fd, 0640);
  // close stands first in the condition so that the descriptor is released even when the write
  // failed.
  if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool MakeDirs(const std::string& path) {
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // A folder that already exists is no failure, which lets AddUser run again for an existing
    // account.
    if (::mkdir(part.c_str(), 0750) != 0 && errno != EEXIST) return false;
  }
  return ::mkdir(path.c_str(), 0750) == 0 || errno == EEXIST;
}

// Skipping names with a leading dot drops "." and ".." as well as temporary files. A folder that
// cannot be opened gives an empty list. Sorting matters because readdir promises no order; ids
// with equally many digits come out oldest first.
std::vector<std::string> List(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps a value on one line, since ReadFields splits the file at newlines. The backslash is
// escaped too, so that a typed backslash followed by n differs from a real line break.
std::string EscapeLine(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string UnescapeLine(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // Each backslash is consumed together with the character after it, so two backslashes and an n
    // give one backslash and an n, not a newline. A lone backslash at the end is kept as it is.
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::map<std::string, std::string> ReadFields(const std::string& path) {
  std::map<std::string, std::string> fields;
  std::string text;
  if (!ReadFile(path, &text)) return fields;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first '=' separates, so "title=a=b" gives the key "title" and the value "a=b".
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = UnescapeLine(line.substr(eq + 1));
  }
  return fields;
}

std::string Fields(const std::map<std::string, std::string>& fields) {
  std::string text;
  for (const auto& f : fields) text += f.first + "=" + EscapeLine(f.second) + "\n";
  return text;
}

std::string Now() {
  char text[32];
  const std::time_t t = std::time(nullptr);
  std::tm utc;
  gmtime_r(&t, &utc);
  // time() counts whole seconds, so the milliseconds are a fixed 000.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

// Digits alone leave no room for a slash or a dot, so an id stays a single path component inside
// its user's folder.
bool ValidId(const std::string& id) {
  return !id.empty() && id.size() < 40 &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

pvAlbumStore::pvAlbumStore(std::string root) : root_(std::move(root)) {}

// The name becomes a folder and the first word of an accounts line, so slashes, spaces and
// newlines must stay out. Refusing a leading dot also rules out "." and "..".
bool pvAlbumStore::ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

std::map<std::string, std::string> pvAlbumStore::ReadAccounts() {
  std::map<std::string, std::string> accounts;
  std::string text;
  if (!ReadFile(root_ + "/accounts", &text)) return accounts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first space only: "ann S H" gives the key "ann" and the value "S H", which
    // Login splits again.
    const size_t space = line.find(' ');
    if (space != std::string::npos) accounts[line.substr(0, space)] = line.substr(space + 1);
  }
  return accounts;
}

bool pvAlbumStore::AddUser(const std::string& name, const std::string& password,
                           std::string* error) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(name)) {
    *error = "an account name holds letters, digits, '.', '_' and '-' only";
    return false;
  }
  if (password.empty()) {
    *error = "the password is empty";
    return false;
  }
  // The folder is made before the account is written, so a failure here leaves the accounts file
  // unchanged.
  if (!MakeDirs(root_ + "/users/" + name)) {
    *error = std::string("cannot create the folder: ") + std::strerror(errno);
    return false;
  }
  // The whole file is read, changed and rewritten under one lock; otherwise two concurrent calls
  // could lose an account. An existing name gets a new salt and hash and keeps its albums.
  std::map<std::string, std::string> accounts = ReadAccounts();
  const std::string salt = RandomHex(16);
  accounts[name] = salt + " " + HashPassword(salt, password);
  std::string text;
  for (const auto& a : accounts) text += a.first + " " + a.second + "\n";
  if (!WriteFileAtomically(root_ + "/accounts", text)) {
    *error = std::string("cannot write the accounts file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool pvAlbumStore::HasUser(const std::string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  return ValidName(name) && ReadAccounts().count(name) != 0;
}

std::string pvAlbumStore::Login(const std::string& name, const std::string& password) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(name)) return std::string();
  const auto accounts = ReadAccounts();
  const auto found = accounts.find(name);
  if (found == accounts.end()) return std::string();
  const size_t space = found->second.find(' ');
  if (space == std::string::npos) return std::string();
  const std::string salt = found->second.substr(0, space);
  const std::string want = found->second.substr(space + 1);
  const std::string got = HashPassword(salt, password);
  // The lengths must agree first, because CRYPTO_memcmp reads the same number of bytes from both.
  // Its running time does not depend on where the strings differ.
  if (got.size() != want.size() || CRYPTO_memcmp(got.data(), want.data(), got.size()) != 0)
    return std::string();
  const std::string token = RandomHex(32);
  // An empty string is the answer for failure, so it must not be stored as a token.
  if (token.empty()) return std::string();
  tokens_[token] = name;
  return token;
}

std::string pvAlbumStore::UserOfToken(const std::string& token) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = tokens_.find(token);
  return found == tokens_.end() ? std::string() : found->second;
}

std::string pvAlbumStore::AlbumDir(const std::string& user, const std::string& id) const {
  return root_ + "/users/" + user + "/" + id;
}

// Ids are numbers that grow with time, like the ones real feeds carry.
std::string pvAlbumStore::NewId() {
  static long long last = 0;
  long long id = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  // Two calls in the same microsecond, or a clock set back, would repeat an id or go backwards.
  // With last at 1000, a reading of 1000 or 990 gives 1001.
  if (id <= last) id = last + 1;
  last = id;
  return std::to_string(id);
}

std::vector<pvAlbum> pvAlbumStore::Albums(const std::string& user) {
  std::vector<pvAlbum> albums;
  if (!ValidName(user)) return albums;
  // No lock is held here, because GetAlbum takes it and std::mutex cannot be locked twice by one
  // thread. An album deleted between the listing and the read is left out.
  for (const std::string& id : List(root_ + "/users/" + user)) {
    pvAlbum album;
    if (GetAlbum(user, id, &album)) albums.push_back(album);
  }
  return albums;
}

bool pvAlbumStore::GetAlbum(const std::string& user, const std::string& id, pvAlbum* album) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(user) || !ValidId(id)) return false;
  auto fields = ReadFields(AlbumDir(user, id) + "/album");
  // Fields writes its keys even for empty values, so an empty map means there is no album file.
  // *album is then left untouched.
  if (fields.empty()) return false;
  album->id = id;
  album->title = fields["title"];
  album->summary = fields["summary"];
  album->location = fields["location"];
  album->access = fields["access"];
  album->updated = fields["updated"];
  return true;
}

bool pvAlbumStore::PutAlbum(const std::string& user, pvAlbum* album) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(user)) return false;
  // An empty id asks for a new album and hands the id back through album. A given id must name an
  // existing album, so callers cannot choose ids of their own.
  if (album->id.empty()) {
    album->id = NewId();
    if (!MakeDirs(AlbumDir(user, album->id))) return false;
  } else if (!ValidId(album->id) || ReadFields(AlbumDir(user, album->id) + "/album").empty()) {
    return false;
  }
  // An unknown or empty access value falls back to the most closed setting.
  if (album->access != "public" && album->access != "protected") album->access = "private";
  album->updated = Now();
  return WriteFileAtomically(AlbumDir(user, album->id) + "/album",
                             Fields({{"title", album->title},
                                     {"summary", album->summary},
                                     {"location", album->location},
                                     {"access", album->access},
                                     {"updated", album->updated}}));
}

bool pvAlbumStore::DeleteAlbum(const std::string& user, const std::string& id) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(user) || !ValidId(id)) return false;
  const std::string dir = AlbumDir(user, id);
  if (ReadFields(dir + "/album").empty()) return false;
  // The album file goes first: a crash halfway leaves no album, only files
  // nothing lists.
  if (::unlink((dir + "/album").c_str()) != 0) return false;
  // With its album file gone the album no longer exists for the other calls, so failures from here
  // on do not change the result. rmdir succeeds only once the folder is empty.
  for (const std::string& name : List(dir)) ::unlink((dir + "/" + name).c_str());
  ::rmdir(dir.c_str());
  return true;
}

std::vector<pvPhoto> pvAlbumStore::Photos(const std::string& user, const std::string& album) {
  std::vector<pvPhoto> photos;
  if (!ValidName(user) || !ValidId(album)) return photos;
  std::lock_guard<std::mutex> guard(lock_);
  const std::string dir = AlbumDir(user, album);
  for (const std::string& name : List(dir)) {
    // Six is the five characters of ".meta" plus at least one of id; a name shorter than five
    // would make the subtraction wrap around. "17.meta" gives the id "17", while "album" is passed
    // over.
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".meta") != 0) continue;
    auto fields = ReadFields(dir + "/" + name);
    pvPhoto photo;
    photo.id = name.substr(0, name.size() - 5);
    photo.name = fields["name"];
    photo.type = fields["type"];
    photo.updated = fields["updated"];
    struct stat info;
    // A description without its bytes is not listed. The size comes from the file itself, as the
    // description does not store it.
    if (::stat((dir + "/" + photo.id + ".photo").c_str(), &info) != 0) continue;
    photo.size = info.st_size;
    photos.push_back(photo);
  }
  return photos;
}

bool pvAlbumStore::GetPhoto(const std::string& user, const std::string& album,
                            const std::string& id, pvPhoto* photo, std::string* bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(user) || !ValidId(album) || !ValidId(id)) return false;
  const std::string base = AlbumDir(user, album) + "/" + id;
  auto fields = ReadFields(base + ".meta");
  // Both files must be readable before *photo is filled, so on failure it keeps its old contents.
  if (fields.empty() || !ReadFile(base + ".photo", bytes)) return false;
  photo->id = id;
  photo->name = fields["name"];
  photo->type = fields["type"];
  photo->updated = fields["updated"];
  photo->size = static_cast<long long>(bytes->size());
  return true;
}

bool pvAlbumStore::AddPhoto(const std::string& user, const std::string& album, pvPhoto* photo,
                            const std::string& bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(user) || !ValidId(album)) return false;
  const std::string dir = AlbumDir(user, album);
  // Photos go only into an existing album. The id, time and size set below replace whatever the
  // caller had in photo.
  if (ReadFields(dir + "/album").empty()) return false;
  photo->id = NewId();
  photo->updated = Now();
  photo->size = static_cast<long long>(bytes.size());
  // The bytes first, the description last: a photo is listed only once whole.
  return WriteFileAtomically(dir + "/" + photo->id + ".photo", bytes) &&
         WriteFileAtomically(
             dir + "/" + photo->id + ".meta",
             Fields({{"name", photo->name}, {"type", photo->type}, {"updated", photo->updated}}));
}

bool pvAlbumStore::DeletePhoto(const std::string& user, const std::string& album,
                               const std::string& id) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ValidName(user) || !ValidId(album) || !ValidId(id)) return false;
  const std::string base = AlbumDir(user, album) + "/" + id;
  // The reverse of AddPhoto's order: without its description the photo is no longer listed, so a
  // crash before the next step leaves only stray bytes, which DeleteAlbum clears later.
  if (::unlink((base + ".meta").c_str()) != 0) return false;
  ::unlink((base + ".photo").c_str());
  return true;
}
