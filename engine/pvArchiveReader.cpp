#include "engine/pvArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/pvArchiveNaming.h"
#include "engine/pvArchiveZipIndex.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvPathBytes.h"

namespace {

using EntryType = pvArchiveListing::EntryType;

constexpr size_t kChunk = size_t(256) << 10;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// Archives that store names as UTF-16 (7z, some zips and rars) can only be
// named in a UTF-8 locale; this thread reads in one, whatever the program's
// locale is.
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (utf8) previous = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous) uselocale(previous);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous = locale_t(nullptr);
};

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ErrorOf(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : std::string();
}

// Only readers that work from the archive's own bytes: the catch-all sets
// would also take formats that name files on this machine (mtree) or start
// external programs for some filters.
// `opened` is false when the reader gave up at once; the archive is kept to
// tell why.
ArchivePtr OpenArchive(const std::string& path, bool single, bool& opened) {
  opened = false;
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  archive* r = a.get();
  archive_read_support_filter_gzip(r);
  archive_read_support_filter_bzip2(r);
  archive_read_support_filter_xz(r);
  archive_read_support_filter_lzma(r);
  archive_read_support_filter_zstd(r);
  archive_read_support_filter_compress(r);
  if (single) {
    archive_read_support_format_raw(r);
  } else {
    archive_read_support_format_zip(r);
    archive_read_support_format_tar(r);
    archive_read_support_format_7zip(r);
    archive_read_support_format_rar(r);
    archive_read_support_format_rar5(r);
  }
  opened = archive_read_open_filename(r, path.c_str(), 64 * 1024) == ARCHIVE_OK;
  return a;
}

// The entry's name as bytes: UTF-8 where the archive says what its names
// are, else the bytes as stored.
bool NameOf(archive_entry* entry, std::string& name) {
  const char* text = archive_entry_pathname_utf8(entry);
  if (!text) text = archive_entry_pathname(entry);
  if (!text) return false;
  name = pvArchiveNormalName(text);
  return true;
}

EntryType TypeOf(archive_entry* entry) {
  if (archive_entry_hardlink(entry)) return EntryType::Link;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      return EntryType::File;
    case AE_IFDIR:
      return EntryType::Folder;
    case AE_IFLNK:
      return EntryType::SymbolicLink;
    case AE_IFCHR:
    case AE_IFBLK:
      return EntryType::Device;
    case AE_IFIFO:
      return EntryType::Pipe;
    default:
      return EntryType::Other;
  }
}

uint64_t SizeOf(archive_entry* entry) {
  if (!archive_entry_size_is_set(entry)) return 0;
  const la_int64_t size = archive_entry_size(entry);
  return size > 0 ? uint64_t(size) : 0;
}

bool Encrypted(archive_entry* entry) {
  return archive_entry_is_data_encrypted(entry) || archive_entry_is_metadata_encrypted(entry);
}

// True once the reader has recognised a format or a compression: a failure
// after that is damage, not a file of another kind.
bool Recognised(archive* a) {
  return archive_format(a) != 0 || archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
}

std::string SingleName(const wxString& path) {
  return pvArchiveNormalName(pvPathBytes(pvArchiveSingleName(path.AfterLast('/'))));
}

// Reads the current entry's data into `bytes`, stopping as soon as more
// than `limit` bytes have come out, whatever the entry declared.
pvArchiveRead ReadData(archive* a, size_t limit, std::vector<unsigned char>& bytes) {
  pvArchiveRead result;
  result.outcome = pvArchiveRead::Ok;
  const size_t cap = limit + 1;
  size_t used = 0;
  for (;;) {
    const size_t room = std::min(kChunk, cap - used);
    if (room == 0) {
      bytes.clear();
      bytes.shrink_to_fit();
      result.outcome = pvArchiveRead::TooLarge;
      result.atLeast = true;
      result.size = limit;
      return result;
    }
    if (bytes.capacity() < used + room)
      bytes.reserve(std::min(std::max(used + room, bytes.capacity() * 2), cap));
    bytes.resize(used + room);
    const la_ssize_t got = archive_read_data(a, bytes.data() + used, room);
    if (got < 0) {
      // A damaged tail still leaves most of a picture worth showing.
      result.detail = ErrorOf(a);
      if (used == 0) {
        bytes.clear();
        result.outcome = pvArchiveRead::Damaged;
        return result;
      }
      break;
    }
    if (got == 0) break;
    used += size_t(got);
  }
  bytes.resize(used);
  return result;
}

enum class Walk { Found, End, Failed };

