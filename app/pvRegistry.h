#ifndef PV_APP_PVREGISTRY_H
#define PV_APP_PVREGISTRY_H

#include <wx/string.h>

/// The store the shell integration writes its file type, associations and
/// context-menu entries to. Keys are paths with backslash separators below a
/// root ("HKCR\\.jpg", "HKCR\\Pictova\\shell\\open\\command", "HKCU\\...");
/// a value with the empty name is the key's default value. Results follow the
/// program's convention: false when the operation did not happen.
class pvRegistry {
 public:
  virtual ~pvRegistry() = default;

  virtual bool KeyExists(const wxString& key) const = 0;
  /// Creates `key` (and the keys above it); true when it exists afterwards.
  virtual bool CreateKey(const wxString& key) = 0;
  /// Deletes `key` with everything below it.
  virtual bool DeleteKeyTree(const wxString& key) = 0;
  /// False when the key or the value does not exist.
  virtual bool ReadValue(const wxString& key, const wxString& name, wxString* value) const = 0;
  /// Creates the key when missing.
  virtual bool WriteValue(const wxString& key, const wxString& name, const wxString& value) = 0;
  virtual bool DeleteValue(const wxString& key, const wxString& name) = 0;

  bool HasValue(const wxString& key, const wxString& name) const {
    wxString ignored;
    return ReadValue(key, name, &ignored);
  }
};

#endif
