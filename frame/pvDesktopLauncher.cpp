/*
 * Starts other programs through GLib and the session bus, turning each failure into a translated
 * message. Edit asks for the applications recommended for the file's content type, describes each
 * as a pvEditorCandidate and lets pvChooseEditor pick one by index. The two file manager methods
 * make a file URI of the path and share CallFileManager; when that gets no answer,
 * ShowInFileManager falls back on Open with the containing folder. No state is kept between calls.
 */
#include "frame/pvDesktopLauncher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <wx/intl.h>

#include <memory>
#include <vector>

#include "engine/pvPathBytes.h"
#include "frame/pvEditorChoice.h"

namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so an ErrorPtr may be built from the
// null that a successful call leaves.
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

wxString Text(const GError* error) {
  return error ? wxString::FromUTF8(error->message) : wxString(_("unknown error"));
}

// An address has a scheme: letters, digits, "+", "-" or "." before a colon,
// the first a letter; a path never starts so (it is absolute).
bool HasScheme(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || !g_ascii_isalpha(text[0])) return false;
  for (size_t i = 1; i < colon; ++i)
    if (!g_ascii_isalnum(text[i]) && text[i] != '+' && text[i] != '-' && text[i] != '.')
      return false;
  return true;
}

std::string FileUri(const std::string& path) {
  // GLib returns null for a path that is not absolute, which becomes the empty string that callers
  // test for. The path goes in as bytes, so a name need not be valid UTF-8.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string result = uri ? uri : "";
  g_free(uri);
  return result;
}

std::string Utf8(const char* text) { return text ? text : ""; }

// What the desktop entry behind `app` says of itself.
pvEditorCandidate Candidate(GAppInfo* app) {
  pvEditorCandidate candidate;
  candidate.id = Utf8(g_app_info_get_id(app));
  candidate.name = Utf8(g_app_info_get_name(app));
  candidate.comment = Utf8(g_app_info_get_description(app));
  // Only desktop entries carry these three fields; for another kind of GAppInfo they stay empty
  // and the name and comment alone speak for it.
  if (G_IS_DESKTOP_APP_INFO(app)) {
    GDesktopAppInfo* entry = G_DESKTOP_APP_INFO(app);
    candidate.genericName = Utf8(g_desktop_app_info_get_generic_name(entry));
    candidate.categories = Utf8(g_desktop_app_info_get_categories(entry));
    // The ";" after each word keeps neighbours apart, so that the search for "edit" cannot match
    // across the end of one keyword and the start of the next.
    if (const char* const* words = g_desktop_app_info_get_keywords(entry))
      for (; *words; ++words) candidate.keywords += std::string(*words) + ";";
  }
  return candidate;
}

}  // namespace

bool pvDesktopLauncher::Spawn(const std::vector<std::string>& argv, wxString& error) {
  if (argv.empty() || argv[0].empty()) {
    error = _("No program is given.");
    return false;
  }
  // The pointers borrow the strings of `argv`, which outlives the call; g_spawn_async finds the
  // end of the vector by the closing null.
  std::vector<gchar*> words;
  for (const std::string& word : argv) words.push_back(const_cast<gchar*>(word.c_str()));
  words.push_back(nullptr);
  GError* raw = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the library reaps the program itself.
  const gboolean started = g_spawn_async(nullptr, words.data(), nullptr, G_SPAWN_SEARCH_PATH,
                                         nullptr, nullptr, nullptr, &raw);
  // Takes over the error before any return; `raw` stays readable for the message below as long as
  // `failure` lives.
  ErrorPtr failure(raw);
  if (started) return true;
  error = wxString::Format(_("Cannot start %s: %s"), pvPathFromBytes(argv[0]), Text(raw));
  return false;
}

bool pvDesktopLauncher::Open(const std::string& document, wxString& error) {
  // "pic.jpg" has no scheme and is not absolute, so FileUri gives an empty string and the message
  // below is shown.
  const std::string uri = HasScheme(document) ? document : FileUri(document);
  if (uri.empty()) {
    error = wxString::Format(_("Cannot open %s: it is neither an address nor a full path."),
                             pvPathFromBytes(document));
    return false;
  }
  GError* raw = nullptr;
  const gboolean started = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
  ErrorPtr failure(raw);
  if (started) return true;
  error = wxString::Format(_("Cannot open %s: %s"), pvPathFromBytes(document), Text(raw));
  return false;
}

