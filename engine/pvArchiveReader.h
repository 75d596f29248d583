#ifndef PV_ENGINE_PVARCHIVEREADER_H
#define PV_ENGINE_PVARCHIVEREADER_H

// Listing an archive and reading one member out of it, bounded: zip
// archives through their central directory (pvArchiveZipIndex), every other
// kind, and zips that have none, through libarchive (zip, tar, 7z, rar,
// compressed with gzip, bzip2, xz or zstd). Nothing is ever written to
// disk. These run in the decoder processes; the program asks for a listing
// through pvListArchive, which keeps a hostile archive away from it.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pvArchiveListing.h"
#include "engine/pvArchiveMember.h"

/// What became of reading one member.
struct pvArchiveRead {
  enum Outcome {
    Ok,
    CannotOpen,  ///< the archive file cannot be opened
    NotArchive,  ///< its content is no archive of a known kind
    NotFound,    ///< no member of that name
    TooLarge,    ///< beyond the limit, as declared (`size`) or as read (`atLeast`)
    NotAFile,    ///< a folder, link, device or pipe (`type`)
    Encrypted,   ///< needs a password
    Damaged,     ///< the archive breaks off or is malformed before the member's data
  };
  Outcome outcome = CannotOpen;
  pvArchiveListing::EntryType type = pvArchiveListing::EntryType::File;
  uint64_t size = 0;
  bool atLeast = false;
  std::string detail;  ///< the reader's own words (English), may be empty
};

/// Lists the archive at `path` of kind `kind` in this process. The kinds
/// holding one compressed file list that file under its name without the
/// compression extension.
void pvListArchiveHere(const wxString& path, pvArchiveLocation::Kind kind,
                       pvArchiveListing& listing);

/// Lists the archive in a decoder process (in this one when this is a
/// decoder, or when no decoder can be started). A decoder that dies or runs
/// out of time gives status Failed.
void pvListArchive(const wxString& path, pvArchiveLocation::Kind kind, pvArchiveListing& listing);

/// The uncompressed size the archive declares for the member named by
/// `location`, from the listings pvListArchive made in this process (the
/// last few archives); false when none of them gives it. Reads nothing.
bool pvArchiveMemberSize(const wxString& location, uint64_t& size);

/// Reads member `member` (normal form, see pvArchiveNormalName; unused for
/// the single-file kinds) of the archive at `path` into `bytes`, holding at
/// most `limit` + 1 bytes at any time.
pvArchiveRead pvReadArchiveEntry(const wxString& path, pvArchiveLocation::Kind kind,
                                 const std::string& member, size_t limit,
                                 std::vector<unsigned char>& bytes);

#endif
