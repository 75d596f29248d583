#ifndef PV_BROWSE_PVDIRFILTER_H
#define PV_BROWSE_PVDIRFILTER_H

#include <wx/arrstr.h>
#include <wx/string.h>

/// The folder tree's filter string: image files, archive files, all files,
/// as "description|patterns" pairs joined by "|". The image patterns are the
/// image library's formats in its order. Any thread.
wxString pvDirFilterString();

/// The ";"-separated patterns of entry `index` of a filter string like the
/// one above; empty for an index out of range.
wxArrayString pvDirFilterPatterns(const wxString& filter, int index);

/// True when `name` matches one of `patterns` regardless of case. "*" and
/// "*.*" match every name, including names without a dot.
bool pvDirFilterMatches(const wxString& name, const wxArrayString& patterns);

#endif
