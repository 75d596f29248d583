/*
 * Finds a zip's central directory from the end of the file, turns its records into entries with a
 * map from name to position, and later reads one member by going straight to its local header.
 * Build has to succeed before Find or Read have anything to work on; after that the index is not
 * changed, and Read opens the file anew on each call. Cached keeps the last few built indexes
 * under one mutex and hands them out as shared pointers to const. Sizes and offsets come from the
 * archive itself, so they are compared with the real file size or a fixed limit before they decide
 * a read or an allocation.
 */
#include "engine/pvArchiveZipIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

#include "engine/pvArchiveNaming.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// A central directory larger than this is no real one (a million entries
// with long names stay well below it).
constexpr uint64_t kMaxDirectory = uint64_t(256) << 20;
// Used both for the compressed bytes read at a time and for the most output one inflate call may
// add.
constexpr size_t kChunk = size_t(256) << 10;

// Zip numbers are little-endian and not aligned; putting them together byte by byte works on any
// host.
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t Le64(const unsigned char* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

// Owns one descriptor and closes it on every way out of the caller. A failed open shows up as
// IsRegular returning false, so that is asked before any ReadAt.
class File {
 public:
  explicit File(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd >= 0) ::close(fd);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsRegular(uint64_t& size) const {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = uint64_t(st.st_size);
    return true;
  }

  // Loops because pread may give less than asked for. All or nothing for the caller: an error or
  // the end of the file before `size` bytes gives false, with the buffer partly filled. No file
  // position is shared between reads.
  bool ReadAt(uint64_t offset, void* buffer, size_t size) const {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
      const ssize_t got = ::pread(fd, at, size, off_t(offset));
      if (got <= 0) return false;
      at += got;
      size -= size_t(got);
      offset += uint64_t(got);
    }
    return true;
  }

 private:
  int fd;
};

// A closing slash decides first, whatever system made the entry. For a Unix maker the file mode
// follows: `external` 0xA1FF0000 gives mode 0xA1FF, whose type bits 0xA000 mean a symbolic link.
pvArchiveListing::EntryType TypeOf(uint16_t madeBy, uint32_t external, const std::string& name) {
  using Type = pvArchiveListing::EntryType;
  if (!name.empty() && name.back() == '/') return Type::Folder;
  if ((madeBy >> 8) == 3) {  // Unix: the mode sits in the upper half
    switch ((external >> 16) & S_IFMT) {
      case S_IFLNK:
        return Type::SymbolicLink;
      case S_IFCHR:
      case S_IFBLK:
        return Type::Device;
      case S_IFIFO:
        return Type::Pipe;
      case S_IFSOCK:
        return Type::Other;
      case S_IFDIR:
        return Type::Folder;
      default:
        break;
    }
  }
  // Maker 0 is DOS, where attribute bit 0x10 marks a directory.
  if ((madeBy >> 8) == 0 && (external & 0x10) != 0) return Type::Folder;
  return Type::File;
}

// Grows `bytes` towards `wanted`, never past `cap`: doubling would hold
// twice the limit for a member just over half of it.
void GrowTo(std::vector<unsigned char>& bytes, size_t wanted, size_t cap) {
  if (bytes.capacity() < wanted) {
    // With a capacity of 60, 70 wanted and a cap of 100, doubling would give 120 and the cap makes
    // it 100. `wanted` itself must not exceed `cap`.
    bytes.reserve(std::min(std::max(wanted, bytes.capacity() * 2), cap));
  }
  bytes.resize(wanted);
}

}  // namespace