// Reads on from the archive's position to the member named `member` and
// reads it; Found fills `result` (also with a failure that concerns the
// member itself), Failed fills it with the archive's own failure.
Walk WalkTo(archive* a, bool single, const std::string& member, size_t limit,
            std::vector<unsigned char>& bytes, pvArchiveRead& result, bool seen) {
  archive_entry* header = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a, &header);
    if (status == ARCHIVE_EOF) return Walk::End;
    if (status < ARCHIVE_WARN) {
      result.outcome = !seen && !Recognised(a) ? pvArchiveRead::NotArchive : pvArchiveRead::Damaged;
      result.detail = ErrorOf(a);
      return Walk::Failed;
    }
    seen = true;
    std::string name;
    // A folder entry ends with "/"; asked for by its name, it says what it is.
    if (!single && (!NameOf(header, name) || (name != member && name != member + "/"))) continue;
    result.type = TypeOf(header);
    result.size = SizeOf(header);
    if (result.type != EntryType::File) {
      result.outcome = pvArchiveRead::NotAFile;
      return Walk::Found;
    }
    if (Encrypted(header)) {
      result.outcome = pvArchiveRead::Encrypted;
      return Walk::Found;
    }
    if (result.size > limit) {
      result.outcome = pvArchiveRead::TooLarge;
      return Walk::Found;
    }
    const uint64_t declared = result.size;
    result = ReadData(a, limit, bytes);
    result.type = EntryType::File;
    if (result.outcome != pvArchiveRead::TooLarge) result.size = declared;
    return Walk::Found;
  }
}

// What tells one version of a file from another.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileVersion& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileVersion VersionOf(const std::string& path) {
  FileVersion version;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    version.device = st.st_dev;
    version.inode = st.st_ino;
    version.size = st.st_size;
    version.modified = st.st_mtim;
  }
  return version;
}

// An archive left open after a read, positioned after the member read.
struct Cursor {
  std::string file;
  FileVersion version;
  bool single;
  ArchivePtr a;
};

// Decoder processes serve one request at a time; two cursors let a walk
// forward and the odd step back both keep their place. Each holds one
// decompressor's state.
constexpr size_t kCursors = 2;
std::vector<std::unique_ptr<Cursor>>& Cursors() {
  static std::vector<std::unique_ptr<Cursor>> cursors;
  return cursors;
}

Cursor* TakeCursor(const std::string& file, const FileVersion& version, bool single) {
  auto& cursors = Cursors();
  for (auto it = cursors.begin(); it != cursors.end(); ++it) {
    if ((*it)->file == file && (*it)->version == version && (*it)->single == single) {
      Cursor* cursor = it->release();
      cursors.erase(it);
      return cursor;
    }
  }
  return nullptr;
}

void KeepCursor(std::unique_ptr<Cursor> cursor) {
  auto& cursors = Cursors();
  cursors.insert(cursors.begin(), std::move(cursor));
  if (cursors.size() > kCursors) cursors.pop_back();
}

// The bytes left in the current entry, counted up to `limit` + 1.
uint64_t CountData(archive* a, size_t limit) {
  std::vector<char> scratch(kChunk);
  uint64_t total = 0;
  for (;;) {
    const la_ssize_t got = archive_read_data(a, scratch.data(), scratch.size());
    if (got <= 0) return total;
    total += uint64_t(got);
    if (total > limit) return total;
  }
}

pvArchiveRead FromZipIndex(const pvArchiveZipIndex& index, const std::string& member, size_t limit,
                           std::vector<unsigned char>& bytes, bool& tryOther) {
  tryOther = false;
  pvArchiveRead result;
  const pvArchiveZipIndex::Entry* entry = index.Find(member);
  if (!entry) entry = index.Find(member + "/");
  if (!entry) {
    result.outcome = pvArchiveRead::NotFound;
    return result;
  }
  result.type = entry->type;
  result.size = entry->size;
  if (entry->type != EntryType::File) {
    result.outcome = pvArchiveRead::NotAFile;
    return result;
  }
  switch (index.Read(*entry, limit, bytes, result.atLeast, result.detail)) {
    case pvArchiveZipIndex::ReadResult::Ok:
      result.outcome = pvArchiveRead::Ok;
      break;
    case pvArchiveZipIndex::ReadResult::TooLarge:
      result.outcome = pvArchiveRead::TooLarge;
      if (result.atLeast) result.size = limit;
      break;
    case pvArchiveZipIndex::ReadResult::Damaged:
      result.outcome = pvArchiveRead::Damaged;
      break;
    case pvArchiveZipIndex::ReadResult::Encrypted:
      result.outcome = pvArchiveRead::Encrypted;
      break;
    case pvArchiveZipIndex::ReadResult::CannotOpen:
      result.outcome = pvArchiveRead::CannotOpen;
      break;
    case pvArchiveZipIndex::ReadResult::Unsupported:
      tryOther = true;
      break;
  }
  return result;
}

}  // namespace

