#ifndef PV_VIEW_PVSAVEBITMAP_H
#define PV_VIEW_PVSAVEBITMAP_H

// Writing a picture to a file so that the file is never left damaged: the
// picture goes to a temporary file in the destination's folder (see
// engine/pvTempFile.h), is flushed to disk and only then renamed over the
// destination, which keeps its permission bits (and owner and group where
// the system allows). Whatever fails, the file that was there stays as it
// was. No display needed; any thread.

#include <wx/string.h>

#include "engine/pvFreeImage.h"

/// How a save went.
enum class pvSaveResult {
  done,              ///< the file holds the picture
  noWriter,          ///< the image library cannot write this format
  unsupportedDepth,  ///< the format cannot hold the picture's pixel type or colour depth
  isFolder,          ///< the destination is a folder
  readOnly,          ///< the folder (or its disk) cannot be written
  diskFull,          ///< no room on the disk
  failed,            ///< the library refused the picture, or another system error
};

/// Writes `bitmap` (rows in the library's bottom-up order) as format `fif`
/// with the format's default settings to `path`, replacing the file there;
/// a symbolic link stays a link and the file it names is replaced. When
/// `timesFrom` names a file, the new file gets its modification time. A
/// format that holds only palette pictures (GIF) gets a truecolour picture
/// reduced to 256 colours (pvSaveReducesColours). The errno of a system
/// failure goes to `error`.
pvSaveResult pvSaveBitmapFile(FIBITMAP* bitmap, int fif, const wxString& path,
                              const wxString& timesFrom, int* error);

/// Writes `bitmap` as format `fif` with `flags` to the open descriptor `fd`
/// through the image library, seeing every failed write (a full disk shows
/// only there, not in a stdio buffer). False when the write failed, with
/// its errno in `*writeError`, or when the library refused the picture,
/// with `*writeError` 0.
bool pvSaveBitmapToDescriptor(FIBITMAP* bitmap, int fif, int fd, int flags, int* writeError);

/// Whether saving `bitmap` as format `fif` reduces it to a palette of 256
/// colours (a truecolour picture as GIF), which the user is told first.
bool pvSaveReducesColours(FIBITMAP* bitmap, int fif);

/// A status-bar text saying why saving `path` failed; empty for done.
/// Translated.
wxString pvSaveResultText(pvSaveResult result, const wxString& path, int error);

/// Gives `destination` the modification time of `source` (this system
/// keeps no creation time that could be set; the access time stays). True
/// when the source's times were read and set on the destination.
bool CopyFileTimes(const wxString& source, const wxString& destination);

#endif
