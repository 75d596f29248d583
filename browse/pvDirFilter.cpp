#include "browse/pvDirFilter.h"

#include <wx/filefn.h>
#include <wx/tokenzr.h>

#include "engine/pvImageEngine.h"

wxString pvDirFilterString() {
  wxString list = GetSupportedWildcard();
  if (list.StartsWith("|")) list.Remove(0, 1);
  return "Image Files" + wxString::Format("(%s)", list) + "|" + list +
         "|Archive Files(*.zip;*.tar;*.gz)|*.zip;*.tar;*.gz" + "|All Files(*.*)|*.*";
}

wxArrayString pvDirFilterPatterns(const wxString& filter, int index) {
  wxArrayString parts = wxStringTokenize(filter, "|", wxTOKEN_RET_EMPTY_ALL);
  wxArrayString patterns;
  const size_t at = 2 * static_cast<size_t>(index) + 1;
  if (index < 0 || at >= parts.size()) return patterns;
  for (const wxString& pattern : wxStringTokenize(parts[at], ";"))
    if (!pattern.empty()) patterns.Add(pattern.Lower());
  return patterns;
}

bool pvDirFilterMatches(const wxString& name, const wxArrayString& patterns) {
  if (name.empty()) return false;
  const wxString lower = name.Lower();
  for (const wxString& pattern : patterns) {
    // "All Files" means every file, not only names that carry a dot.
    if (pattern == "*" || pattern == "*.*") return true;
    if (wxMatchWild(pattern.Lower(), lower, false)) return true;
  }
  return false;
}
