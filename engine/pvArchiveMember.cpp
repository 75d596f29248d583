/*
 * Splits a location into archive path, kind and member, reads that member into memory within a
 * size limit, and words failures for the user. pvReadArchiveMember parses first, then keeps two
 * names apart: the raw text after the mark goes into messages, the normalised one goes to
 * pvReadArchiveEntry, whose outcome TextFor turns into a translated sentence. Plain files skip the
 * archive reader and are read here directly. The size limit is the one piece of shared mutable
 * state, held in an atomic; the stream callbacks at the end keep none.
 */
#include "engine/pvArchiveMember.h"

#include "engine/pvArchiveNaming.h"
#include "engine/pvArchiveReader.h"
#include "engine/pvPathBytes.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Large enough for any real photograph (medium-format raw files and big
// panoramas stay well below it), small enough that a hostile archive cannot
// make the program allocate gigabytes.
constexpr size_t kDefaultMemberLimit = size_t(512) * 1024 * 1024;

std::atomic<size_t>& MemberLimit() {
  static std::atomic<size_t> limit{kDefaultMemberLimit};
  return limit;
}

// Prefixes can be stacked, so the loop strips until neither form is left: ".\/dir\x.jpg" becomes
// ".//dir/x.jpg", then "/dir/x.jpg", then "dir/x.jpg". pvArchiveNormalName applies the same rule
// to byte strings.
wxString NormaliseMemberName(wxString name) {
  name.Replace("\\", "/");
  for (;;) {
    if (name.StartsWith("/")) {
      name.erase(0, 1);
    } else if (name.StartsWith("./")) {
      name.erase(0, 2);
    } else {
      break;
    }
  }
  return name;
}

wxString HumanSize(wxULongLong bytes) { return wxFileName::GetHumanReadableSize(bytes); }

// How a member is named in messages.
struct MemberSource {
  wxString archive;  // the archive's file name (or the location when there is none)
  wxString member;   // the member as the user knows it
};

wxString TooLargeText(const MemberSource& source, wxULongLong size, bool atLeast) {
  const wxString sizeText =
      atLeast ? wxString::Format(_("more than %s"), HumanSize(size)) : HumanSize(size);
  return wxString::Format(
      _("\"%s\" in the archive \"%s\" is too large to load (%s; the limit is %s)."), source.member,
      source.archive, sizeText, HumanSize(wxULongLong(pvGetArchiveMemberLimit())));
}

wxString CannotOpenText(const MemberSource& source) {
  if (source.member.empty()) return wxString::Format(_("Cannot read \"%s\"."), source.archive);
  return wxString::Format(_("Cannot read \"%s\" in the archive \"%s\"."), source.member,
                          source.archive);
}

wxString NotAFileText(const MemberSource& source, pvArchiveListing::EntryType type) {
  using Type = pvArchiveListing::EntryType;
  switch (type) {
    case Type::Folder:
      return wxString::Format(_("\"%s\" in the archive \"%s\" is a folder, not a picture."),
                              source.member, source.archive);
    case Type::Link:
      return wxString::Format(
          _("\"%s\" in the archive \"%s\" is a link to another member, not a picture."),
          source.member, source.archive);
    case Type::SymbolicLink:
      return wxString::Format(_("\"%s\" in the archive \"%s\" is a symbolic link, not a picture."),
                              source.member, source.archive);
    case Type::Device:
      return wxString::Format(_("\"%s\" in the archive \"%s\" is a device, not a picture."),
                              source.member, source.archive);
    case Type::Pipe:
      return wxString::Format(_("\"%s\" in the archive \"%s\" is a named pipe, not a picture."),
                              source.member, source.archive);
    default:
      return wxString::Format(
          _("\"%s\" in the archive \"%s\" is not a regular file, not a picture."), source.member,
          source.archive);
  }
}

wxString WithDetail(const wxString& text, const std::string& detail) {
  if (detail.empty()) return text;
  return text + " (" + wxString::FromUTF8(detail.c_str()) + ")";
}

// True when a member path names a member of an archive inside the archive
// ("inner.zip#zip:pic.jpg").
bool IsNestedMember(const wxString& member) {
  for (const char* mark :
       {"#zip:", "#tar:", "#gzip:", "#7z:", "#rar:", "#xz:", "#bzip2:", "#zstd:"})
    if (member.Find(mark) != wxNOT_FOUND) return true;
  return false;
}

