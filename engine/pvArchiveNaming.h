#ifndef PV_ENGINE_PVARCHIVENAMING_H
#define PV_ENGINE_PVARCHIVENAMING_H

// How archives and their members are named: which kind of archive a file
// name stands for, the archive's file URL and the location of a member
// inside it (the other direction is pvParseArchiveLocation). Any thread.

#include <wx/string.h>

#include <string>

#include "engine/pvArchiveMember.h"

/// The kind of archive `name` stands for by its extension (compared without
/// case): zip and cbz, tar and cbt, tar.gz and tgz, 7z and cb7, rar and cbr,
/// tar.xz/txz, tar.bz2/tbz2/tbz, tar.zst/tzst, and one compressed file
/// (x.gz, x.xz, x.bz2, x.zst). Plain for any other name.
pvArchiveLocation::Kind pvArchiveKindOfName(const wxString& name);

/// True when `name` is a file the archive tree opens as an archive.
bool pvIsArchiveName(const wxString& name);

/// The mark between the archive's URL and the member ("#zip:",
/// "#gzip:#tar:", "#7z:" ...); empty for Plain.
wxString pvArchiveMark(pvArchiveLocation::Kind kind);

/// True for the kinds that hold one compressed file and no members.
bool pvArchiveIsSingle(pvArchiveLocation::Kind kind);

/// The toolkit's file URL of `path` ("file:///a/b%23c.zip"): "%", "#", ":"
/// and blanks escaped, so that the first "#" of a location starts its mark.
wxString pvArchiveFileUrl(const wxString& path);

/// The location of `member` ("/" or "\\" separated) inside the archive at
/// `archiveUrl` of kind `kind`: the URL, the mark and the member with
/// backslashes. For the single-file kinds the member is not used; for Plain
/// the location is the URL alone.
wxString pvArchiveMemberLocation(const wxString& archiveUrl, pvArchiveLocation::Kind kind,
                                 const wxString& member);

/// The name of the one file inside a single-file archive: its name without
/// the compression extension ("photo.JPG.GZ" gives "photo.JPG").
wxString pvArchiveSingleName(const wxString& archiveName);

/// A member name as bytes in the one form every comparison uses: "/" as
/// separator (backslashes count as separators, as archives made on Windows
/// store them), no leading "/" or "./".
std::string pvArchiveNormalName(std::string name);

#endif
