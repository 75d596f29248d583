#ifndef PV_ENGINE_PVARCHIVELISTING_H
#define PV_ENGINE_PVARCHIVELISTING_H

// The entries of one archive as a decoder process lists them, and their
// form on the way back to the program. Names are the archive's bytes (UTF-8
// where the archive says so), in the normal form of pvArchiveNormalName.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class pvArchiveListing {
 public:
  enum class EntryType : uint8_t { File, Folder, Link, SymbolicLink, Device, Pipe, Other };

  struct Entry {
    std::string name;
    EntryType type = EntryType::File;
    uint64_t size = 0;  ///< as the archive declares it
    bool encrypted = false;
  };

  /// How the listing ended. Entries listed before a failure are kept.
  enum class Status : uint8_t {
    Complete,
    CannotOpen,  ///< no such file, not a regular file, or not readable
    NotArchive,  ///< the content is no archive the reader knows
    Damaged,     ///< the archive breaks off or is malformed after `entries`
    TooMany,     ///< more entries than kMaxEntries; the first ones are kept
    Failed,      ///< the decoder died or ran out of time while listing
  };

  /// Entries and name bytes beyond these are not listed: an archive of
  /// millions of empty entries must not take the program's memory.
  static constexpr size_t kMaxEntries = 1000000;
  static constexpr size_t kMaxNameBytes = size_t(64) << 20;

  std::vector<Entry> entries;
  Status status = Status::Complete;
  std::string detail;  ///< the reader's own words on a failure (English), may be empty

  /// Appends an entry unless the limits are reached; false (and status
  /// TooMany) when it is not added.
  bool Add(Entry entry);

  /// The listing as bytes, and back. Parse is false on anything that is not
  /// a listing Serialize made.
  std::string Serialize() const;
  bool Parse(const unsigned char* data, size_t size);

 private:
  size_t nameBytes = 0;
};

#endif
