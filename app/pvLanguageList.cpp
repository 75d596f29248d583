/*
 * Turns the catalogue files of a folder into displayable language entries and converts between
 * entries, file names and wxLanguage numbers. The constructor cuts the language name out of each
 * file name, looks it up in the toolkit's tables and formats what it finds. FindEntry formats its
 * language the same way, so list and search can be compared as plain text.
 */
#include "app/pvLanguageList.h"

#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace {

const char kEnglishEntry[] = "English  (en)";

}  // namespace

pvLanguageList::pvLanguageList(const wxString& folder) {
  wxArrayString found;
  wxDir dir;
  if (!folder.empty() && wxDir::Exists(folder)) {
    // Silences only the opening: a folder that cannot be read leaves dir closed, the loop does not
    // run and English stands alone.
    wxLogNull quiet;
    dir.Open(folder);
  }
  wxString name;
  for (bool more =
           dir.IsOpened() && dir.GetFirst(&name, "pictova_*.mo", wxDIR_FILES | wxDIR_HIDDEN);
       more; more = dir.GetNext(&name)) {
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(NameOfCatalogue(name));
    if (!info) continue;
    const wxString entry = FormatEntry(info->Language);
    // The English entry is held back here because it goes on top after the sort.
    if (!entry.empty() && entry != kEnglishEntry && found.Index(entry) == wxNOT_FOUND)
      found.push_back(entry);
  }
  found.Sort();
  entries.push_back(kEnglishEntry);
  for (const wxString& entry : found) entries.push_back(entry);
}

int pvLanguageList::FindEntry(int language) const {
  const wxString entry = FormatEntry(language);
  const int index = entry.empty() ? wxNOT_FOUND : entries.Index(entry);
  return index == wxNOT_FOUND ? 0 : index;
}

wxString pvLanguageList::FormatEntry(int language) {
  if (language == wxLANGUAGE_DEFAULT || language == wxLANGUAGE_UNKNOWN) return wxString();
  const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
  if (!info || info->CanonicalName.empty()) return wxString();
  return info->Description + "  (" + info->CanonicalName + ")";
}

wxString pvLanguageList::ParseCanonicalName(const wxString& entry) {
  // Searching from the end skips parentheses inside the description: "Chinese (Simplified)
  // (zh_CN)" gives "zh_CN".
  const int open = entry.Find('(', true);
  const int close = entry.Find(')', true);
  if (open == wxNOT_FOUND || close == wxNOT_FOUND || close < open) return wxString();
  return entry.Mid(open + 1, close - open - 1);
}

int pvLanguageList::ParseLanguage(const wxString& entry) {
  const wxString canonical = ParseCanonicalName(entry);
  const wxLanguageInfo* info = canonical.empty() ? nullptr : wxLocale::FindLanguageInfo(canonical);
  return info ? info->Language : int(wxLANGUAGE_UNKNOWN);
}

wxString pvLanguageList::NameOfCatalogue(const wxString& fileName) {
  // In "pictova_pt_BR.mo" the first "_" is at 7 and the last "." at 13, so 5 characters from 8 on
  // are taken.
  const int underscore = fileName.Find('_');
  const int dot = fileName.Find('.', true);
  if (underscore == wxNOT_FOUND || dot == wxNOT_FOUND || dot <= underscore) return wxString();
  return fileName.Mid(underscore + 1, dot - underscore - 1);
}