wxString TextFor(const pvArchiveRead& read, const MemberSource& source, const wxString& member) {
  switch (read.outcome) {
    case pvArchiveRead::Ok:
      return wxString();
    case pvArchiveRead::CannotOpen:
      return wxString::Format(_("Cannot read \"%s\"."), source.archive);
    case pvArchiveRead::NotArchive:
      return wxString::Format(_("\"%s\" is not an archive that can be read."), source.archive);
    // Nesting is tested only after the lookup has failed, so a member whose own name contains
    // "#zip:" is still read when it exists.
    case pvArchiveRead::NotFound:
      if (IsNestedMember(member))
        return wxString::Format(
            _("\"%s\" lies in an archive inside the archive \"%s\"; archives inside archives "
              "are not opened."),
            source.member, source.archive);
      return CannotOpenText(source);
    case pvArchiveRead::TooLarge:
      // With `atLeast` set, reading stopped at the limit and `size` is that limit, a lower bound;
      // otherwise `size` is what the archive declares.
      return TooLargeText(source, wxULongLong(read.size), read.atLeast);
    case pvArchiveRead::NotAFile:
      return NotAFileText(source, read.type);
    case pvArchiveRead::Encrypted:
      return wxString::Format(_("\"%s\" in the archive \"%s\" is encrypted and cannot be shown."),
                              source.member, source.archive);
    case pvArchiveRead::Damaged:
      return WithDetail(wxString::Format(_("The archive \"%s\" is damaged: \"%s\" cannot be read."),
                                         source.archive, source.member),
                        read.detail);
  }
  return CannotOpenText(source);
}

}  // namespace

bool pvParseArchiveLocation(const wxString& location, pvArchiveLocation& parsed) {
  parsed = pvArchiveLocation();
  if (location.empty()) return false;
  // The archive part never holds a raw "#": file URLs escape it as %23. So
  // the first "#" starts the protocol mark, and anything after the mark,
  // "#" included, is the member's name.
  const size_t hash = location.find('#');
  const wxString left = hash == wxString::npos ? location : location.substr(0, hash);
  if (hash != wxString::npos) {
    static const struct {
      const char* mark;
      pvArchiveLocation::Kind kind;
    } kMarks[] = {
        {"zip:", pvArchiveLocation::Zip},
        {"tar:", pvArchiveLocation::Tar},
        {"gzip:#tar:", pvArchiveLocation::GzipTar},
        {"7z:", pvArchiveLocation::SevenZip},
        {"rar:", pvArchiveLocation::Rar},
        {"xz:#tar:", pvArchiveLocation::XzTar},
        {"bzip2:#tar:", pvArchiveLocation::Bzip2Tar},
        {"zstd:#tar:", pvArchiveLocation::ZstdTar},
    };
    static const struct {
      const char* mark;
      pvArchiveLocation::Kind kind;
    } kSingles[] = {{"gzip:", pvArchiveLocation::Gzip},
                    {"xz:", pvArchiveLocation::Xz},
                    {"bzip2:", pvArchiveLocation::Bzip2},
                    {"zstd:", pvArchiveLocation::Zstd}};
    const wxString rest = location.substr(hash + 1);
    bool known = false;
    // A single-file mark must be the whole rest. That leaves "gzip:#tar:x.png" to the prefix table
    // below, while "gzip:x.png" matches neither table and is refused.
    for (const auto& single : kSingles) {
      if (rest == single.mark) {
        parsed.kind = single.kind;
        known = true;
      }
    }
    for (const auto& mark : kMarks) {
      if (!known && rest.StartsWith(mark.mark)) {
        parsed.kind = mark.kind;
        parsed.member = rest.substr(strlen(mark.mark));
        known = true;
      }
    }
    if (!known) return false;
  }
  // A file URL is unescaped here, which turns %23 back into "#". In other forms a colon is taken
  // for a foreign scheme and refused, unless the path is absolute: "/a:b/c.zip" passes.
  if (left.StartsWith("file:")) {
    parsed.archivePath = wxFileSystem::URLToFileName(left).GetFullPath();
  } else if (left.Find(':') == wxNOT_FOUND || left.StartsWith("/")) {
    parsed.archivePath = left;
  } else {
    return false;
  }
  parsed.member = NormaliseMemberName(parsed.member);
  if (parsed.archivePath.empty()) return false;
  // Checked after normalising, because "#zip:./" has text after its mark but no member left once
  // the prefix is gone.
  const bool needsMember =
      parsed.kind != pvArchiveLocation::Plain && !pvArchiveIsSingle(parsed.kind);
  return !needsMember || !parsed.member.empty();
}

// Relaxed order is enough: the limit is a lone number and no other data is published with it.
size_t pvGetArchiveMemberLimit() { return MemberLimit().load(std::memory_order_relaxed); }