bool pvArchiveZipIndex::Build(const std::string& filePath, std::string& detail) {
  path = filePath;
  entries.clear();
  byName.clear();
  damaged = truncated = false;
  File file(path);
  if (!file.IsRegular(fileSize)) {
    detail = "cannot open the file";
    return false;
  }
  // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, 22 + 65535 + 20);
  // The 20 bytes beyond record and comment leave room for the zip64 locator, which stands directly
  // in front of the end record.
  std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
  if (tailSize < 22 || !file.ReadAt(fileSize - tailSize, tail.data(), tail.size())) {
    detail = "no zip directory";
    return false;
  }
  long end = -1;
  // Searches from the back, so the last signature in the file is taken. Starting 22 bytes before
  // the end means a whole record fits behind each position tried.
  for (long at = long(tail.size()) - 22; at >= 0; --at) {
    if (Le32(&tail[size_t(at)]) == kEndSignature) {
      end = at;
      break;
    }
  }
  if (end < 0) {
    detail = "no zip directory";
    return false;
  }
  const unsigned char* record = &tail[size_t(end)];
  const uint64_t endOffset = fileSize - tailSize + uint64_t(end);
  uint64_t count = Le16(record + 10);
  uint64_t directorySize = Le32(record + 12);
  uint64_t directoryOffset = Le32(record + 16);
  bool zip64 = false;
  // The plain end record has 16 bits for the count and 32 for size and offset. A zip64 archive
  // keeps the wide values in a second record, whose file offset the locator holds at byte 8. If
  // that record is not where the locator says, the plain values stay in use.
  if (end >= 20 && Le32(&tail[size_t(end) - 20]) == kEnd64LocatorSignature) {
    const uint64_t at = Le64(&tail[size_t(end) - 20 + 8]);
    unsigned char record64[56];
    if (at + 56 <= fileSize && file.ReadAt(at, record64, 56) && Le32(record64) == kEnd64Signature) {
      count = Le64(record64 + 32);
      directorySize = Le64(record64 + 40);
      directoryOffset = Le64(record64 + 48);
      zip64 = true;
    }
  }
  // Data in front of the archive (a self-extractor) moves every offset.
  uint64_t shift = 0;
  // The directory should end where the end record begins. With offset 1000, size 200 and the end
  // record found at 1700, 500 bytes stand in front, and every stored offset is 500 too small.
  if (!zip64 && directoryOffset + directorySize < endOffset)
    shift = endOffset - (directoryOffset + directorySize);
  // Checked before the allocation below, which takes its size from the archive. The last
  // comparison catches a sum that wrapped around.
  if (directorySize > kMaxDirectory || directoryOffset + shift + directorySize > fileSize ||
      directoryOffset + shift + directorySize < directoryOffset) {
    detail = "the zip directory lies outside the file";
    return false;
  }
  std::vector<unsigned char> directory(static_cast<size_t>(directorySize));
  if (!directory.empty() &&
      !file.ReadAt(directoryOffset + shift, directory.data(), directory.size())) {
    detail = "cannot read the zip directory";
    return false;
  }
  // `count` is only a claim of the archive, so the reservation is held to the most entries that
  // can be kept.
  entries.reserve(size_t(std::min<uint64_t>(count, pvArchiveListing::kMaxEntries)));
  size_t at = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (entries.size() >= pvArchiveListing::kMaxEntries) {
      truncated = true;
      break;
    }
    // `at` never passes the directory's size, because the length check below precedes each
    // advance; the subtraction therefore cannot wrap. 46 bytes is the fixed part of a record.
    if (directory.size() - at < 46 || Le32(&directory[at]) != kCentralSignature) {
      damaged = true;
      break;
    }
    const unsigned char* p = &directory[at];
    const size_t nameLength = Le16(p + 28);
    const size_t extraLength = Le16(p + 30);
    const size_t commentLength = Le16(p + 32);
    if (directory.size() - at - 46 < nameLength + extraLength + commentLength) {
      damaged = true;
      break;
    }
    Entry entry;
    const uint16_t madeBy = Le16(p + 4);
    entry.flags = Le16(p + 8);
    entry.method = Le16(p + 10);
    entry.compressedSize = Le32(p + 20);
    entry.size = Le32(p + 24);
    entry.localOffset = Le32(p + 42);
    std::string name(reinterpret_cast<const char*>(p + 46), nameLength);
    const unsigned char* extra = p + 46 + nameLength;
    for (size_t e = 0; e + 4 <= extraLength;) {
      // Each extra field is an id, a length and that many bytes. The 0x7075 name counts only when
      // its checksum matches the name bytes of this record, so one that belongs to an earlier name
      // is ignored.
      const uint16_t id = Le16(extra + e);
      const size_t length = Le16(extra + e + 2);
      if (e + 4 + length > extraLength) break;
      const unsigned char* field = extra + e + 4;
      if (id == 0x0001) {
        size_t f = 0;
        // The zip64 field holds only the values whose 32-bit place is filled with ones, in this
        // order, so `f` moves on only past a value taken. If just the offset overflowed, it stands
        // at byte 0 of the field.
        if (entry.size == 0xffffffffu && f + 8 <= length) entry.size = Le64(field + f), f += 8;
        if (entry.compressedSize == 0xffffffffu && f + 8 <= length)
          entry.compressedSize = Le64(field + f), f += 8;
        if (entry.localOffset == 0xffffffffu && f + 8 <= length)
          entry.localOffset = Le64(field + f), f += 8;
      } else if (id == 0x7075 && length >= 5 && field[0] == 1 &&
                 Le32(field + 1) == uint32_t(::crc32(0, p + 46, uInt(nameLength)))) {
        // The name in UTF-8, stored beside a name in the maker's code page.
        name.assign(reinterpret_cast<const char*>(field + 5), length - 5);
      }
      e += 4 + length;
    }
    // Typed by the name as stored, before it is brought to normal form, because the closing slash
    // tells a folder.
    entry.type = TypeOf(madeBy, Le32(p + 38), name);
    entry.localOffset += shift;
    entry.name = pvArchiveNormalName(name);
    at += 46 + nameLength + extraLength + commentLength;
    // emplace leaves an existing name alone, which makes the first of two equal names win.
    // Positions are stored, not pointers, since `entries` may move as it grows.
    byName.emplace(entry.name, entries.size());
    entries.push_back(std::move(entry));
  }
  return true;
}

