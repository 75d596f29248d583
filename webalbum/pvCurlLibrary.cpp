/*
 * Opens libcurl with dlopen on first use and hands out its functions as typed pointers in one
 * shared object. Get() runs Load() once, inside the initialiser of a function static, and keeps
 * the outcome for the life of the process, so a failed load is not retried. The reason for a
 * failure goes to LoadErrorText(), which LoadError() reads after calling Get().
 */
#include "webalbum/pvCurlLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// The name the library's packages install it under (its SONAME), so the
// version the headers describe is the one loaded.
const char kLibraryName[] = "libcurl.so.4";

// Written once, before Get() first returns.
std::string& LoadErrorText() {
  static std::string text;
  return text;
}

}  // namespace

bool pvCurlLibrary::Load(std::string* error) {
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    *error = why ? why : kLibraryName;
    return false;
  }
  bool complete = true;
  // Only the first missing name is reported; later lookups still run but leave the text alone.
  auto bind = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    if (!function && complete) {
      complete = false;
      *error = std::string(kLibraryName) + " has no " + name;
    }
  };
  bind(globalInit, "curl_global_init");
  bind(easyInit, "curl_easy_init");
  bind(easyCleanup, "curl_easy_cleanup");
  bind(easySetopt, "curl_easy_setopt");
  bind(easyPerform, "curl_easy_perform");
  bind(easyGetinfo, "curl_easy_getinfo");
  bind(easyStrerror, "curl_easy_strerror");
  bind(slistAppend, "curl_slist_append");
  bind(slistFreeAll, "curl_slist_free_all");
  bind(url, "curl_url");
  bind(urlCleanup, "curl_url_cleanup");
  bind(urlSet, "curl_url_set");
  bind(urlGet, "curl_url_get");
  bind(escape, "curl_escape");
  bind(freeText, "curl_free");
  // Must come before globalInit, which may be null here; past this point easyStrerror is bound
  // too.
  if (!complete) return false;
  // Not thread-safe in the library; done once, under the static's guard.
  const CURLcode code = globalInit(CURL_GLOBAL_ALL);
  if (code != CURLE_OK) {
    *error = std::string(kLibraryName) + ": " + easyStrerror(code);
    return false;
  }
  return true;
}

const pvCurlLibrary* pvCurlLibrary::Get() {
  static const pvCurlLibrary* const library = [] {
    // Static, because the returned pointer outlives this lambda.
    static pvCurlLibrary loaded;
    std::string error;
    if (loaded.Load(&error)) return static_cast<const pvCurlLibrary*>(&loaded);
    LoadErrorText() = error;
    return static_cast<const pvCurlLibrary*>(nullptr);
  }();
  return library;
}

std::string pvCurlLibrary::LoadError() {
  Get();
  return LoadErrorText();
}
