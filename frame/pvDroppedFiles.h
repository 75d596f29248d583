#ifndef PV_FRAME_PVDROPPEDFILES_H
#define PV_FRAME_PVDROPPEDFILES_H

#include <wx/arrstr.h>

/// The entries of a drop with every existing folder replaced, in its place,
/// by the supported pictures below it (recursively, hidden ones included) in
/// ascending order; a folder without pictures leaves nothing. Entries that
/// are files stay as they are, supported or not. Needs no display; any
/// thread (it reads the file system only).
wxArrayString pvExpandDroppedFiles(const wxArrayString& entries);

#endif
