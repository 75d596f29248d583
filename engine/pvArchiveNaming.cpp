/*
 * Translates between file names, archive kinds and the marks used in locations, and brings member
 * names into one comparable form. A kind found from a file's suffix selects the mark, and URL,
 * mark and member joined make a location that pvParseArchiveLocation can take apart again. Nothing
 * here opens an archive or keeps mutable state.
 */
#include "engine/pvArchiveNaming.h"

#include <wx/filesys.h>

namespace {

// `ext` has to be lower case because only the file name is lowered before the comparison.
struct Suffix {
  const char* ext;  // lower case, with its dot
  pvArchiveLocation::Kind kind;
};

// Longest first, so that ".tar.gz" wins over ".gz".
const Suffix kSuffixes[] = {
    {".tar.gz", pvArchiveLocation::GzipTar},
    {".tar.xz", pvArchiveLocation::XzTar},
    {".tar.bz2", pvArchiveLocation::Bzip2Tar},
    {".tar.zst", pvArchiveLocation::ZstdTar},
    {".tgz", pvArchiveLocation::GzipTar},
    {".txz", pvArchiveLocation::XzTar},
    {".tbz2", pvArchiveLocation::Bzip2Tar},
    {".tbz", pvArchiveLocation::Bzip2Tar},
    {".tzst", pvArchiveLocation::ZstdTar},
    {".zip", pvArchiveLocation::Zip},
    {".cbz", pvArchiveLocation::Zip},
    {".tar", pvArchiveLocation::Tar},
    {".cbt", pvArchiveLocation::Tar},
    {".7z", pvArchiveLocation::SevenZip},
    {".cb7", pvArchiveLocation::SevenZip},
    {".rar", pvArchiveLocation::Rar},
    {".cbr", pvArchiveLocation::Rar},
    {".gz", pvArchiveLocation::Gzip},
    {".xz", pvArchiveLocation::Xz},
    {".bz2", pvArchiveLocation::Bzip2},
    {".zst", pvArchiveLocation::Zstd},
};

}  // namespace

pvArchiveLocation::Kind pvArchiveKindOfName(const wxString& name) {
  const wxString lower = name.AfterLast('/').Lower();
  for (const Suffix& suffix : kSuffixes) {
    // The name must be longer than the suffix, so a file called just ".zip" is Plain.
    if (lower.length() > strlen(suffix.ext) && lower.EndsWith(suffix.ext)) return suffix.kind;
  }
  return pvArchiveLocation::Plain;
}

bool pvIsArchiveName(const wxString& name) {
  return pvArchiveKindOfName(name) != pvArchiveLocation::Plain;
}

// These strings must stay in step with the mark tables in pvParseArchiveLocation, which list them
// without the leading "#".
wxString pvArchiveMark(pvArchiveLocation::Kind kind) {
  switch (kind) {
    case pvArchiveLocation::Plain:
      return wxString();
    case pvArchiveLocation::Zip:
      return "#zip:";
    case pvArchiveLocation::Tar:
      return "#tar:";
    case pvArchiveLocation::GzipTar:
      return "#gzip:#tar:";
    case pvArchiveLocation::Gzip:
      return "#gzip:";
    case pvArchiveLocation::SevenZip:
      return "#7z:";
    case pvArchiveLocation::Rar:
      return "#rar:";
    case pvArchiveLocation::XzTar:
      return "#xz:#tar:";
    case pvArchiveLocation::Bzip2Tar:
      return "#bzip2:#tar:";
    case pvArchiveLocation::ZstdTar:
      return "#zstd:#tar:";
    case pvArchiveLocation::Xz:
      return "#xz:";
    case pvArchiveLocation::Bzip2:
      return "#bzip2:";
    case pvArchiveLocation::Zstd:
      return "#zstd:";
  }
  return wxString();
}

bool pvArchiveIsSingle(pvArchiveLocation::Kind kind) {
  return kind == pvArchiveLocation::Gzip || kind == pvArchiveLocation::Xz ||
         kind == pvArchiveLocation::Bzip2 || kind == pvArchiveLocation::Zstd;
}

wxString pvArchiveFileUrl(const wxString& path) { return wxFileSystem::FileNameToURL(path); }

wxString pvArchiveMemberLocation(const wxString& archiveUrl, pvArchiveLocation::Kind kind,
                                 const wxString& member) {
  if (kind == pvArchiveLocation::Plain) return archiveUrl;
  if (pvArchiveIsSingle(kind)) return archiveUrl + pvArchiveMark(kind);
  wxString path = member;
  path.Replace("/", "\\");
  return archiveUrl + pvArchiveMark(kind) + path;
}

// Searches from the end, so only the last extension goes; a name without a dot is returned whole.
wxString pvArchiveSingleName(const wxString& archiveName) {
  const int dot = archiveName.Find('.', true);
  return dot == wxNOT_FOUND ? archiveName : archiveName.Left(size_t(dot));
}

// A trailing "/" survives, so a folder stays "dir/" and lookups try that form too. `start` moves
// only over characters that matched, so it never passes the end and substr cannot throw; "/" alone
// gives an empty name.
std::string pvArchiveNormalName(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  size_t start = 0;
  for (;;) {
    if (name.compare(start, 1, "/") == 0) {
      start += 1;
    } else if (name.compare(start, 2, "./") == 0) {
      start += 2;
    } else {
      break;
    }
  }
  return name.substr(start);
}
