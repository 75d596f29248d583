/*
 * Finds message catalogues in three places, in order: the given folder, the locale tree reached
 * from it, then the toolkit's own loader. The language comes from the domain name, and only the
 * last step uses the one the toolkit passes.
 */
#include "app/pvCatalogueLoader.h"

#include <wx/filename.h>

#ifndef PV_LOCALE_FROM_BINDIR
#define PV_LOCALE_FROM_BINDIR "../share/locale"
#endif

pvCatalogueLoader::pvCatalogueLoader(const wxString& folder) : folder(folder) {}

wxString pvCatalogueLoader::CataloguePath(const wxString& domain) const {
  return wxFileName(folder, domain, "mo").GetFullPath();
}

wxString pvCatalogueLoader::InstalledPath(const wxString& domain) const {
  // "pictova_de" ships as <prefix>/share/locale/de/LC_MESSAGES/pictova.mo,
  // the prefix being the one the program folder belongs to.
  const wxString base = domain.BeforeFirst('_');
  // Cutting at the first underscore keeps a region: "pictova_pt_BR" gives "pictova" and "pt_BR". A
  // domain without an underscore has no language and so gets no path.
  const wxString language = domain.AfterFirst('_');
  if (folder.empty() || language.empty()) return wxString();
  wxFileName file(folder + "/" + PV_LOCALE_FROM_BINDIR + "/" + language + "/LC_MESSAGES",
                  base, "mo");
  file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  return file.GetFullPath();
}

wxMsgCatalog* pvCatalogueLoader::LoadCatalog(const wxString& domain, const wxString& lang) {
  if (domain.empty()) return nullptr;
  const wxString path = CataloguePath(domain);
  // A file that exists but does not load as a catalogue does not end the search; the next place is
  // tried.
  if (!folder.empty() && wxFileName::FileExists(path))
    if (wxMsgCatalog* catalogue = wxMsgCatalog::CreateFromFile(path, domain)) return catalogue;
  const wxString shipped = InstalledPath(domain);
  if (!shipped.empty() && wxFileName::FileExists(shipped))
    if (wxMsgCatalog* catalogue = wxMsgCatalog::CreateFromFile(shipped, domain)) return catalogue;
  return installed.LoadCatalog(domain, lang);
}

wxArrayString pvCatalogueLoader::GetAvailableTranslations(const wxString& domain) const {
  wxArrayString languages;
  const wxString language = domain.AfterFirst('_');
  if (!folder.empty() && !language.empty() &&
      (wxFileName::FileExists(CataloguePath(domain)) ||
       wxFileName::FileExists(InstalledPath(domain))))
    languages.push_back(language);
  // The toolkit's loader may report the language added above too, so each is checked before it is
  // appended.
  for (const wxString& other : installed.GetAvailableTranslations(domain))
    if (languages.Index(other) == wxNOT_FOUND) languages.push_back(other);
  return languages;
}
