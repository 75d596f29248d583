#ifndef PV_APP_PVSHELLINTEGRATION_H
#define PV_APP_PVSHELLINTEGRATION_H

#include <map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "app/pvRegistry.h"

/// The program's file type, the extensions it handles and the "Browse with
/// Pictova" entries, kept in a pvRegistry. Taking an extension over remembers
/// the type it had, so that giving it up restores that type. No display;
/// GUI thread or a command-line run, one at a time.
class pvShellIntegration {
 public:
  /// The program's file type and what an extension names when it is ours.
  static const char* const kFileType;
  /// Entry indices of SetBrowseEntries.
  enum { kDriveEntry = 0, kFolderEntry = 1, kFileEntry = 2, kEntryCount = 3 };

  /// `registry` must outlive this object. `browseLabel` is the entries' text
  /// as the user reads it (already translated).
  pvShellIntegration(pvRegistry& registry, const wxString& openCommand, const wxString& quotedExe,
                     const std::map<wxString, wxString>& defaultProgIds,
                     const wxString& browseLabel);

  /// The file types an extension gets back when no remembered type can be
  /// restored (keys lower-case with their dot).
  static std::map<wxString, wxString> DefaultProgIds();
  /// ".jpg" for "jpg", ".jpg" and "*.jpg"; empty for an empty text.
  static wxString NormalExtension(const wxString& extension);
  /// The key of an entry of SetBrowseEntries ("HKCR\\Directory\\shell\\Pictova").
  static wxString BrowseKey(int index);
  /// The patterns ("*.jpg") of a file-dialog wildcard after its first "|",
  /// without duplicates, sorted.
  static wxArrayString PatternsOf(const wxString& wildcard);

  bool IsAssociated(const wxString& extension) const;
  void Associate(const wxString& extension, bool on);
  void RegisterApplication(bool on);
  /// Writes the listed entries, or with an empty list deletes all three and
  /// returns the indices of those that existed.
  std::vector<int> SetBrowseEntries(const std::vector<int>& entries);

  /// "reg": the file type, then every extension not yet ours.
  void Register(const wxArrayString& extensions);
  /// "unreg": gives up every extension that is ours; the file type goes
  /// when none of `supported` is ours any more.
  void Unregister(const wxArrayString& extensions, const wxArrayString& supported);

  /// The association dialog's OK: every pattern ("*.jpg") in order, checked or not.
  void ApplyAssociations(const wxArrayString& patterns, const std::vector<bool>& checked);

 private:
  pvRegistry& registry;
  wxString openCommand;
  wxString quotedExe;
  std::map<wxString, wxString> defaultProgIds;
  wxString browseLabel;
};

#endif
