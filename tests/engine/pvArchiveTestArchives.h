#ifndef PV_TESTS_ENGINE_PVARCHIVETESTARCHIVES_H
#define PV_TESTS_ENGINE_PVARCHIVETESTARCHIVES_H

// Archives for the archive tests, written byte for byte as asked: through
// libarchive's writers (every kind the program reads except rar, which no
// free tool writes) and, for hostile zips, by hand.

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct pvTestMember {
  enum Type { File, Folder, SymbolicLink, HardLink, Device, Pipe };
  pvTestMember(std::string name, std::string bytes, Type type = File, std::string target = "")
      : name(std::move(name)), bytes(std::move(bytes)), type(type), target(std::move(target)) {}
  std::string name;  ///< bytes, as stored
  std::string bytes;
  Type type = File;
  std::string target;  ///< links only
};

/// Writes `members` with libarchive: `format` "zip", "7zip", "pax" or
/// "ustar"; `filter` "", "gzip", "bzip2", "xz" or "zstd".
bool pvWriteTestArchive(const wxString& path, const std::string& format, const std::string& filter,
                        const std::vector<pvTestMember>& members);

/// One zip member as the hand-made writer stores it.
struct pvRawZipMember {
  pvRawZipMember(std::string name, std::string bytes, bool deflate = true,
                 int64_t declaredSize = -1, uint32_t unixMode = 0)
      : name(std::move(name)),
        bytes(std::move(bytes)),
        deflate(deflate),
        declaredSize(declaredSize),
        unixMode(unixMode) {}
  std::string name;
  std::string bytes;
  bool deflate = true;
  /// The uncompressed size the headers declare; the real one when negative.
  int64_t declaredSize = -1;
  uint32_t unixMode = 0;  ///< 0: made on MS-DOS, no mode
};

/// Writes a zip by hand (stored or deflated members, sizes as declared).
bool pvWriteRawZip(const wxString& path, const std::vector<pvRawZipMember>& members);

/// A tar holding one member header that declares `size` bytes, followed by
/// `dataBytes` bytes of data (less than declared: the archive is cut).
bool pvWriteTarDeclaring(const wxString& path, const std::string& name, uint64_t size,
                         size_t dataBytes);

/// `bytes` compressed with gzip.
std::string pvGzip(const std::string& bytes);

#endif
