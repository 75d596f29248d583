/*
 * Answers registry-style calls on keys and values with the files of a freedesktop system. Parse
 * sorts a key into a kind: the default value of an extension and the user-choice keys map onto the
 * associations in mimeapps.list, while other data is kept in a key file, registry.ini, with one
 * group per key. After a change, SyncDesktopFile and SyncBrowseEntry derive the desktop entry and
 * the file-manager entries from those files. They read from disk, so a change has to be saved
 * before they run. No parsed file is kept between calls.
 */
#include "app/pvDesktopRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gio/gio.h>

#include <cstdlib>
#include <vector>

#include "app/pvShellIntegration.h"
#include "engine/pvPathBytes.h"

namespace {

const char* const kOurId = "pictova.desktop";
const char* const kDefaults = "Default Applications";
const char* const kAdded = "Added Associations";
const char* const kRemoved = "Removed Associations";
const char* const kFolderType = "inode/directory";
// Group names are case-sensitive, so these are spelled in the lower-case form that Normal
// produces.
const char* const kTypeGroup = "hkcr\\pictova";
const char* const kCommandGroup = "hkcr\\pictova\\shell\\open\\command";
// Indexed by browse entry, like the two tables in SyncBrowseEntry; the orders have to agree.
const char* const kEntryNames[] = {"drive", "directory", "file"};

// The kind decides where a key's data lives and what has to be synchronised after a change. kOther
// keys are plain groups in the store with nothing derived from them.
enum class Kind { kExtension, kForeignType, kOurs, kBrowse, kUserChoice, kOther };

// `ext` keeps its leading dot and is filled for kExtension and kUserChoice; `index` is filled for
// kBrowse and is -1 otherwise.
struct Parsed {
  Kind kind = Kind::kOther;
  wxString ext;
  int index = -1;
};

// Gives each spelling of a key one group name: "HKCR\Pictova\" and "hkcr\pictova" end up the same.
wxString Normal(const wxString& key) {
  wxString lower = key.Lower();
  while (lower.EndsWith("\\")) lower.RemoveLast();
  return lower;
}

// Expects a key that went through Normal. "hkcr\.jpg" gives kExtension with ".jpg", and
// "hkcr\pictova\shell" gives kOurs; "hkcr\.jpg\shell" has a further level and stays kOther.
Parsed Parse(const wxString& normal) {
  Parsed parsed;
  wxString rest;
  if (normal.StartsWith("hkcr\\", &rest)) {
    if (!rest.Contains("\\")) {
      if (rest.StartsWith(".")) {
        parsed.kind = Kind::kExtension;
        parsed.ext = rest;
      } else if (rest == "pictova") {
        parsed.kind = Kind::kOurs;
      } else if (rest != "drive" && rest != "directory" && rest != "*" && rest != "applications") {
        parsed.kind = Kind::kForeignType;
      }
      return parsed;
    }
    if (rest.StartsWith("pictova\\")) parsed.kind = Kind::kOurs;
    // Runs after the kOurs test, so the browse kind wins should a key match both. The added
    // backslash limits the prefix test to real subkeys, not longer names that begin alike.
    for (int index = 0; index < pvShellIntegration::kEntryCount; ++index) {
      const wxString entry = Normal(pvShellIntegration::BrowseKey(index));
      if (normal == entry || normal.StartsWith(entry + "\\")) {
        parsed.kind = Kind::kBrowse;
        parsed.index = index;
      }
    }
    return parsed;
  }
  const wxString userChoices =
      "hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\fileexts\\";
  if (normal.StartsWith(userChoices, &rest) && !rest.Contains("\\") && rest.StartsWith(".")) {
    parsed.kind = Kind::kUserChoice;
    parsed.ext = rest;
  }
  return parsed;
}

// A key file cannot hold an empty key name, so the registry's unnamed value is stored as "@".
std::string ValueName(const wxString& name) {
  return name.empty() ? std::string("@") : std::string(name.utf8_str());
}

// Owns one GLib key file together with its path. A file that does not exist yet starts out empty;
// changes stay in memory until Save, and the destructor drops unsaved ones. Copying is disabled
// because two copies would free the same handle.
struct KeyFile {
  explicit KeyFile(const std::string& path) : path(path), file(g_key_file_new()) {
    // GLib drops comments and translated entries unless asked to keep them, and saving would then
    // remove them from the user's mimeapps.list.
    g_key_file_load_from_file(
        file, path.c_str(), GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
        nullptr);
  }
  ~KeyFile() { g_key_file_free(file); }
  KeyFile(const KeyFile&) = delete;
  KeyFile& operator=(const KeyFile&) = delete;