bool pvDesktopLauncher::Edit(const wxString& path, const std::string& ownDesktopId,
                             wxString& error) {
  const std::string bytes = pvPathBytes(path);
  std::unique_ptr<GFile, ObjectUnref> file(g_file_new_for_path(bytes.c_str()));
  GError* raw = nullptr;
  std::unique_ptr<GFileInfo, ObjectUnref> info(g_file_query_info(
      file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &raw));
  ErrorPtr failure(raw);
  if (!info) {
    error = wxString::Format(_("Cannot edit %s: %s"), path, Text(raw));
    return false;
  }
  // Points into `info`, which must therefore outlive the lookups by type; it may be null, and then
  // no application is looked up.
  const char* type = g_file_info_get_content_type(info.get());
  // The default application is what a double click opens, the viewer as a
  // rule: the editor is another one, which says that it edits.
  GList* apps = type ? g_app_info_get_recommended_for_type(type) : nullptr;
  std::unique_ptr<GAppInfo, ObjectUnref> fallback(
      type ? g_app_info_get_default_for_type(type, FALSE) : nullptr);
  std::vector<pvEditorCandidate> candidates;
  // Runs parallel to `candidates`, so the index pvChooseEditor returns serves both. The pointers
  // are borrowed from `apps`, which holds the references.
  std::vector<GAppInfo*> infos;
  for (GList* item = apps; item; item = item->next) {
    infos.push_back(G_APP_INFO(item->data));
    candidates.push_back(Candidate(infos.back()));
  }
  const int index = pvChooseEditor(candidates, ownDesktopId,
                                   fallback ? Utf8(g_app_info_get_id(fallback.get())) : "");
  GAppInfo* chosen = index >= 0 ? infos[size_t(index)] : nullptr;
  bool started = false;
  if (!chosen) {
    error = wxString::Format(_("No application to edit %s is known."), path);
  } else {
    // A list of one node on the stack, as the launch call wants a GList; `file` keeps its
    // ownership, so the node must not be freed.
    GList files{file.get(), nullptr, nullptr};
    GError* launchError = nullptr;
    started = g_app_info_launch(chosen, &files, nullptr, &launchError);
    ErrorPtr launchFailure(launchError);
    if (!started)
      error = wxString::Format(_("Cannot start %s: %s"),
                               wxString::FromUTF8(g_app_info_get_name(chosen)), Text(launchError));
  }
  // Has to come after the launch and its message, since `chosen` is one of the objects released
  // here.
  g_list_free_full(apps, g_object_unref);
  return started;
}

namespace {

// Asks the desktop's file manager to run `method` on the one item `uri`;
// false, with the bus's words in `reason`, when none answers.
bool CallFileManager(const char* method, const std::string& uri, wxString* reason) {
  GError* raw = nullptr;
  std::unique_ptr<GDBusConnection, ObjectUnref> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  ErrorPtr busFailure(raw);
  if (!bus) {
    *reason = Text(raw);
    return false;
  }
  const char* uris[] = {uri.c_str(), nullptr};
  GError* callError = nullptr;
  // Blocks the calling thread for up to 3000 ms. The call takes over the floating parameter tuple,
  // so only the reply is left to release.
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", method, g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &callError);
  ErrorPtr callFailure(callError);
  if (!reply) {
    *reason = Text(callError);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

bool pvDesktopLauncher::ShowInFileManager(const wxString& path, wxString& error) {
  const std::string uri = FileUri(pvPathBytes(path));
  if (uri.empty()) {
    error = wxString::Format(_("Cannot show %s: it is not a full path."), path);
    return false;
  }
  wxString reason;
  if (CallFileManager("ShowItems", uri, &reason)) return true;
  // No file manager answers: its folder, opened as any folder is.
  const wxString folder = path.BeforeLast('/');
  // For "/a/b.jpg" the folder is "/a"; for "/b.jpg" nothing stands before the last slash, so the
  // root is opened.
  return Open(pvPathBytes(folder.empty() ? wxString("/") : folder), error);
}

bool pvDesktopLauncher::ShowProperties(const wxString& path, wxString& error) {
  const std::string uri = FileUri(pvPathBytes(path));
  if (uri.empty()) {
    error = wxString::Format(_("Cannot show %s: it is not a full path."), path);
    return false;
  }
  wxString reason;
  if (CallFileManager("ShowItemProperties", uri, &reason)) return true;
  error = wxString::Format(_("No file manager of this desktop shows the properties of %s."), path);
  return false;
}
