#ifndef PV_WEBALBUM_PVCURLLIBRARY_H
#define PV_WEBALBUM_PVCURLLIBRARY_H

// libcurl brings some twenty libraries of its own (TLS, Kerberos, LDAP,
// SSH, ...). Linked to the program, loading and relocating them cost every
// start about 17 ms on the reference machine, though only the web album
// client ever transfers anything; so the library is loaded on its first
// use instead.

#include <curl/curl.h>

#include <string>

class pvCurlLibrary {
 public:
  /// The library, loaded and initialised for every protocol on the first
  /// call from any thread; null when it cannot be loaded (LoadError says
  /// why). Never unloaded.
  static const pvCurlLibrary* Get();
  /// Why Get() returned null; empty once the library is loaded.
  static std::string LoadError();

  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_cleanup) urlCleanup = nullptr;
  decltype(&curl_url_set) urlSet = nullptr;
  decltype(&curl_url_get) urlGet = nullptr;
  decltype(&curl_escape) escape = nullptr;
  decltype(&curl_free) freeText = nullptr;

 private:
  pvCurlLibrary() = default;
  bool Load(std::string* error);
};

#endif
