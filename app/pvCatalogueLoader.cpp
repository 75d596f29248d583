#include "app/pvCatalogueLoader.h"

#include <wx/filename.h>

pvCatalogueLoader::pvCatalogueLoader(const wxString& folder) : folder(folder) {}

wxString pvCatalogueLoader::CataloguePath(const wxString& domain) const {
  return wxFileName(folder, domain, "mo").GetFullPath();
}

wxMsgCatalog* pvCatalogueLoader::LoadCatalog(const wxString& domain, const wxString& lang) {
  if (domain.empty()) return nullptr;
  const wxString path = CataloguePath(domain);
  if (!folder.empty() && wxFileName::FileExists(path))
    if (wxMsgCatalog* catalogue = wxMsgCatalog::CreateFromFile(path, domain)) return catalogue;
  return installed.LoadCatalog(domain, lang);
}

wxArrayString pvCatalogueLoader::GetAvailableTranslations(const wxString& domain) const {
  wxArrayString languages;
  const wxString language = domain.AfterFirst('_');
  if (!folder.empty() && !language.empty() && wxFileName::FileExists(CataloguePath(domain)))
    languages.push_back(language);
  for (const wxString& other : installed.GetAvailableTranslations(domain))
    if (languages.Index(other) == wxNOT_FOUND) languages.push_back(other);
  return languages;
}
