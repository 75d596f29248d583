#ifndef PV_WEBALBUM_SERVER_PVALBUMSTORE_H
#define PV_WEBALBUM_SERVER_PVALBUMSTORE_H

// The albums and photos of a self-hosted album server, kept in a folder:
//   ROOT/accounts                       "name salt hash" lines (PBKDF2-SHA256)
//   ROOT/users/NAME/ALBUM/album         the album's fields, one "key=value" a line
//   ROOT/users/NAME/ALBUM/PHOTO.photo   the photo's bytes
//   ROOT/users/NAME/ALBUM/PHOTO.meta    its name and type
// Every file is written to a temporary name and renamed into place, so a
// crash leaves the old state or the new one, never half of one. One lock
// serialises every call; any thread.

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct pvAlbum {
  std::string id, title, summary, location, access = "public", updated;
};

struct pvPhoto {
  std::string id, name, type, updated;
  long long size = 0;
};

class pvAlbumStore {
 public:
  explicit pvAlbumStore(std::string root);

  static bool ValidName(const std::string& name);
  /// Adds or replaces an account; false with `error` set on failure.
  bool AddUser(const std::string& name, const std::string& password, std::string* error);
  bool HasUser(const std::string& name);
  /// A fresh token for the account, or empty when the password is wrong.
  std::string Login(const std::string& name, const std::string& password);
  /// The account a token belongs to, or empty.
  std::string UserOfToken(const std::string& token);

  std::vector<pvAlbum> Albums(const std::string& user);
  bool GetAlbum(const std::string& user, const std::string& id, pvAlbum* album);
  bool PutAlbum(const std::string& user, pvAlbum* album);  ///< new when album->id is empty
  bool DeleteAlbum(const std::string& user, const std::string& id);

  std::vector<pvPhoto> Photos(const std::string& user, const std::string& album);
  bool GetPhoto(const std::string& user, const std::string& album, const std::string& id,
                pvPhoto* photo, std::string* bytes);
  bool AddPhoto(const std::string& user, const std::string& album, pvPhoto* photo,
                const std::string& bytes);
  bool DeletePhoto(const std::string& user, const std::string& album, const std::string& id);

 private:
  std::string AlbumDir(const std::string& user, const std::string& id) const;
  std::string NewId();
  std::map<std::string, std::string> ReadAccounts();

  std::string root_;
  std::mutex lock_;
  std::map<std::string, std::string> tokens_;
};

#endif  // PV_WEBALBUM_SERVER_PVALBUMSTORE_H
