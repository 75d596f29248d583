#ifndef PV_APP_PVMEMORYREGISTRY_H
#define PV_APP_PVMEMORYREGISTRY_H

#include <map>

#include "app/pvRegistry.h"

/// A registry held in memory, for tests of the shell integration. Key names
/// compare without regard to case, as the desktop's registry does.
class pvMemoryRegistry : public pvRegistry {
 public:
  bool KeyExists(const wxString& key) const override;
  bool CreateKey(const wxString& key) override;
  bool DeleteKeyTree(const wxString& key) override;
  bool ReadValue(const wxString& key, const wxString& name, wxString* value) const override;
  bool WriteValue(const wxString& key, const wxString& name, const wxString& value) override;
  bool DeleteValue(const wxString& key, const wxString& name) override;

  /// Every key, lower-cased, with its values: what tests compare.
  const std::map<wxString, std::map<wxString, wxString>>& Keys() const { return keys; }

 private:
  std::map<wxString, std::map<wxString, wxString>> keys;
};

#endif