void pvListArchiveHere(const wxString& path, pvArchiveLocation::Kind kind,
                       pvArchiveListing& listing) {
  listing = pvArchiveListing();
  const std::string file = pvPathBytes(path);
  if (!IsRegularFile(file)) {
    listing.status = pvArchiveListing::Status::CannotOpen;
    return;
  }
  if (kind == pvArchiveLocation::Plain) {
    pvArchiveListing::Entry entry;
    entry.name = pvArchiveNormalName(pvPathBytes(path.AfterLast('/')));
    listing.Add(entry);
    return;
  }
  if (kind == pvArchiveLocation::Zip) {
    std::string detail;
    if (auto index = pvArchiveZipIndex::Cached(file, detail)) {
      for (const pvArchiveZipIndex::Entry& zipEntry : index->Entries()) {
        pvArchiveListing::Entry entry;
        entry.name = zipEntry.name;
        entry.type = zipEntry.type;
        entry.size = zipEntry.size;
        entry.encrypted = zipEntry.Encrypted();
        if (!listing.Add(std::move(entry))) return;
      }
      if (index->Truncated()) listing.status = pvArchiveListing::Status::TooMany;
      if (index->Damaged()) {
        listing.status = pvArchiveListing::Status::Damaged;
        listing.detail = "the zip directory is damaged";
      }
      return;
    }
    // No central directory: the archive may be cut short, or be another
    // kind under a zip's name (comic books often are); read it as it comes.
  }
  const bool single = pvArchiveIsSingle(kind);
  const Utf8Names names;
  bool opened = false;
  ArchivePtr a = OpenArchive(file, single, opened);
  if (!a || !opened) {
    listing.status = a && Recognised(a.get()) ? pvArchiveListing::Status::Damaged
                                              : pvArchiveListing::Status::NotArchive;
    if (a) listing.detail = ErrorOf(a.get());
    return;
  }
  archive_entry* header = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a.get(), &header);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      // Nothing recognised at all: not an archive of a kind we read.
      listing.status = listing.entries.empty() && !Recognised(a.get())
                           ? pvArchiveListing::Status::NotArchive
                           : pvArchiveListing::Status::Damaged;
      listing.detail = ErrorOf(a.get());
      return;
    }
    pvArchiveListing::Entry entry;
    if (single) {
      entry.name = SingleName(path);
    } else if (!NameOf(header, entry.name)) {
      continue;
    }
    entry.type = TypeOf(header);
    entry.size = SizeOf(header);
    entry.encrypted = Encrypted(header);
    // A compressed file declares no size: it is counted as it inflates, up
    // to the member limit.
    if (single && entry.size == 0) entry.size = CountData(a.get(), pvGetArchiveMemberLimit());
    if (!listing.Add(std::move(entry)) || single) return;
  }
}

static void ListSafely(const wxString& path, pvArchiveLocation::Kind kind,
                       pvArchiveListing& listing);

namespace {

// The declared sizes of the last archives listed here, for the status bar.
struct KnownSizes {
  std::string file;
  FileVersion version;
  std::unordered_map<std::string, uint64_t> sizes;
};

std::mutex& KnownSizesLock() {
  static std::mutex lock;
  return lock;
}

std::list<KnownSizes>& Known() {
  static std::list<KnownSizes> known;
  return known;
}

void RememberSizes(const wxString& path, const pvArchiveListing& listing) {
  KnownSizes known;
  known.file = pvPathBytes(path);
  known.version = VersionOf(known.file);
  for (const pvArchiveListing::Entry& entry : listing.entries)
    if (entry.type == EntryType::File && entry.size > 0)
      known.sizes.emplace(entry.name, entry.size);
  std::lock_guard<std::mutex> guard(KnownSizesLock());
  auto& all = Known();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->file == known.file) {
      all.erase(it);
      break;
    }
  }
  all.push_front(std::move(known));
  if (all.size() > 4) all.pop_back();
}

// The size of `member` in the sizes known of `file`; Unknown when the
// archive itself was not listed here.
enum class Lookup { Found, Missing, Unknown };

