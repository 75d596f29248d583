#include "engine/pvTranslation.h"

#include <wx/translation.h>

#include <mutex>
#include <shared_mutex>

namespace {

std::shared_mutex& CatalogueLock() {
  static std::shared_mutex lock;
  return lock;
}

}  // namespace

wxString pvTranslate(const char* text) {
  std::shared_lock<std::shared_mutex> reading(CatalogueLock());
  // Copied under the lock: the reference the toolkit returns points into
  // the catalogue, which a change of language frees.
  const wxString& translated = wxGetTranslation(text);
  return wxString(translated.wc_str(), translated.length());
}

void pvReplaceTranslations(const std::function<void()>& replace) {
  std::unique_lock<std::shared_mutex> writing(CatalogueLock());
  if (replace) replace();
}
