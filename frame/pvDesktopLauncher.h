#ifndef PV_FRAME_PVDESKTOPLAUNCHER_H
#define PV_FRAME_PVDESKTOPLAUNCHER_H

// Starting other programs the way the desktop does, never through a shell:
// a program with an argument vector, a file or address opened by its default
// application, a file handed to an editor, a file shown in the file manager.
// Needs no display of its own (the applications started find theirs in the
// environment). Every function returns false with a message for the status
// bar when nothing could be started.

#include <wx/string.h>

#include <string>
#include <vector>

class pvDesktopLauncher {
 public:
  /// Starts `argv` (bytes; argv[0] the program, looked up in PATH when it
  /// has no slash) without waiting for it.
  static bool Spawn(const std::vector<std::string>& argv, wxString& error);

  /// Opens an address ("scheme:…") or a file's absolute path with the
  /// desktop's default application for it.
  static bool Open(const std::string& document, wxString& error);

  /// Hands the file at `path` to its editor: the first application the
  /// desktop recommends for its type that declares it edits pictures and is
  /// neither `ownDesktopId` (this program) nor the type's default
  /// application, the viewer a double click opens (pvChooseEditor).
  static bool Edit(const wxString& path, const std::string& ownDesktopId, wxString& error);

  /// Shows `path` selected in the file manager (org.freedesktop.FileManager1
  /// on the session bus); without one, opens the folder that holds it.
  static bool ShowInFileManager(const wxString& path, wxString& error);

  /// Opens the file manager's properties of `path`
  /// (org.freedesktop.FileManager1.ShowItemProperties on the session bus);
  /// false with a message when no file manager offers them.
  static bool ShowProperties(const wxString& path, wxString& error);
};

#endif  // PV_FRAME_PVDESKTOPLAUNCHER_H
