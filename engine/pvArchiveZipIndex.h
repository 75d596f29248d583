#ifndef PV_ENGINE_PVARCHIVEZIPINDEX_H
#define PV_ENGINE_PVARCHIVEZIPINDEX_H

// A zip archive's central directory read once into an index, so that any
// member is found by its name at once and read with one seek: a general
// archive reader walks every entry before the one asked for, which costs
// seconds per member in an archive of a hundred thousand entries. Members
// are inflated here as their bytes arrive and given up at the limit,
// whatever size the archive declares.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/pvArchiveListing.h"

class pvArchiveZipIndex {
 public:
  struct Entry {
    std::string name;  ///< normal form (pvArchiveNormalName)
    pvArchiveListing::EntryType type = pvArchiveListing::EntryType::File;
    uint64_t size = 0;            ///< declared uncompressed size
    uint64_t compressedSize = 0;  ///< declared compressed size
    uint64_t localOffset = 0;     ///< of the local header, corrected for data in front
    uint16_t method = 0;
    uint16_t flags = 0;
    bool Encrypted() const { return (flags & 1) != 0; }
  };

  enum class ReadResult { Ok, TooLarge, Damaged, Encrypted, Unsupported, CannotOpen };

  /// Reads the central directory of the file at `path` (bytes). False when
  /// the file has none (not a zip, or one cut before its end); `detail` says
  /// why. A directory damaged part way keeps the entries before the damage
  /// and sets `damaged`.
  bool Build(const std::string& path, std::string& detail);

  /// The entry named `name` (normal form); null when there is none. The
  /// first of entries stored twice under one name wins.
  const Entry* Find(const std::string& name) const;
  const std::vector<Entry>& Entries() const { return entries; }
  bool Damaged() const { return damaged; }
  bool Truncated() const { return truncated; }

  /// Reads and inflates `entry` into `bytes`, never holding more than
  /// `limit` + 1 bytes of it. TooLarge sets `atLeast` when the limit was
  /// reached while inflating rather than declared. Unsupported: a method
  /// other than stored and deflated, for another reader to try.
  ReadResult Read(const Entry& entry, size_t limit, std::vector<unsigned char>& bytes,
                  bool& atLeast, std::string& detail) const;

  /// The index of the zip at `path`, built once per version of the file and
  /// kept for the next reads (a few archives at a time). Null when Build
  /// fails. Any thread.
  static std::shared_ptr<const pvArchiveZipIndex> Cached(const std::string& path,
                                                         std::string& detail);

 private:
  std::string path;
  uint64_t fileSize = 0;
  std::vector<Entry> entries;
  std::unordered_map<std::string, size_t> byName;
  bool damaged = false;
  bool truncated = false;
};

#endif