// The pointer leads into `entries` and holds until the next Build or the end of the index.
const pvArchiveZipIndex::Entry* pvArchiveZipIndex::Find(const std::string& name) const {
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : &entries[found->second];
}

// What the directory already rules out (password, method, declared size) is answered before the
// file is opened. The declared size is not relied on afterwards; the bytes that really arrive are
// counted against `limit`.
pvArchiveZipIndex::ReadResult pvArchiveZipIndex::Read(const Entry& entry, size_t limit,
                                                      std::vector<unsigned char>& bytes,
                                                      bool& atLeast, std::string& detail) const {
  bytes.clear();
  atLeast = false;
  if (entry.Encrypted()) return ReadResult::Encrypted;
  if (entry.method != 0 && entry.method != 8) return ReadResult::Unsupported;
  if (entry.size > limit) return ReadResult::TooLarge;
  File file(path);
  uint64_t size = 0;
  if (!file.IsRegular(size)) return ReadResult::CannotOpen;
  unsigned char local[30];
  if (entry.localOffset + 30 > size || !file.ReadAt(entry.localOffset, local, 30) ||
      Le32(local) != kLocalSignature) {
    detail = "the member's header is missing";
    return ReadResult::Damaged;
  }
  // The lengths come from the local header, not the directory, as its extra data may have another
  // length than the directory's.
  const uint64_t start = entry.localOffset + 30 + Le16(local + 26) + Le16(local + 28);
  if (start > size) {
    detail = "the member breaks off";
    return ReadResult::Damaged;
  }
  // A member cut short by the end of the file gives what there is of it.
  const uint64_t available = std::min(entry.compressedSize, size - start);
  // The one byte over the limit tells a member of exactly `limit` bytes from a longer one.
  const size_t cap = limit + 1;

  if (entry.method == 0) {
    if (available > limit) {
      atLeast = true;
      return ReadResult::TooLarge;
    }
    bytes.resize(size_t(available));
    if (!bytes.empty() && !file.ReadAt(start, bytes.data(), bytes.size())) {
      bytes.clear();
      detail = "cannot read the member";
      return ReadResult::Damaged;
    }
    return ReadResult::Ok;
  }

  z_stream z{};
  // Negative window bits select raw deflate data, which is how zip stores it, without zlib's
  // header and checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return ReadResult::Damaged;
  std::vector<unsigned char> input(kChunk);
  uint64_t consumed = 0;
  size_t used = 0;
  int status = Z_OK;
  ReadResult result = ReadResult::Ok;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      const size_t want = size_t(std::min<uint64_t>(kChunk, available - consumed));
      // No compressed bytes are left though the stream has not ended: what was inflated so far is
      // kept and judged after the loop.
      if (want == 0) break;
      if (!file.ReadAt(start + consumed, input.data(), want)) break;
      consumed += want;
      z.next_in = input.data();
      z.avail_in = uInt(want);
    }
    // With a limit of 307200 the cap is 307201: the first pass has room for 262144 bytes, and
    // later ones share the remaining 45057.
    const size_t room = std::min(kChunk, cap - used);
    if (room == 0) {
      atLeast = true;
      result = ReadResult::TooLarge;
      break;
    }
    GrowTo(bytes, used + room, cap);
    z.next_out = bytes.data() + used;
    z.avail_out = uInt(room);
    status = inflate(&z, Z_NO_FLUSH);
    used += room - z.avail_out;
    // Not damage: inflate only ran out of input. The next pass refills it or stops when nothing is
    // left.
    if (status == Z_BUF_ERROR && z.avail_in == 0) continue;
    if (status != Z_OK && status != Z_STREAM_END) {
      detail = z.msg ? z.msg : "the member's data is damaged";
      break;
    }
    if (used > limit) {
      atLeast = true;
      result = ReadResult::TooLarge;
      break;
    }
  }
  inflateEnd(&z);
  if (result == ReadResult::TooLarge) {
    bytes.clear();
    bytes.shrink_to_fit();
    return result;
  }
  bytes.resize(used);
  // A damaged tail still leaves most of a picture worth showing.
  if (used == 0 && status != Z_STREAM_END) {
    // Reached only when not one byte came out. A member that is really empty ends its stream
    // properly and is Ok.
    if (detail.empty()) detail = "the member's data is damaged";
    return ReadResult::Damaged;
  }
  return ReadResult::Ok;
}

