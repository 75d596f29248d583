#ifndef PV_ENGINE_PVPATHBYTES_H
#define PV_ENGINE_PVPATHBYTES_H

// File names on Linux are bytes, not text: a name written under another
// locale (Latin-1, say) is not valid UTF-8. Such bytes travel inside a
// wxString as private-use characters, the way the toolkit lists them in a
// folder, and come back out as the very same bytes. Every call that hands a
// path to the system, a library or a decoder goes through these, so that the
// file opened is the file the tree shows or the command line named.

#include <wx/string.h>

#include <string>

/// The bytes of `path` as the file system knows them.
std::string pvPathBytes(const wxString& path);

/// A path read from the system or a command line; never empty for a non-empty
/// input, whatever the bytes.
wxString pvPathFromBytes(const char* bytes, size_t length);
wxString pvPathFromBytes(const std::string& bytes);

/// Makes the toolkit's own file-name conversion the same as ours, whatever
/// the locale, so that names listed by wx and opened by the engine agree.
void pvUsePathBytesForFileNames();

#endif  // PV_ENGINE_PVPATHBYTES_H
