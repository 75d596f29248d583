#ifndef PV_APP_PVDESKTOPREGISTRY_H
#define PV_APP_PVDESKTOPREGISTRY_H

#include <string>

#include "app/pvRegistry.h"

/// The registry on a freedesktop system, in the user's own folders only:
/// - "HKCR\\.ext" is the user's default application for the extension's MIME
///   type in $XDG_CONFIG_HOME/mimeapps.list: "Pictova" while that is
///   pictova.desktop, otherwise the other application's desktop id(s);
///   writing a type that names no application (the old file types of the
///   default table) or deleting the key takes out our default line and
///   leaves whatever the system chooses;
/// - "HKCR\\<id>.desktop" exists while that application is installed;
/// - "HKCR\\Pictova" is also $XDG_DATA_HOME/applications/pictova.desktop,
///   listing the types it is the default for;
/// - the three "Browse with Pictova" keys are also file-manager entries (a
///   Nemo action, a Dolphin service menu, for folders a Nautilus script and
///   an added, never default, association with inode/directory);
/// - "HKCU\\...\\FileExts\\.ext" is pictova.desktop among the type's removed
///   associations;
/// - everything the desktop has no place for (the remembered types, the
///   values of our own keys) lives in $XDG_CONFIG_HOME/pictova/registry.ini.
/// One thread at a time.
class pvDesktopRegistry : public pvRegistry {
 public:
  pvDesktopRegistry(const wxString& configHome, const wxString& dataHome);
  /// The folders of $XDG_CONFIG_HOME and $XDG_DATA_HOME, or their defaults below $HOME.
  static pvDesktopRegistry FromEnvironment();

  /// The MIME type a file name with `extension` has; empty when unknown.
  static std::string MimeTypeOf(const wxString& extension);

  bool KeyExists(const wxString& key) const override;
  bool CreateKey(const wxString& key) override;
  bool DeleteKeyTree(const wxString& key) override;
  bool ReadValue(const wxString& key, const wxString& name, wxString* value) const override;
  bool WriteValue(const wxString& key, const wxString& name, const wxString& value) override;
  bool DeleteValue(const wxString& key, const wxString& name) override;

  std::string MimeAppsPath() const;
  std::string DesktopFilePath() const;
  std::string StorePath() const;

 private:
  void SyncDesktopFile() const;
  void SyncBrowseEntry(int index) const;

  std::string configHome;
  std::string dataHome;
};

#endif
