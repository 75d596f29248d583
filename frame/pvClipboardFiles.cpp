/*
 * Translates between lists of local paths and the clipboard texts that name files by URI. The
 * encoders send each path through pvFileUriFromPath and leave out one that has no URI. The
 * decoders split the text with Lines, and AddFiles then trims each line and keeps those that
 * pvPathFromFileUri turns into a path. Both decoders collect into a local array first, so the
 * caller's struct changes only on success.
 */
#include "frame/pvClipboardFiles.h"

#include <glib.h>

#include <vector>

#include "engine/pvPathBytes.h"

namespace {

// The lines of `data` without their line ends (LF or CR LF).
std::vector<std::string> Lines(const std::string& data) {
  // The loop ends at data.size(), so a final line end adds no empty line: "a\r\nb\n" gives "a" and
  // "b". Trailing NULs go with the CRs, so a terminator counted in the data does not become part
  // of a file name.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Drops blanks at both ends and keeps those inside; a text of blanks alone gives an empty string.
std::string Strip(std::string text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Appends the local files among `uris` to `paths`; true when there was one.
bool AddFiles(const std::vector<std::string>& uris, wxArrayString* paths) {
  // Compared with the size at the end, so entries already in `paths` do not count as a find.
  const size_t before = paths->size();
  for (const std::string& line : uris) {
    const std::string uri = Strip(line);
    if (uri.empty() || uri[0] == '#') continue;
    const wxString path = pvPathFromFileUri(uri);
    if (!path.empty()) paths->push_back(path);
  }
  return paths->size() > before;
}

}  // namespace

wxString pvPathFromFileUri(const std::string& uri) {
  // GLib returns null for other schemes and for malformed escapes; its result is ours to free,
  // hence the copy before g_free.
  gchar* bytes = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  if (!bytes) return wxString();
  const wxString path = pvPathFromBytes(std::string(bytes));
  g_free(bytes);
  return path;
}

std::string pvFileUriFromPath(const wxString& path) {
  // Null for a relative path, which becomes the empty string the encoders test for.
  gchar* uri = g_filename_to_uri(pvPathBytes(path).c_str(), nullptr, nullptr);
  if (!uri) return std::string();
  const std::string text(uri);
  g_free(uri);
  return text;
}

std::string pvEncodeGnomeCopiedFiles(const pvClipboardFiles& files) {
  std::string text = files.cut ? "cut" : "copy";
  for (const wxString& path : files.paths) {
    const std::string uri = pvFileUriFromPath(path);
    // The line feed goes before each URI, so the text has no trailing one.
    if (!uri.empty()) text += "\n" + uri;
  }
  return text;
}

std::string pvEncodeUriList(const wxArrayString& paths) {
  std::string text;
  for (const wxString& path : paths) {
    const std::string uri = pvFileUriFromPath(path);
    if (!uri.empty()) text += uri + "\r\n";
  }
  return text;
}

std::string pvEncodePlainPaths(const wxArrayString& paths) {
  std::string text;
  for (const wxString& path : paths) {
    if (!text.empty()) text += "\n";
    text += pvPathBytes(path);
  }
  return text;
}

bool pvDecodeGnomeCopiedFiles(const std::string& data, pvClipboardFiles* files) {
  std::vector<std::string> lines = Lines(data);
  if (lines.empty()) return false;
  const std::string action = Strip(lines.front());
  if (action != "copy" && action != "cut") return false;
  // The action line must go before AddFiles sees the rest, which should hold URIs only.
  lines.erase(lines.begin());
  wxArrayString paths;
  if (!AddFiles(lines, &paths)) return false;
  files->paths = paths;
  files->cut = action == "cut";
  return true;
}

bool pvDecodeUriList(const std::string& data, pvClipboardFiles* files) {
  wxArrayString paths;
  if (!AddFiles(Lines(data), &paths)) return false;
  files->paths = paths;
  // Set explicitly, so a cut left in `files` from earlier use does not survive.
  files->cut = false;
  return true;
}
