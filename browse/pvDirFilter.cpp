#include "browse/pvDirFilter.h"

#include <wx/filefn.h>
#include <wx/tokenzr.h>

#include "engine/pvImageEngine.h"

namespace {

// Every kind the archive tree opens: zip, tar and gzip, comic books, 7z, rar
// and tars compressed otherwise.
const char* const kArchivePatterns =
    "*.zip;*.tar;*.gz;*.tgz;*.cbz;*.cbt;*.7z;*.cb7;*.rar;*.cbr;*.xz;*.txz;*.bz2;*.tbz;*.tbz2;"
    "*.zst;*.tzst";

}  // namespace

wxString pvDirFilterString() {
  wxString list = GetSupportedWildcard();
  if (list.StartsWith("|")) list.Remove(0, 1);
  return "Image Files" + wxString::Format("(%s)", list) + "|" + list + "|Archive Files(" +
         kArchivePatterns + ")|" + kArchivePatterns + "|All Files(*.*)|*.*";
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
