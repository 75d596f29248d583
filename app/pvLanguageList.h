#ifndef PV_APP_PVLANGUAGELIST_H
#define PV_APP_PVLANGUAGELIST_H

#include <wx/arrstr.h>
#include <wx/string.h>

/// The choices of the "&Language" command: "English  (en)" first, then one
/// entry per catalogue file "pictova_<name>.mo" in the program folder whose
/// name the toolkit's language tables know, each shown as the language's
/// description, two blanks and its canonical name in parentheses. Needs no
/// display; GUI thread (the toolkit's language tables are built on first use).
class pvLanguageList {
 public:
  /// Scans `folder` for catalogue files (hidden ones included). The entries
  /// after English are sorted; a language appears once however many files
  /// name it.
  explicit pvLanguageList(const wxString& folder);

  const wxArrayString& GetEntries() const { return entries; }

  /// Index of the entry of `language` (a wxLanguage); 0, the English entry,
  /// when the list has none.
  int FindEntry(int language) const;

  /// "<description>  (<canonical name>)" of a wxLanguage; empty when the
  /// tables do not know it.
  static wxString FormatEntry(int language);
  /// The canonical name in `entry`: the text after its last "(" and before
  /// its last ")"; empty when the entry has no such pair.
  static wxString ParseCanonicalName(const wxString& entry);
  /// The wxLanguage an entry names; wxLANGUAGE_UNKNOWN when its canonical
  /// name is missing or unknown to the tables.
  static int ParseLanguage(const wxString& entry);
  /// The language name of a catalogue file name: the text after its first
  /// "_" and before its last "." ("pictova_pt_BR.mo" gives "pt_BR").
  static wxString NameOfCatalogue(const wxString& fileName);

 private:
  wxArrayString entries;
};

#endif
