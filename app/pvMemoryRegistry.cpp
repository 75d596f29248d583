/*
 * Keeps the keys in one flat map from full path to values, so the tree exists only in the path
 * text. Each method passes its key through Normal() first, and CreateKey adds the parent paths
 * that the flat map would otherwise lack.
 */
#include "app/pvMemoryRegistry.h"

namespace {

wxString Normal(const wxString& key) {
  // Case and trailing backslashes do not count: "HKCR\Pictova\" and "hkcr\pictova" are one key.
  wxString lower = key.Lower();
  while (lower.EndsWith("\\")) lower.RemoveLast();
  return lower;
}

}  // namespace

bool pvMemoryRegistry::KeyExists(const wxString& key) const { return keys.count(Normal(key)) != 0; }

bool pvMemoryRegistry::CreateKey(const wxString& key) {
  wxString path = Normal(key);
  if (path.empty()) return false;
  // Every key above exists too, as in the real thing.
  while (!path.empty()) {
    // The subscript adds an empty value map when the key is missing and leaves the values of an
    // existing key alone.
    keys[path];
    if (!path.Contains("\\")) break;
    path = path.BeforeLast('\\');
  }
  return true;
}

bool pvMemoryRegistry::DeleteKeyTree(const wxString& key) {
  const wxString path = Normal(key);
  if (!keys.count(path)) return false;
  // The added separator spares siblings: deleting "hkcr\a" takes "hkcr\a\b" along but not
  // "hkcr\ab".
  const wxString below = path + "\\";
  for (auto it = keys.begin(); it != keys.end();) {
    if (it->first == path || it->first.StartsWith(below))
      it = keys.erase(it);
    else
      ++it;
  }
  return true;
}

bool pvMemoryRegistry::ReadValue(const wxString& key, const wxString& name, wxString* value) const {
  const auto found = keys.find(Normal(key));
  if (found == keys.end()) return false;
  // Value names, unlike keys, must match in case.
  const auto entry = found->second.find(name);
  if (entry == found->second.end()) return false;
  if (value) *value = entry->second;
  return true;
}

bool pvMemoryRegistry::WriteValue(const wxString& key, const wxString& name,
                                  const wxString& value) {
  if (!CreateKey(key)) return false;
  keys[Normal(key)][name] = value;
  return true;
}

bool pvMemoryRegistry::DeleteValue(const wxString& key, const wxString& name) {
  const auto found = keys.find(Normal(key));
  return found != keys.end() && found->second.erase(name) != 0;
}