Lookup LookUpSize(const std::string& file, const FileVersion& version, bool single,
                  const std::string& member, uint64_t& size) {
  std::lock_guard<std::mutex> guard(KnownSizesLock());
  for (const KnownSizes& known : Known()) {
    if (known.file != file || !(known.version == version)) continue;
    if (single) {
      if (known.sizes.size() != 1) return Lookup::Missing;
      size = known.sizes.begin()->second;
      return Lookup::Found;
    }
    const auto found = known.sizes.find(member);
    if (found == known.sizes.end()) return Lookup::Missing;
    size = found->second;
    return Lookup::Found;
  }
  return Lookup::Unknown;
}

}  // namespace

bool pvArchiveMemberSize(const wxString& location, uint64_t& size) {
  pvArchiveLocation where;
  if (!pvParseArchiveLocation(location, where)) return false;
  const std::string file = pvPathBytes(where.archivePath);
  const FileVersion version = VersionOf(file);
  if (where.kind == pvArchiveLocation::Plain) {
    if (version.size < 0) return false;
    size = uint64_t(version.size);
    return true;
  }
  const bool single = pvArchiveIsSingle(where.kind);
  const std::string member = pvArchiveNormalName(pvPathBytes(where.member));
  Lookup found = LookUpSize(file, version, single, member, size);
  if (found == Lookup::Unknown && !pvIsDecoderProcess()) {
    // Listed in a decoder, as the archive tree lists it.
    pvArchiveListing listing;
    pvListArchive(where.archivePath, where.kind, listing);
    found = LookUpSize(file, version, single, member, size);
  }
  return found == Lookup::Found;
}

void pvListArchive(const wxString& path, pvArchiveLocation::Kind kind, pvArchiveListing& listing) {
  if (pvIsDecoderProcess()) {
    pvListArchiveHere(path, kind, listing);
    return;
  }
  ListSafely(path, kind, listing);
  RememberSizes(path, listing);
}

static void ListSafely(const wxString& path, pvArchiveLocation::Kind kind,
                       pvArchiveListing& listing) {
  std::vector<unsigned char> bytes;
  switch (pvDecoderPool::Get().ListArchive(path, int(kind), bytes)) {
    case pvDecodeOutcome::Decoded:
      if (!listing.Parse(bytes.data(), bytes.size())) {
        listing = pvArchiveListing();
        listing.status = pvArchiveListing::Status::Failed;
      }
      return;
    case pvDecodeOutcome::Unavailable:
      pvListArchiveHere(path, kind, listing);
      return;
    default:
      listing = pvArchiveListing();
      listing.status = pvArchiveListing::Status::Failed;
      return;
  }
}

pvArchiveRead pvReadArchiveEntry(const wxString& path, pvArchiveLocation::Kind kind,
                                 const std::string& member, size_t limit,
                                 std::vector<unsigned char>& bytes) {
  bytes.clear();
  pvArchiveRead result;
  const std::string file = pvPathBytes(path);
  if (!IsRegularFile(file)) return result;
  if (kind == pvArchiveLocation::Zip) {
    std::string detail;
    if (auto index = pvArchiveZipIndex::Cached(file, detail)) {
      bool tryOther = false;
      result = FromZipIndex(*index, member, limit, bytes, tryOther);
      if (!tryOther) return result;
    }
  }
  const bool single = pvArchiveIsSingle(kind);
  const Utf8Names names;
  // A decoder goes on from where its last read in this archive ended:
  // stepping through a solid 7z or a tar.gz member by member then costs one
  // member each, not everything before it.
  const bool keep = pvIsDecoderProcess();
  const FileVersion version = VersionOf(file);
  if (keep) {
    if (Cursor* cursor = TakeCursor(file, version, single)) {
      std::unique_ptr<Cursor> mine(cursor);
      if (WalkTo(mine->a.get(), single, member, limit, bytes, result, true) == Walk::Found) {
        if (result.outcome == pvArchiveRead::Ok) KeepCursor(std::move(mine));
        return result;
      }
    }
  }
  bool opened = false;
  ArchivePtr a = OpenArchive(file, single, opened);
  if (!a || !opened) {
    result.outcome = a && Recognised(a.get()) ? pvArchiveRead::Damaged : pvArchiveRead::NotArchive;
    if (a) result.detail = ErrorOf(a.get());
    return result;
  }
  const Walk walk = WalkTo(a.get(), single, member, limit, bytes, result, false);
  if (walk == Walk::Found && keep && result.outcome == pvArchiveRead::Ok)
    KeepCursor(std::unique_ptr<Cursor>(new Cursor{file, version, single, std::move(a)}));
  if (walk == Walk::End) result.outcome = pvArchiveRead::NotFound;
  return result;
}
