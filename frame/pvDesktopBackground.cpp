/*
 * Writes the wallpaper and the background colour into each usable background schema found at
 * construction. The constructor opens one GSettings object for each schema that has the required
 * keys, and the destructor releases them. The public setters prepare their values and pass a small
 * callback to Write, which runs it on every entry, flushes the settings and reports failure. The
 * static file helpers name a fresh wallpaper file and delete the earlier ones, and they share the
 * name's prefix and suffix.
 */
#include "frame/pvDesktopBackground.h"

#include <dirent.h>
#include <unistd.h>
#include <wx/intl.h>

#include <chrono>
#include <cstdio>

#include "engine/pvPathBytes.h"

namespace {

// The schemas, and how each names the picture: GNOME and Cinnamon by
// address, MATE by file name.
struct Known {
  const char* id;
  bool pictureByUri;
};
// The order matters to GetColour, which reads from the first schema that was opened.
const Known kKnown[] = {
    {"org.gnome.desktop.background", true},
    {"org.cinnamon.desktop.background", true},
    {"org.mate.background", false},
};

const char kFilePrefix[] = "wallpaper-";
const char kFileSuffix[] = ".bmp";

}  // namespace

// One opened schema. `settings` holds a reference that the destructor of pvDesktopBackground
// drops, and `hasDarkPicture` tells the writers that a second picture key must be kept in step.
struct pvDesktopBackground::Schema {
  std::string id;
  bool pictureByUri = true;
  bool hasDarkPicture = false;
  GSettings* settings = nullptr;
};

pvDesktopBackground::pvDesktopBackground(GSettingsSchemaSource* source, bool useSystem) {
  // The default source is borrowed, so it is not released here; it is null when the system has no
  // compiled schemas.
  if (!source && useSystem) source = g_settings_schema_source_get_default();
  if (!source) return;
  for (const Known& known : kKnown) {
    // The lookup returns null for a schema that is not installed, whereas g_settings_new would
    // abort the program. TRUE also searches the parent sources.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, known.id, TRUE);
    if (!schema) continue;
    const char* needed = known.pictureByUri ? "picture-uri" : "picture-filename";
    // GSettings treats access to a missing key as a fatal programming error, so the keys written
    // without a further test are checked before the schema is accepted.
    if (g_settings_schema_has_key(schema, needed) &&
        g_settings_schema_has_key(schema, "picture-options") &&
        g_settings_schema_has_key(schema, "primary-color")) {
      auto* entry = new Schema;
      entry->id = known.id;
      entry->pictureByUri = known.pictureByUri;
      entry->hasDarkPicture = g_settings_schema_has_key(schema, "picture-uri-dark");
      entry->settings = g_settings_new_full(schema, nullptr, nullptr);
      schemas.push_back(entry);
    }
    // The GSettings object keeps its own reference to the schema, so the one from the lookup is
    // dropped whether or not an entry was made.
    g_settings_schema_unref(schema);
  }
}

pvDesktopBackground::~pvDesktopBackground() {
  for (Schema* schema : schemas) {
    g_object_unref(schema->settings);
    delete schema;
  }
}

std::vector<std::string> pvDesktopBackground::GetSchemaIds() const {
  std::vector<std::string> ids;
  for (const Schema* schema : schemas) ids.push_back(schema->id);
  return ids;
}

// The default covers Center, both scaled layouts and any number outside the enum.
const char* pvDesktopBackground::LayoutOption(int layout) {
  switch (layout) {
    case Tile:
      return "wallpaper";
    case Stretch:
      return "stretched";
    default:
      return "centered";
  }
}

// Runs `write` on each entry, passing `value` through untyped. The call is synchronous, so `value`
// may point to the caller's local variables. `what` is an untranslated noun marked with
// wxTRANSLATE and is translated only for the message; `error` is left alone on success.
bool pvDesktopBackground::Write(const char* what, wxString& error,
                                bool (*write)(Schema&, const void*), const void* value) {
  if (schemas.empty()) {
    error = wxString::Format(
        _("The %s cannot be changed: this desktop keeps no background settings that Pictova "
          "knows."),
        wxGetTranslation(what));
    return false;
  }
  bool all = true;
  // The write stands before "&& all" so that a refusal by one schema does not keep the later ones
  // from being written.
  for (Schema* schema : schemas) all = write(*schema, value) && all;
  // The settings reach the desktop (and any other process) only once the
  // backend has them.
  g_settings_sync();
  if (!all)
    error = wxString::Format(_("The %s could not be changed: the desktop settings refused it."),
                             wxGetTranslation(what));
  return all;
}