std::shared_ptr<const pvArchiveZipIndex> pvArchiveZipIndex::Cached(const std::string& path,
                                                                   std::string& detail) {
  // Device, inode, size and modification time together stand for one version of the file; when any
  // of them differs, the index is built again.
  struct Kept {
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    std::shared_ptr<const pvArchiveZipIndex> index;
  };
  static std::mutex lock;
  static std::list<Kept> kept;
  constexpr size_t kKept = 4;

  struct stat st {};
  // Taken before Build reads the file: if it changes meanwhile, the index is kept under the old
  // stamp and the next call does not match it.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    detail = "cannot open the file";
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->path == path && it->device == st.st_dev && it->inode == st.st_ino &&
          it->size == st.st_size && it->modified.tv_sec == st.st_mtim.tv_sec &&
          it->modified.tv_nsec == st.st_mtim.tv_nsec) {
        kept.splice(kept.begin(), kept, it);
        return kept.front().index;
      }
    }
  }
  // Built outside the lock, so a slow archive does not hold up callers asking for another. Two
  // threads that miss at once may each build one; both results are usable.
  auto index = std::make_shared<pvArchiveZipIndex>();
  if (!index->Build(path, detail)) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  kept.push_front(Kept{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, index});
  // The list runs from last used to longest unused. An index dropped here lives on while a caller
  // still holds it.
  if (kept.size() > kKept) kept.pop_back();
  return index;
}
