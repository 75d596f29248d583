/*
 * Builds archives on disk and gzip data in memory. Ordinary archives go through libarchive one
 * entry at a time, while the zip and tar files whose headers may declare a false size are put
 * together field by field in strings and written in one go. Hand-made compression runs zlib once
 * over a buffer sized beforehand. The functions share no state, and the ones that write files
 * return false on failure.
 */
#include "pvArchiveTestArchives.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/pvPathBytes.h"
#include "support/pvFixtures.h"

namespace {

// Low byte first, as zip stores its fields: 0x1234 becomes 34 12. Higher bits are dropped.
void Le16(std::string& out, uint32_t v) {
  out += char(v & 0xff);
  out += char((v >> 8) & 0xff);
}
void Le32(std::string& out, uint32_t v) {
  Le16(out, v & 0xffff);
  Le16(out, v >> 16);
}

// Negative window bits give a bare deflate stream without zlib header or checksum, which is what a
// zip member holds. deflateBound makes the buffer large enough for one Z_FINISH call to end the
// stream; total_out then trims it.
std::string RawDeflate(const std::string& bytes) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

bool pvWriteTestArchive(const wxString& path, const std::string& format, const std::string& filter,
                        const std::vector<pvTestMember>& members) {
  std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
  if (archive_write_set_format_by_name(a.get(), format.c_str()) != ARCHIVE_OK) return false;
  if (!filter.empty() && archive_write_add_filter_by_name(a.get(), filter.c_str()) != ARCHIVE_OK)
    return false;
  if (archive_write_open_filename(a.get(), pvPathBytes(path).c_str()) != ARCHIVE_OK) return false;
  for (const pvTestMember& member : members) {
    archive_entry* entry = archive_entry_new();
    // Text names as UTF-8 whatever the locale; other bytes as they are.
    if (!wxString::FromUTF8(member.name.c_str()).empty() || member.name.empty())
      archive_entry_update_pathname_utf8(entry, member.name.c_str());
    else
      archive_entry_copy_pathname(entry, member.name.c_str());
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, 1300000000, 0);
    switch (member.type) {
      case pvTestMember::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // Needed before the header is written, since tar stores the size ahead of the data.
        archive_entry_set_size(entry, la_int64_t(member.bytes.size()));
        break;
      case pvTestMember::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case pvTestMember::SymbolicLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_copy_symlink(entry, member.target.c_str());
        break;
      case pvTestMember::HardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        // A hard link is a regular entry with a link target; it has no size set and gets no data
        // below.
        archive_entry_copy_hardlink(entry, member.target.c_str());
        break;
      case pvTestMember::Device:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 5));
        break;
      case pvTestMember::Pipe:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    const int status = archive_write_header(a.get(), entry);
    archive_entry_free(entry);
    // A warning: a name the format could not convert is stored as bytes.
    if (status < ARCHIVE_WARN) return false;
    if (member.type == pvTestMember::File && !member.bytes.empty() &&
        archive_write_data(a.get(), member.bytes.data(), member.bytes.size()) < 0)
      return false;
  }
  // Closing writes the archive's ending, so a failure here must count as well.
  return archive_write_close(a.get()) == ARCHIVE_OK;
}

bool pvWriteRawZip(const wxString& path, const std::vector<pvRawZipMember>& members) {
  std::string body;
  std::string directory;
  for (const pvRawZipMember& member : members) {
    const std::string data = member.deflate ? RawDeflate(member.bytes) : member.bytes;
    // Taken over the uncompressed bytes, whatever size is declared.
    const uint32_t crc = uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(member.bytes.data()), uInt(member.bytes.size())));
    const uint32_t declared =
        member.declaredSize < 0 ? uint32_t(member.bytes.size()) : uint32_t(member.declaredSize);
    // Start of this member's local header, so it is taken before body grows. If the first member
    // is named "a" and stores 3 bytes, the second starts at 30 + 1 + 3 = 34.
    const uint32_t offset = uint32_t(body.size());
    std::string common;
    Le16(common, 20);                      // version needed
    Le16(common, 0);                       // flags
    Le16(common, member.deflate ? 8 : 0);  // method
    Le32(common, 0);                       // time, date
    Le32(common, crc);
    Le32(common, uint32_t(data.size()));
    Le32(common, declared);
    Le16(common, uint32_t(member.name.size()));
    Le16(common, 0);  // extra
    Le32(body, 0x04034b50);
    body += common + member.name + data;
    Le32(directory, 0x02014b50);
    // An upper byte of 3 marks Unix as the maker, which tells readers to look for a mode in the
    // attributes below.
    Le16(directory, member.unixMode ? (3u << 8) | 20 : 20);  // made by
    directory += common;
    Le16(directory, 0);  // comment
    Le16(directory, 0);  // disk
    Le16(directory, 0);  // internal attributes
    // The mode sits in the upper half: 0100644 is 0x81a4 and gives 0x81a40000.
    Le32(directory, member.unixMode << 16);
    Le32(directory, offset);
    directory += member.name;
  }
  std::string end;
  Le32(end, 0x06054b50);
  Le32(end, 0);
  Le16(end, uint32_t(members.size()));
  Le16(end, uint32_t(members.size()));
  Le32(end, uint32_t(directory.size()));
  // The directory follows body directly, so the length of body is its offset.
  Le32(end, uint32_t(body.size()));
  Le16(end, 0);
  return pvWriteFile(path, body + directory + end);
}

bool pvWriteTarDeclaring(const wxString& path, const std::string& name, uint64_t size,
                         size_t dataBytes) {
  std::string header(512, '\0');
  // At most 99 bytes, so the 100-byte field keeps a closing zero.
  std::memcpy(&header[0], name.data(), std::min<size_t>(name.size(), 99));
  std::memcpy(&header[100], "0000644", 7);
  std::memcpy(&header[108], "0000000", 7);
  std::memcpy(&header[116], "0000000", 7);
  char octal[16];
  // Eleven octal digits: 1000 becomes 00000001750. The size must be below 8 GiB to fit.
  std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
  std::memcpy(&header[124], octal, 11);
  std::memcpy(&header[136], "13000000000", 11);
  header[156] = '0';
  std::memcpy(&header[257], "ustar", 6);
  std::memcpy(&header[263], "00", 2);
  // The checksum counts its own field as eight spaces, so this comes after the other fields and
  // before the sum.
  std::memset(&header[148], ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(octal, sizeof octal, "%06o", sum);
  // Six digits and a zero; the eighth byte stays a space.
  std::memcpy(&header[148], octal, 7);
  return pvWriteFile(path, header + std::string(dataBytes, 'x'));
}

std::string pvGzip(const std::string& bytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