bool pvDesktopBackground::SetWallpaper(const wxString& path, int layout, wxString& error) {
  const std::string file = pvPathBytes(path);
  // Doubles as the test for an absolute path, since GLib gives no URI for a relative one. It runs
  // even when only a file name will be written.
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (!uri) {
    error = wxString::Format(_("%s cannot be used as wallpaper: it is not a full path."), path);
    return false;
  }
  // Carries both spellings of the picture, because each schema chooses its own by pictureByUri
  // inside the callback.
  struct Value {
    std::string file, uri;
    const char* option;
  } value{file, uri, LayoutOption(layout)};
  g_free(uri);
  return Write(
      wxTRANSLATE("wallpaper"), error,
      [](Schema& schema, const void* raw) {
        const auto& v = *static_cast<const Value*>(raw);
        bool ok = schema.pictureByUri
                      ? g_settings_set_string(schema.settings, "picture-uri", v.uri.c_str())
                      : g_settings_set_string(schema.settings, "picture-filename", v.file.c_str());
        // Without this the desktop would keep its old picture in the dark style.
        if (schema.hasDarkPicture)
          ok = g_settings_set_string(schema.settings, "picture-uri-dark", v.uri.c_str()) && ok;
        // The call comes before "&& ok", so the layout is written even if a picture key was
        // refused.
        return g_settings_set_string(schema.settings, "picture-options", v.option) && ok;
      },
      &value);
}

bool pvDesktopBackground::RemoveWallpaper(wxString& error) {
  return Write(
      wxTRANSLATE("wallpaper"), error,
      [](Schema& schema, const void*) {
        bool ok = g_settings_set_string(
            schema.settings, schema.pictureByUri ? "picture-uri" : "picture-filename", "");
        if (schema.hasDarkPicture)
          ok = g_settings_set_string(schema.settings, "picture-uri-dark", "") && ok;
        // The option "none" is what turns the picture off and leaves the colour visible.
        return g_settings_set_string(schema.settings, "picture-options", "none") && ok;
      },
      nullptr);
}

bool pvDesktopBackground::SetColour(unsigned char red, unsigned char green, unsigned char blue,
                                    wxString& error) {
  // Room for "#", six hex digits and the terminating NUL: 255, 128, 0 gives "#ff8000".
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", red, green, blue);
  return Write(
      wxTRANSLATE("background colour"), error,
      [](Schema& schema, const void* raw) {
        bool ok =
            g_settings_set_string(schema.settings, "primary-color", static_cast<const char*>(raw));
        GSettingsSchema* about = nullptr;
        // g_object_get hands out a new reference to the schema, which is released below. The key
        // is looked up here because the constructor does not require it.
        g_object_get(schema.settings, "settings-schema", &about, nullptr);
        if (about && g_settings_schema_has_key(about, "color-shading-type"))
          ok = g_settings_set_string(schema.settings, "color-shading-type", "solid") && ok;
        if (about) g_settings_schema_unref(about);
        return ok;
      },
      colour);
}

// Reads the first schema only. The outputs are assigned after all three components have been read,
// so a failure leaves the caller's values untouched.
bool pvDesktopBackground::GetColour(unsigned char& red, unsigned char& green,
                                    unsigned char& blue) const {
  if (schemas.empty()) return false;
  gchar* text = g_settings_get_string(schemas.front()->settings, "primary-color");
  unsigned r = 0, g = 0, b = 0;
  const bool read = text && std::sscanf(text, "#%2x%2x%2x", &r, &g, &b) == 3;
  g_free(text);
  if (!read) return false;
  red = static_cast<unsigned char>(r);
  green = static_cast<unsigned char>(g);
  blue = static_cast<unsigned char>(b);
  return true;
}

// Only builds the name and creates nothing. The milliseconds since the epoch make it differ from
// the previous one: a stamp of 1234 gives "wallpaper-1234.bmp".
wxString pvDesktopBackground::NextWallpaperFile(const wxString& folder) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return folder + "/" + kFilePrefix + wxString::Format("%lld", stamp) + kFileSuffix;
}

// Deletes the files in `folder` that fit the naming pattern, except `kept`. The comparison is on
// the path's bytes, so `kept` must be spelled as NextWallpaperFile builds it from the same
// `folder`. A folder that cannot be opened is passed over silently.
void pvDesktopBackground::RemoveOtherWallpaperFiles(const wxString& folder, const wxString& kept) {
  const std::string base = pvPathBytes(folder);
  const std::string keep = pvPathBytes(kept);
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const size_t prefix = sizeof kFilePrefix - 1, suffix = sizeof kFileSuffix - 1;
    // The prefix has 10 characters and the suffix 4, so a name needs at least 15 to match. Testing
    // the length first also keeps the subtraction for the suffix from wrapping below zero.
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kFilePrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kFileSuffix) != 0)
      continue;
    const std::string path = base + "/" + name;
    if (path != keep) unlink(path.c_str());
  }
  closedir(dir);
}
