#ifndef PV_TASKS_PVRESCALEOUTPUT_H
#define PV_TASKS_PVRESCALEOUTPUT_H

// Writing one rescaled copy. The picture goes to a temporary file in the
// copy's folder (engine/pvTempFile.h), is flushed, and only then gets its
// name: renamed over an existing file when overwriting, or linked under a
// name that must still be free otherwise, so that a file that appeared
// meanwhile is never replaced. Whatever fails, no partial copy and no
// temporary file is left. No display needed; any thread.

#include <wx/string.h>

#include "engine/pvFreeImage.h"

enum class pvRescaleWrite {
  written,
  skipped,      ///< a file of that name exists and the task skips such
  noWriter,     ///< the library cannot write the format, or not this picture
  notWritable,  ///< the folder cannot be made or written
  noSpace,      ///< the disk is full
  failed,       ///< any other failure of the library or the system
};

/// Writes `bitmap` (top row first, as the engine delivers pictures; it may
/// be flipped and converted in place of the caller's, which keeps
/// ownership of whatever `bitmap` holds afterwards) as the format named by
/// `path`'s extension. `whenExists` is pvRescaleTask's policy; with auto
/// rename the first free numbered name is taken. Missing folders are made.
/// `written` receives the name used; `timesFrom`, when not empty, gives
/// its modification time to the copy. `error` receives errno of a system
/// failure.
pvRescaleWrite pvWriteRescaledCopy(FIBITMAP*& bitmap, const wxString& path, int whenExists,
                                   const wxString& timesFrom, wxString* written, int* error);

/// `bitmap` converted to a pixel layout format `fif` can write: itself when
/// it already fits, a new bitmap otherwise (the caller releases both), null
/// when no conversion helps.
FIBITMAP* pvConvertForWriting(FIBITMAP* bitmap, int fif);

/// Makes the picture's metadata true of the written copy: the Exif
/// orientation of a picture the engine has turned upright becomes 1, and
/// the engine's original-size marker goes.
void pvPrepareCopyMetadata(FIBITMAP* bitmap);

#endif
