#ifndef PV_ENGINE_PVARCHIVEMEMBER_H
#define PV_ENGINE_PVARCHIVEMEMBER_H

// Reading one picture out of an archive location into memory, so that the
// image library can probe and seek it freely. Locations look like
// "file:///a/b.zip#zip:dir\x.jpg", "file:///a/b.tar#tar:x.png",
// "file:///a/b.tar.gz#gzip:#tar:x.png" or "file:///a/x.jpg.gz#gzip:", and
// for the kinds read through libarchive "#7z:", "#rar:", "#xz:#tar:",
// "#bzip2:#tar:", "#zstd:#tar:", "#xz:", "#bzip2:", "#zstd:"; the archive
// part is a file URL (or a plain path) and the member part uses backslashes
// or slashes as separators. Every function here may be called from any
// thread at the same time.

#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "engine/pvFreeImage.h"

/// What a location names, as far as the engine can read it without the
/// toolkit's virtual file system.
struct pvArchiveLocation {
  enum Kind {
    Plain,
    Zip,
    Tar,
    GzipTar,
    Gzip,
    SevenZip,
    Rar,
    XzTar,
    Bzip2Tar,
    ZstdTar,
    Xz,
    Bzip2,
    Zstd
  };
  Kind kind = Plain;
  wxString archivePath;  ///< local path of the archive (or of the plain file)
  wxString member;  ///< "/"-separated, no leading "/" or "./"; empty for Plain and single files
};

/// Splits a location into archive path, kind and member. False when the
/// location has a form this parser does not know (another URL scheme, an
/// unknown protocol mark, an empty member).
bool pvParseArchiveLocation(const wxString& location, pvArchiveLocation& parsed);

/// Largest member, in bytes, that pvReadArchiveMember accepts (declared or as
/// read). The default is generous for real photographs; tests lower it.
size_t pvGetArchiveMemberLimit();
void pvSetArchiveMemberLimit(size_t bytes);

/// Reads the member named by `location` into `bytes`, never holding more
/// than the limit of it however much the archive inflates to. On failure
/// returns false and sets `error` to a text for the user (already
/// translated) that says what the member is when it is no file (a link, a
/// device...). Members whose names hold "#" are found too. Archives inside
/// archives are not opened: they would have to be unpacked whole first.
bool pvReadArchiveMember(const wxString& location, std::vector<unsigned char>& bytes,
                         wxString& error);

/// FreeImage I/O callbacks whose handle is a wxInputStream*: read returns
/// whole items read, write does nothing, seek maps SEEK_SET/CUR/END to the
/// stream's modes and returns non-zero when the stream refuses the offset,
/// tell returns the stream's position.
FreeImageIO pvStreamIO();

#endif