  // A missing key reads as an empty string; use Has where the difference matters.
  std::string Get(const char* group, const std::string& key) const {
    gchar* value = g_key_file_get_string(file, group, key.c_str(), nullptr);
    std::string text = value ? value : "";
    g_free(value);
    return text;
  }
  bool Has(const char* group, const std::string& key) const {
    return g_key_file_has_key(file, group, key.c_str(), nullptr);
  }
  void Set(const char* group, const std::string& key, const std::string& value) {
    g_key_file_set_string(file, group, key.c_str(), value.c_str());
  }
  // Takes the group along with its last key, so no empty section stays behind. For a missing group
  // the key list is null and the count 0, which both calls below tolerate.
  void Remove(const char* group, const std::string& key) {
    g_key_file_remove_key(file, group, key.c_str(), nullptr);
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file, group, &count, nullptr);
    g_strfreev(keys);
    if (count == 0) g_key_file_remove_group(file, group, nullptr);
  }
  // The parent folder may not exist on a fresh account, so it is created first. If that fails, the
  // write fails too and the result is false.
  bool Save() const {
    gchar* folder = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    return g_key_file_save_to_file(file, path.c_str(), nullptr);
  }

  std::string path;
  GKeyFile* file;
};

// Empty items are dropped, so "a;b;" and "a;;b" both give a and b.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  gchar** parts = g_strsplit(text.c_str(), ";", -1);
  for (gchar** part = parts; part && *part; ++part)
    if (**part) items.push_back(*part);
  g_strfreev(parts);
  return items;
}

// Each item ends in ";", the last one too, which is the usual form of a list in these files.
std::string JoinList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + ";";
  return text;
}

// Adds `id` to the end of a list value, or takes it out; the key goes with
// its last item.
void EditList(KeyFile& file, const char* group, const std::string& type, const char* id, bool add) {
  std::vector<std::string> items = SplitList(file.Get(group, type));
  // Taking the id out before appending it keeps it from appearing twice; an id that stood earlier
  // in the list moves to the end.
  std::vector<std::string> kept;
  for (const std::string& item : items)
    if (item != id) kept.push_back(item);
  if (add) kept.push_back(id);
  if (kept == items) return;
  if (kept.empty())
    file.Remove(group, type);
  else
    file.Set(group, type, JoinList(kept));
}

