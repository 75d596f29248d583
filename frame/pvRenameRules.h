#ifndef PV_FRAME_PVRENAMERULES_H
#define PV_FRAME_PVRENAMERULES_H

#include <wx/string.h>

/// The checks and file-system steps behind "Rename File" and "New
/// Directory", kept apart from their dialogs so that they can be tested
/// without a display. Any thread; nothing here shows or logs a message.

/// Why a typed name cannot be used.
enum class pvNameProblem {
  none,       ///< usable
  blank,      ///< empty or only blanks
  separator,  ///< contains "/": it would name a path in another folder
  dots,       ///< "." or "..", or (for a new folder) contains ".."
};

/// A new name for an existing file or folder, used exactly as typed (names
/// may begin or end with blanks on this system, so nothing is trimmed).
pvNameProblem pvCheckNewName(const wxString& name);

/// A name for a new folder, checked after trimming blanks at both ends (the
/// trimmed name is what gets created). Any ".." inside it is refused.
pvNameProblem pvCheckNewDirectoryName(const wxString& name);

/// `path` with its last component (its full name) replaced by `name`: the
/// destination of a rename inside the same folder.
wxString pvSiblingPath(const wxString& path, const wxString& name);

/// Where "New Directory" creates folder `name`: inside `selected` when it is
/// a folder, next to it when `selectedIsFile`. Empty when `selected` is.
wxString pvNewDirectoryPath(const wxString& selected, bool selectedIsFile, const wxString& name);

/// True when anything at all has that name: a file, a folder, a dangling
/// symbolic link.
bool pvPathExists(const wxString& path);

/// Outcome of pvRenamePath.
enum class pvRenameResult {
  done,    ///< `from` now has the name `to`
  exists,  ///< refused: `to` exists and overwriting was not allowed
  failed,  ///< the system refused (permissions, a folder onto a file, ...)
};

/// Renames `from` to `to` on the same file system, never by copying. Without
/// `overwrite` an existing `to` is never replaced, even one that appears
/// while this runs. With it a file replaces `to` only where the system can
/// do so in one step (a file over a file, a folder over an empty folder);
/// on any failure both stay as they were.
pvRenameResult pvRenamePath(const wxString& from, const wxString& to, bool overwrite);

#endif
