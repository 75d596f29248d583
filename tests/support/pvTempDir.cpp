/*
 * Gives tests a private folder and a private home, both undone by destructors. pvTempHome builds
 * on pvTempDir: it saves the old variables, creates the folders and then points the variables at
 * them.
 */
#include "support/pvTempDir.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <vector>

pvTempDir::pvTempDir() {
  wxString base = wxFileName::GetTempDir() + "/pictova-test-XXXXXX";
  std::vector<char> buf(base.utf8_str().data(),
                        base.utf8_str().data() + base.utf8_str().length() + 1);
  // If mkdtemp fails, path stays empty, and the destructor then leaves the disk alone.
  if (char* made = mkdtemp(buf.data())) path = wxString::FromUTF8(made);
}

pvTempDir::~pvTempDir() {
  if (path.empty()) return;
  // Tests may leave read-only folders behind; make them writable so the
  // removal reaches everything.
  wxString cmd = "chmod -R u+rwx '" + path + "' 2>/dev/null";
  if (std::system(cmd.utf8_str()) != 0) { /* best effort */
  }
  wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
}

wxString pvTempDir::Join(const wxString& name) const { return path + "/" + name; }

wxString pvTempDir::MakeDir(const wxString& name) const {
  wxString full = Join(name);
  wxFileName::Mkdir(full, 0755, wxPATH_MKDIR_FULL);
  return full;
}

pvTempHome::pvTempHome() {
  const std::vector<std::pair<const char*, wxString>> vars = {
      {"HOME", dir.Path()},
      {"XDG_CONFIG_HOME", ConfigHome()},
      {"XDG_DATA_HOME", DataHome()},
      {"XDG_CACHE_HOME", CacheHome()},
  };
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    // The flag keeps an unset variable apart from one set to an empty string, so each can be
    // restored as it was.
    saved[name] = {old != nullptr, old ? old : ""};
    wxFileName::Mkdir(value, 0700, wxPATH_MKDIR_FULL);
    setenv(name, value.utf8_str(), 1);
  }
}

pvTempHome::~pvTempHome() {
  // This body runs before the member dir is destroyed, so the variables stop pointing at the
  // folder before it is removed.
  for (const auto& [name, old] : saved) {
    if (old.first)
      setenv(name.c_str(), old.second.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}
