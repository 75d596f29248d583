#ifndef PV_APP_PVCATALOGUELOADER_H
#define PV_APP_PVCATALOGUELOADER_H

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/translation.h>

/// Finds the program's message catalogues where they ship: "<folder>/<domain>.mo"
/// directly in the program folder (the domain already names the language, as
/// in "pictova_de"). The toolkit's own loader only looks below a language
/// folder (<prefix>/<lang>/LC_MESSAGES/<domain>.mo) and only below the
/// toolkit's own prefix; the installed catalogue of our prefix is tried
/// second, the toolkit's loader last.
/// Given to a wxTranslations, which owns it; GUI thread only.
class pvCatalogueLoader : public wxTranslationsLoader {
 public:
  explicit pvCatalogueLoader(const wxString& folder);

  /// A new catalogue of `domain` (the caller owns it), or null when neither
  /// place holds a valid one. `lang` only matters to the second place.
  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override;
  /// The languages `domain` is available in: the text after the domain's
  /// first "_" when the folder holds its file, then those of the toolkit's
  /// search path.
  wxArrayString GetAvailableTranslations(const wxString& domain) const override;

  /// The file this loader tries first for `domain`.
  wxString CataloguePath(const wxString& domain) const;
  /// The file it tries second: "pictova_de" as an installed program keeps it,
  /// in share/locale/de/LC_MESSAGES/pictova.mo of the program's prefix.
  wxString InstalledPath(const wxString& domain) const;

 private:
  wxString folder;
  wxFileTranslationsLoader installed;
};

#endif