void pvSetArchiveMemberLimit(size_t bytes) { MemberLimit().store(bytes); }

// True does not promise a complete member: when the data breaks off after some bytes,
// pvReadArchiveEntry can still report Ok with the part it got. On false `bytes` is empty and
// `error` is set.
bool pvReadArchiveMember(const wxString& location, std::vector<unsigned char>& bytes,
                         wxString& error) {
  bytes.clear();
  error.clear();
  pvArchiveLocation where;
  if (!pvParseArchiveLocation(location, where)) {
    error = CannotOpenText(MemberSource{location, wxString()});
    return false;
  }
  MemberSource source;
  source.archive = wxFileName(where.archivePath).GetFullName();
  source.member = location.substr(location.find('#') + 1);
  // The member as written after its mark ("#gzip:#tar:" has two colons).
  const wxString mark = pvArchiveMark(where.kind);
  // Cut from the raw location, so messages keep its separators: "#gzip:#tar:dir\x.png" gives
  // "dir\x.png" here, while `where.member` holds "dir/x.png" for the lookup.
  if (!mark.empty() && location.find(mark) != wxString::npos)
    source.member = location.substr(location.find(mark) + mark.length());
  if (pvArchiveIsSingle(where.kind) || where.kind == pvArchiveLocation::Plain)
    source.member = pvArchiveSingleName(source.archive);
  if (where.kind == pvArchiveLocation::Plain) {
    // A plain picture opened in the archive tree.
    wxFFileInputStream file(where.archivePath);
    if (!file.IsOk()) {
      error = CannotOpenText(MemberSource{source.archive, wxString()});
      return false;
    }
    const size_t limit = pvGetArchiveMemberLimit();
    const wxFileOffset length = file.GetLength();
    if (length != wxInvalidOffset && wxULongLong(length) > limit) {
      error = TooLargeText(source, wxULongLong(length), false);
      return false;
    }
    // GetLength gives wxInvalidOffset, which is -1, when the length is unknown; max turns that
    // into 0 instead of a huge size_t.
    bytes.resize(size_t(std::max<wxFileOffset>(length, 0)));
    file.Read(bytes.data(), bytes.size());
    // The file may deliver less than its length promised; cutting the buffer keeps the zero
    // padding from passing as picture data.
    bytes.resize(file.LastRead());
    return true;
  }
  // The reader compares names byte for byte, so the member is brought into the same normalised
  // byte form as the archive's entries.
  const pvArchiveRead read = pvReadArchiveEntry(where.archivePath, where.kind,
                                                pvArchiveNormalName(pvPathBytes(where.member)),
                                                pvGetArchiveMemberLimit(), bytes);
  if (read.outcome == pvArchiveRead::Ok) return true;
  bytes.clear();
  error = TextFor(read, source, where.member);
  return false;
}

namespace {

// FreeImage expects the count of whole items, as from fread: with size 4, count 10 and 30 bytes
// left, LastRead is 30 and the result 7. The early return also keeps a zero size out of the
// division.
unsigned StreamRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  if (size == 0 || count == 0) return 0;
  auto* in = static_cast<wxInputStream*>(handle);
  in->Read(buffer, size_t(size) * count);
  return unsigned(in->LastRead() / size);
}

unsigned StreamWrite(void*, unsigned, unsigned, fi_handle) { return 0; }

int StreamSeek(fi_handle handle, long offset, int origin) {
  wxSeekMode mode;
  switch (origin) {
    case SEEK_SET:
      mode = wxFromStart;
      break;
    case SEEK_CUR:
      mode = wxFromCurrent;
      break;
    case SEEK_END:
      mode = wxFromEnd;
      break;
    default:
      return 0;
  }
  auto* in = static_cast<wxInputStream*>(handle);
  // SeekI returns the new position, while FreeImage expects fseek's convention, so a valid
  // position becomes 0.
  return in->SeekI(offset, mode) == wxInvalidOffset ? -1 : 0;
}

long StreamTell(fi_handle handle) { return long(static_cast<wxInputStream*>(handle)->TellI()); }

}  // namespace

// The handle must have been a wxInputStream* when it became a void*, because the callbacks cast it
// straight back to that type. The stream must outlive FreeImage's use of the handle.
FreeImageIO pvStreamIO() {
  FreeImageIO io;
  io.read_proc = StreamRead;
  io.write_proc = StreamWrite;
  io.seek_proc = StreamSeek;
  io.tell_proc = StreamTell;
  return io;
}
