#ifndef PV_TESTS_PVTEMPDIR_H
#define PV_TESTS_PVTEMPDIR_H

#include <wx/string.h>

#include <map>
#include <string>

/// A fresh folder under the system's temporary folder, removed with all its
/// content when the object goes.
class pvTempDir {
 public:
  pvTempDir();
  ~pvTempDir();
  pvTempDir(const pvTempDir&) = delete;
  pvTempDir& operator=(const pvTempDir&) = delete;

  const wxString& Path() const { return path; }
  /// Path of a name inside the folder (not created).
  wxString Join(const wxString& name) const;
  /// Creates a sub-folder (and its parents) and returns its path.
  wxString MakeDir(const wxString& name) const;

 private:
  wxString path;
};

/// Points HOME and the XDG folders at a temporary folder for the object's
/// lifetime, so tests never read or write the user's own settings and files.
class pvTempHome {
 public:
  pvTempHome();
  ~pvTempHome();
  pvTempHome(const pvTempHome&) = delete;
  pvTempHome& operator=(const pvTempHome&) = delete;

  const wxString& Home() const { return dir.Path(); }
  wxString ConfigHome() const { return dir.Join(".config"); }
  wxString DataHome() const { return dir.Join(".local/share"); }
  wxString CacheHome() const { return dir.Join(".cache"); }

 private:
  pvTempDir dir;
  std::map<std::string, std::pair<bool, std::string>> saved;
};

#endif
