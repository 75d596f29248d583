#include "engine/pvArchiveMember.h"
#include "engine/pvPathBytes.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

namespace {

// Large enough for any real photograph (medium-format raw files and big
// panoramas stay well below it), small enough that a hostile archive cannot
// make the program allocate gigabytes.
constexpr size_t kDefaultMemberLimit = size_t(512) * 1024 * 1024;

std::atomic<size_t>& MemberLimit() {
  static std::atomic<size_t> limit{kDefaultMemberLimit};
  return limit;
}

// The toolkit's archive file-system handler keeps a shared cache of open
// archives without any locking; every use of wxFileSystem by the engine goes
// through this lock.
std::mutex& FileSystemLock() {
  static std::mutex lock;
  return lock;
}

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

bool IsRegularFile(const wxString& path) {
  struct stat st {};
  return ::stat(pvPathBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

wxString HumanSize(wxULongLong bytes) { return wxFileName::GetHumanReadableSize(bytes); }

// Where a member is read from and how it is named in messages.
struct MemberSource {
  wxString archive;  // the archive file (or the location when there is none)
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

// Reads the rest of `in` into `bytes`, refusing anything beyond the limit.
// A read error after some data keeps what was read: the decoder then decides
// (a damaged tail often still shows most of a picture).
bool ReadAll(wxInputStream& in, wxFileOffset declared, const MemberSource& source,
             std::vector<unsigned char>& bytes, wxString& error) {
  const size_t limit = pvGetArchiveMemberLimit();
  if (declared != wxInvalidOffset && declared > 0 && wxULongLong(declared) > limit) {
    error = TooLargeText(source, wxULongLong(declared), false);
    return false;
  }
  bytes.clear();
  if (declared > 0) bytes.reserve(size_t(declared));
  constexpr size_t kChunk = size_t(1) << 20;
  size_t used = 0;
  for (;;) {
    const size_t want = std::min(kChunk, limit + 1 - used);
    bytes.resize(used + want);
    in.Read(bytes.data() + used, want);
    const size_t got = in.LastRead();
    used += got;
    if (used > limit) {
      bytes.clear();
      error = TooLargeText(source, wxULongLong(limit), true);
      return false;
    }
    if (got == 0 || !in.IsOk()) break;
  }
  bytes.resize(used);
  if (used == 0 && in.GetLastError() == wxSTREAM_READ_ERROR) {
    error = CannotOpenText(source);
    return false;
  }
  return true;
}

template <typename ArchiveStream>
bool ReadFromArchive(ArchiveStream& archive, const pvArchiveLocation& where,
                     const MemberSource& source, std::vector<unsigned char>& bytes, wxString& error,
                     bool& found) {
  found = false;
  while (auto* raw = archive.GetNextEntry()) {
    std::unique_ptr<std::remove_pointer_t<decltype(raw)>> entry(raw);
    if (entry->IsDir()) continue;
    if (NormaliseMemberName(entry->GetInternalName()) != where.member) continue;
    found = true;
    return ReadAll(archive, entry->GetSize(), source, bytes, error);
  }
  return false;
}

// Reads through the archive streams directly: no shared state, so callers on
// several threads never wait for each other, and a changed archive is read
// afresh every time.
bool ReadDirect(const pvArchiveLocation& where, const MemberSource& source,
                std::vector<unsigned char>& bytes, wxString& error, bool& found) {
  found = false;
  if (!IsRegularFile(where.archivePath)) return false;
  auto file = std::make_unique<wxFileInputStream>(where.archivePath);
  if (!file->IsOk()) return false;
  switch (where.kind) {
    case pvArchiveLocation::Zip: {
      wxZipInputStream zip(file.release());
      return ReadFromArchive(zip, where, source, bytes, error, found);
    }
    case pvArchiveLocation::Tar: {
      wxTarInputStream tar(file.release());
      return ReadFromArchive(tar, where, source, bytes, error, found);
    }
    case pvArchiveLocation::GzipTar: {
      wxTarInputStream tar(new wxZlibInputStream(file.release(), wxZLIB_AUTO));
      return ReadFromArchive(tar, where, source, bytes, error, found);
    }
    case pvArchiveLocation::Gzip: {
      wxZlibInputStream gz(file.release(), wxZLIB_AUTO);
      found = true;
      return ReadAll(gz, wxInvalidOffset, source, bytes, error);
    }
    case pvArchiveLocation::Plain:
      found = true;
      return ReadAll(*file, file->GetLength(), source, bytes, error);
  }
  return false;
}

bool ReadThroughFileSystem(const wxString& location, const MemberSource& source,
                           std::vector<unsigned char>& bytes, wxString& error) {
  std::lock_guard<std::mutex> guard(FileSystemLock());
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
  if (!file || !file->GetStream()) return false;
  wxInputStream& in = *file->GetStream();
  return ReadAll(in, in.GetLength(), source, bytes, error);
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
    const wxString rest = location.substr(hash + 1);
    if (rest.StartsWith("zip:")) {
      parsed.kind = pvArchiveLocation::Zip;
      parsed.member = rest.substr(4);
    } else if (rest.StartsWith("tar:")) {
      parsed.kind = pvArchiveLocation::Tar;
      parsed.member = rest.substr(4);
    } else if (rest == "gzip:") {
      parsed.kind = pvArchiveLocation::Gzip;
    } else if (rest.StartsWith("gzip:#tar:")) {
      parsed.kind = pvArchiveLocation::GzipTar;
      parsed.member = rest.substr(10);
    } else {
      return false;
    }
  }
  if (left.StartsWith("file:")) {
    parsed.archivePath = wxFileSystem::URLToFileName(left).GetFullPath();
  } else if (left.Find(':') == wxNOT_FOUND || left.StartsWith("/")) {
    parsed.archivePath = left;
  } else {
    return false;
  }
  parsed.member = NormaliseMemberName(parsed.member);
  if (parsed.archivePath.empty()) return false;
  const bool needsMember = parsed.kind == pvArchiveLocation::Zip ||
                           parsed.kind == pvArchiveLocation::Tar ||
                           parsed.kind == pvArchiveLocation::GzipTar;
  return !needsMember || !parsed.member.empty();
}

size_t pvGetArchiveMemberLimit() { return MemberLimit().load(std::memory_order_relaxed); }

void pvSetArchiveMemberLimit(size_t bytes) { MemberLimit().store(bytes); }

bool pvReadArchiveMember(const wxString& location, std::vector<unsigned char>& bytes,
                         wxString& error) {
  bytes.clear();
  error.clear();
  // Stream classes report broken archives through wxLog; the engine reports
  // its own failure instead, and a worker thread must not queue log dialogs.
  wxLogNull quiet;
  pvArchiveLocation where;
  MemberSource source{location, wxString()};
  if (pvParseArchiveLocation(location, where)) {
    source.archive = wxFileName(where.archivePath).GetFullName();
    source.member = location.substr(location.find('#') + 1).AfterFirst(':');
    if (where.kind == pvArchiveLocation::GzipTar) source.member = source.member.AfterFirst(':');
    if (where.kind == pvArchiveLocation::Gzip) source.member = source.archive.BeforeLast('.');
    bool found = false;
    if (ReadDirect(where, source, bytes, error, found)) return true;
    if (!error.empty()) return false;
    // A member path holding "#" may also be a nested location
    // ("a.zip#zip:b.zip#zip:c.jpg"), which only the file system can open.
    if (found || where.member.Find('#') == wxNOT_FOUND) {
      error = CannotOpenText(source);
      return false;
    }
  }
  if (ReadThroughFileSystem(location, source, bytes, error)) return true;
  if (error.empty()) error = CannotOpenText(source);
  return false;
}

namespace {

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
  return in->SeekI(offset, mode) == wxInvalidOffset ? -1 : 0;
}

long StreamTell(fi_handle handle) { return long(static_cast<wxInputStream*>(handle)->TellI()); }

}  // namespace

FreeImageIO pvStreamIO() {
  FreeImageIO io;
  io.read_proc = StreamRead;
  io.write_proc = StreamWrite;
  io.seek_proc = StreamSeek;
  io.tell_proc = StreamTell;
  return io;
}