// The first id is the preferred application, so "pictova.desktop;b.desktop;" is ours and
// "b.desktop;pictova.desktop;" is not.
bool IsOurs(const std::string& defaults) {
  const std::vector<std::string> ids = SplitList(defaults);
  return !ids.empty() && ids.front() == kOurId;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The executable of an open command ("\"/usr/bin/pictova\" \"%1\"").
std::string ExeOf(const wxString& command) {
  // A quoted path may contain blanks and ends at the second quote; an unquoted one ends at the
  // first blank.
  wxString exe = command;
  if (exe.StartsWith("\""))
    exe = exe.Mid(1).BeforeFirst('"');
  else
    exe = exe.BeforeFirst(' ');
  return pvPathBytes(exe);
}

// One argument of a desktop entry's Exec line (before the key file's own escaping).
std::string ExecArgument(const std::string& text) {
  // Text without any character reserved in an Exec line can go in unquoted.
  if (text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // Within double quotes these four still have a meaning and need a backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Inside single quotes the shell treats everything literally except the quote itself, which is
// written by closing, adding an escaped quote and reopening: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// GLib writes a temporary file and renames it, so a file manager does not see half a file. The
// mode is set afterwards, on the file that is then in place.
bool WriteText(const std::string& path, const std::string& text, mode_t mode) {
  gchar* folder = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(folder, 0755);
  g_free(folder);
  if (!g_file_set_contents(path.c_str(), text.c_str(), gssize(text.size()), nullptr)) return false;
  return ::chmod(path.c_str(), mode) == 0;
}

// Only an absolute path is accepted from the variable, as the XDG rules demand. With
// XDG_CONFIG_HOME set to "conf" and HOME to /home/u, the result is /home/u/.config.
std::string FromEnvironment(const char* name, const char* below) {
  const char* value = std::getenv(name);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : g_get_home_dir()) + below;
}

}  // namespace

pvDesktopRegistry::pvDesktopRegistry(const wxString& configHome, const wxString& dataHome)
    : configHome(pvPathBytes(configHome)), dataHome(pvPathBytes(dataHome)) {}

pvDesktopRegistry pvDesktopRegistry::FromEnvironment() {
  // The leading "::" selects the helper above; the bare name would find this method itself.
  return pvDesktopRegistry(pvPathFromBytes(::FromEnvironment("XDG_CONFIG_HOME", "/.config")),
                           pvPathFromBytes(::FromEnvironment("XDG_DATA_HOME", "/.local/share")));
}

// Guesses from a name alone, with "x" as the part before the extension, and no file is opened. An
// empty result means the system has no definite type, and callers then treat the extension as
// unsupported.
std::string pvDesktopRegistry::MimeTypeOf(const wxString& extension) {
  const std::string name =
      "x" + std::string(pvShellIntegration::NormalExtension(extension).utf8_str());
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  std::string text = mime && !uncertain ? mime : "";
  g_free(mime);
  g_free(type);
  // This is the general type for unknown data, so an association with it would say nothing about
  // pictures.
  if (text == "application/octet-stream") text.clear();
  return text;
}

std::string pvDesktopRegistry::MimeAppsPath() const { return configHome + "/mimeapps.list"; }
std::string pvDesktopRegistry::DesktopFilePath() const {
  return dataHome + "/applications/" + kOurId;
}
std::string pvDesktopRegistry::StorePath() const { return configHome + "/pictova/registry.ini"; }

// Some keys exist without being stored: an extension when its MIME type is known, a ".desktop"
// type when that application is installed. Whatever is not settled in the switch needs a group in
// the store.
bool pvDesktopRegistry::KeyExists(const wxString& key) const {
  const wxString normal = Normal(key);
  const Parsed parsed = Parse(normal);
  const KeyFile store(StorePath());
  switch (parsed.kind) {
    case Kind::kExtension:
      return !MimeTypeOf(parsed.ext).empty();
    case Kind::kUserChoice: {
      const std::string type = MimeTypeOf(parsed.ext);
      if (type.empty()) return false;
      // A user choice that overrides us is represented by our id under the type's removed
      // associations.
      const KeyFile apps(MimeAppsPath());
      for (const std::string& id : SplitList(apps.Get(kRemoved, type)))
        if (id == kOurId) return true;
      return false;
    }
    case Kind::kForeignType: {
      // Taken from the key as passed, not the lower-case form, because desktop file names are
      // case-sensitive. Of a list, only the first id is checked.
      const std::vector<std::string> ids = SplitList(std::string(key.AfterFirst('\\').utf8_str()));
      if (!ids.empty() && g_str_has_suffix(ids.front().c_str(), ".desktop")) {
        // The user's data folder is searched first, then the system's, with the standard defaults
        // when XDG_DATA_DIRS is unset or empty.
        std::vector<std::string> folders = {dataHome};
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        for (const std::string& dir : [&] {
               std::vector<std::string> list;
               gchar** parts =
                   g_strsplit(dirs && *dirs ? dirs : "/usr/local/share:/usr/share", ":", -1);
               for (gchar** part = parts; part && *part; ++part)
                 if (**part) list.push_back(*part);
               g_strfreev(parts);
               return list;
             }())
          folders.push_back(dir);
        // A desktop id writes subfolders with dashes, so "a-b.desktop" may be the file a/b.desktop
        // below "applications".
        std::string nested = ids.front();
        for (char& c : nested)
          if (c == '-') c = '/';
        for (const std::string& folder : folders)
          if (FileExists(folder + "/applications/" + ids.front()) ||
              FileExists(folder + "/applications/" + nested))
            return true;
        return false;
      }
      break;
    }
    default:
      break;
  }
  return g_key_file_has_group(store.file, normal.utf8_str());
}

// Succeeds for a key that is already there. Extensions cannot be created, so true only says that
// the type is known; user choices and other programs' types are refused.
bool pvDesktopRegistry::CreateKey(const wxString& key) {
  const wxString normal = Normal(key);
  const Parsed parsed = Parse(normal);
  if (parsed.kind == Kind::kExtension) return !MimeTypeOf(parsed.ext).empty();
  if (parsed.kind == Kind::kUserChoice || parsed.kind == Kind::kForeignType) return false;
  KeyFile store(StorePath());
  if (!g_key_file_has_group(store.file, normal.utf8_str())) {
    // A group without keys is not written by GLib: a marker keeps it.
    store.Set(normal.utf8_str(), "#", "");
    if (!store.Save()) return false;
  }
  // Runs for an existing group too, so a repeated call brings the derived files back in line with
  // the store.
  if (parsed.kind == Kind::kOurs) SyncDesktopFile();
  if (parsed.kind == Kind::kBrowse) SyncBrowseEntry(parsed.index);
  return true;
}

// Removes a key with all its subkeys. For extensions and user choices the association in
// mimeapps.list goes first, then any groups the store holds for the key.
bool pvDesktopRegistry::DeleteKeyTree(const wxString& key) {
  const wxString normal = Normal(key);
  const Parsed parsed = Parse(normal);
  if (parsed.kind == Kind::kExtension || parsed.kind == Kind::kUserChoice) {
    const std::string type = MimeTypeOf(parsed.ext);
    if (type.empty()) return false;
    KeyFile apps(MimeAppsPath());
    // Deleting a user choice takes our id off the removed list. Deleting an extension clears the
    // default only when it is ours, so another application's default stays.
    if (parsed.kind == Kind::kUserChoice)
      EditList(apps, kRemoved, type, kOurId, false);
    else if (IsOurs(apps.Get(kDefaults, type)))
      apps.Remove(kDefaults, type);
    if (!apps.Save()) return false;
    // The desktop entry lists the types whose default we are, so it changes with the defaults.
    if (parsed.kind == Kind::kExtension) SyncDesktopFile();
  }
  if (parsed.kind == Kind::kForeignType) return false;
  // The file-manager entries go while their label is still known.
  std::vector<int> browse;
  // Collects the entries at or below the deleted key, since deleting a parent takes them along.
  for (int index = 0; index < pvShellIntegration::kEntryCount; ++index) {
    const wxString entry = Normal(pvShellIntegration::BrowseKey(index));
    if (entry == normal || entry.StartsWith(normal + "\\")) browse.push_back(index);
  }
  KeyFile store(StorePath());
  bool removed = false;
  gsize count = 0;
  gchar** groups = g_key_file_get_groups(store.file, &count);
  const std::string self(normal.utf8_str());
  for (gsize i = 0; i < count; ++i) {
    const std::string group = groups[i];
    // rfind at position 0 is a prefix test. With the backslash, deleting "hkcr\pictova" leaves
    // "hkcr\pictova2" alone.
    if (group == self || group.rfind(self + "\\", 0) == 0) {
      g_key_file_remove_group(store.file, group.c_str(), nullptr);
      removed = true;
    }
  }
  g_strfreev(groups);
  if (removed && !store.Save()) return false;
  if (parsed.kind == Kind::kOurs || normal == "hkcr") SyncDesktopFile();
  for (int index : browse) SyncBrowseEntry(index);
  // Covers a key below an entry, such as its "command" subkey, which the collected list does not
  // contain.
  if (parsed.kind == Kind::kBrowse) SyncBrowseEntry(parsed.index);
  // Association keys count as deleted even when the store held no group for them, because their
  // data is in mimeapps.list.
  return removed || parsed.kind == Kind::kExtension || parsed.kind == Kind::kUserChoice;
}

// `value` may be null when a caller only wants to know whether the value exists. It is left
// untouched when the result is false.
bool pvDesktopRegistry::ReadValue(const wxString& key, const wxString& name,
                                  wxString* value) const {
  const wxString normal = Normal(key);
  const Parsed parsed = Parse(normal);
  if (parsed.kind == Kind::kExtension && name.empty()) {
    const std::string type = MimeTypeOf(parsed.ext);
    if (type.empty()) return false;
    const KeyFile apps(MimeAppsPath());
    const std::string defaults = apps.Get(kDefaults, type);
    if (SplitList(defaults).empty()) return false;
    if (value) {
      // Our own id is reported as the registry's type name, the reverse of what WriteValue does.
      // Another application's default loses its closing ";": both "a.desktop;" and "a.desktop"
      // give "a.desktop".
      if (IsOurs(defaults))
        *value = pvShellIntegration::kFileType;
      else
        *value = wxString::FromUTF8(defaults.c_str()).BeforeLast(';').empty()
                     ? wxString::FromUTF8(defaults.c_str())
                     : wxString::FromUTF8(defaults.c_str()).BeforeLast(';');
    }
    return true;
  }
  const KeyFile store(StorePath());
  if (!store.Has(normal.utf8_str(), ValueName(name))) return false;
  if (value) *value = wxString::FromUTF8(store.Get(normal.utf8_str(), ValueName(name)).c_str());
  return true;
}

bool pvDesktopRegistry::WriteValue(const wxString& key, const wxString& name,
                                   const wxString& value) {
  const wxString normal = Normal(key);
  const Parsed parsed = Parse(normal);
  if (parsed.kind == Kind::kUserChoice || parsed.kind == Kind::kForeignType) return false;
  if (parsed.kind == Kind::kExtension && name.empty()) {
    const std::string type = MimeTypeOf(parsed.ext);
    if (type.empty()) return false;
    KeyFile apps(MimeAppsPath());
    const std::vector<std::string> ids = SplitList(std::string(value.utf8_str()));
    // Our type name becomes our desktop id as the sole default, replacing what was there.
    if (value == pvShellIntegration::kFileType) {
      apps.Set(kDefaults, type, std::string(kOurId) + ";");
    } else if (!ids.empty() && g_str_has_suffix(ids.front().c_str(), ".desktop")) {
      // This is the form in which ReadValue reports another application, so a default that a
      // caller saved earlier can be put back.
      apps.Set(kDefaults, type, JoinList(ids));
    } else if (IsOurs(apps.Get(kDefaults, type))) {
      // A type that names no application here: the system's choice returns.
      apps.Remove(kDefaults, type);
    }
    if (!apps.Save()) return false;
    SyncDesktopFile();
    return true;
  }
  KeyFile store(StorePath());
  // Setting a value creates its group if needed, so CreateKey does not have to come first.
  store.Set(normal.utf8_str(), ValueName(name), std::string(value.utf8_str()));
  if (!store.Save()) return false;
  if (parsed.kind == Kind::kOurs) SyncDesktopFile();
  if (parsed.kind == Kind::kBrowse) SyncBrowseEntry(parsed.index);
  return true;
}

bool pvDesktopRegistry::DeleteValue(const wxString& key, const wxString& name) {
  const wxString normal = Normal(key);
  const Parsed parsed = Parse(normal);
  // The unnamed value of an extension is the association itself, so deleting it means the same as
  // deleting the key.
  if (parsed.kind == Kind::kExtension && name.empty()) return DeleteKeyTree(key);
  KeyFile store(StorePath());
  if (!store.Has(normal.utf8_str(), ValueName(name))) return false;
  g_key_file_remove_key(store.file, normal.utf8_str(), ValueName(name).c_str(), nullptr);
  if (!store.Save()) return false;
  if (parsed.kind == Kind::kOurs) SyncDesktopFile();
  if (parsed.kind == Kind::kBrowse) SyncBrowseEntry(parsed.index);
  return true;
}

void pvDesktopRegistry::SyncDesktopFile() const {
  const KeyFile store(StorePath());
  const std::string command = store.Get(kCommandGroup, "@");
  // Without the type's group and an open command the program is not registered, and the desktop
  // entry is removed.
  if (!g_key_file_has_group(store.file, kTypeGroup) || command.empty()) {
    ::unlink(DesktopFilePath().c_str());
    return;
  }
  const KeyFile apps(MimeAppsPath());
  // Gathers the types for which we are the default. If only image/png is ours, the entry gets
  // "image/png;".
  std::string types;
  gsize count = 0;
  gchar** keys = g_key_file_get_keys(apps.file, kDefaults, &count, nullptr);
  for (gsize i = 0; i < count; ++i)
    if (IsOurs(apps.Get(kDefaults, keys[i]))) types += std::string(keys[i]) + ";";
  g_strfreev(keys);

  KeyFile entry(DesktopFilePath());
  const char* group = "Desktop Entry";
  // The group is rebuilt from nothing, so an old MimeType line does not survive when no type is
  // ours any more. Other groups of the file are kept.
  g_key_file_remove_group(entry.file, group, nullptr);
  entry.Set(group, "Type", "Application");
  entry.Set(group, "Name", "Pictova");
  entry.Set(group, "GenericName", "Picture Viewer");
  entry.Set(group, "Comment", "Browse folders and archives of pictures and view them");
  // Only the executable is taken from the stored command: "/usr/bin/pictova" "%1" becomes
  // /usr/bin/pictova %f, because the desktop entry has its own placeholder for the file.
  entry.Set(group, "Exec", ExecArgument(ExeOf(wxString::FromUTF8(command.c_str()))) + " %f");
  entry.Set(group, "Icon", "pictova");
  entry.Set(group, "Terminal", "false");
  entry.Set(group, "Categories", "Graphics;Viewer;");
  if (!types.empty()) entry.Set(group, "MimeType", types);
  entry.Save();
}

// Writes or removes the file-manager entries for one browse key. The key's unnamed value is the
// label and that of its "command" subkey the command line; the entry is on only when both are
// non-empty, so a half-written key shows nothing.
void pvDesktopRegistry::SyncBrowseEntry(int index) const {
  if (index < 0 || index >= pvShellIntegration::kEntryCount) return;
  const std::string name = kEntryNames[index];
  const std::string key(Normal(pvShellIntegration::BrowseKey(index)).utf8_str());
  const KeyFile store(StorePath());
  const std::string label = store.Get(key.c_str(), "@");
  const std::string command = store.Get((key + "\\command").c_str(), "@");
  const bool on = !label.empty() && !command.empty();
  const std::string nemo = dataHome + "/nemo/actions/pictova-browse-" + name + ".nemo_action";
  const std::string dolphin = dataHome + "/kio/servicemenus/pictova-browse-" + name + ".desktop";
  const std::string scripts = dataHome + "/nautilus/scripts/";
  // Written into our script as a comment, so that it can be recognised by content whatever its
  // file name is.
  const std::string marker = "pictova.browse.";

  // The script is named by its label, which changes with the language: every
  // script of ours goes before the current one is written.
  if (index == pvShellIntegration::kFolderEntry) {
    if (GDir* dir = g_dir_open(scripts.c_str(), 0, nullptr)) {
      while (const gchar* entry = g_dir_read_name(dir)) {
        gchar* text = nullptr;
        // The read has to succeed before `text` is used: it stays null for what cannot be read,
        // such as a subfolder.
        if (g_file_get_contents((scripts + entry).c_str(), &text, nullptr, nullptr) &&
            std::string(text).find("# " + marker) != std::string::npos)
          ::unlink((scripts + entry).c_str());
        g_free(text);
      }
      g_dir_close(dir);
    }
    // An added association offers the program for folders without making it their default.
    KeyFile apps(MimeAppsPath());
    const bool listed = [&] {
      for (const std::string& id : SplitList(apps.Get(kAdded, kFolderType)))
        if (id == kOurId) return true;
      return false;
    }();
    // The user's file is rewritten only when the listing has to change.
    if (listed != on) {
      EditList(apps, kAdded, kFolderType, kOurId, on);
      apps.Save();
    }
  }
  if (!on) {
    ::unlink(nemo.c_str());
    ::unlink(dolphin.c_str());
    return;
  }
  const std::string exe = ExeOf(wxString::FromUTF8(command.c_str()));
  // Both tables follow the order drive, directory, file of kEntryNames.
  static const char* const kNemoKinds[] = {"Mimetypes=inode/mount-point;", "Extensions=dir;",
                                           "Extensions=nodirs;"};
  static const char* const kDolphinTypes[] = {"inode/mount-point;", "inode/directory;",
                                              "all/allfiles;"};
  WriteText(nemo,
            "[Nemo Action]\nName=" + label + "\nComment=" + label + "\nExec=" + ExecArgument(exe) +
                " %F\nIcon-Name=pictova\nSelection=s\n" + kNemoKinds[index] + "\n",
            0644);
  // The executable bit is set because KDE expects it on service menus in the user's own folder.
  WriteText(dolphin,
            "[Desktop Entry]\nType=Service\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=" +
                std::string(kDolphinTypes[index]) +
                "\nActions=browse;\n\n[Desktop Action browse]\nName=" + label +
                "\nIcon=pictova\nExec=" + ExecArgument(exe) + " %f\n",
            0755);
  if (index == pvShellIntegration::kFolderEntry) {
    // A "/" in the label would be taken for a subfolder, so the file name gets "-" instead.
    std::string file = label;
    for (char& c : file)
      if (c == '/') c = '-';
    // Without a selection the script uses the folder it is started in. realpath makes a relative
    // name absolute, and "--" keeps a name that begins with a dash from being read as an option.
    // The file has to be executable for Nautilus to offer it.
    WriteText(scripts + file,
              "#!/bin/sh\n# " + marker + "\n[ $# -gt 0 ] || set -- \"$PWD\"\nexec " +
                  ShellQuote(exe) + " \"$(realpath -- \"$1\")\"\n",
              0755);
  }
}
