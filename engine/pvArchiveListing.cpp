/*
 * Packs an archive listing into a flat run of bytes and reads it back, and limits how much a
 * listing may hold. Numbers are copied as they lie in memory, without padding, so writer and
 * reader must agree on byte order and field widths. Serialize and Parse must keep the same field
 * order.
 */
#include "engine/pvArchiveListing.h"

#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x4c535650;  // "PVSL"

template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text) {
  Put(out, uint32_t(text.size()));
  out += text;
}

class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : at(data), end(data + size) {}

  template <typename T>
  bool Get(T& value) {
    if (size_t(end - at) < sizeof value) return false;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return true;
  }

  bool GetText(std::string& text) {
    uint32_t length = 0;
    // The length is compared with the bytes left before anything is copied, so a false length
    // cannot cause a read past the end.
    if (!Get(length) || size_t(end - at) < length) return false;
    text.assign(reinterpret_cast<const char*>(at), length);
    at += length;
    return true;
  }

 private:
  const unsigned char* at;
  const unsigned char* end;
};

}  // namespace

// A refused entry leaves the earlier ones in place and marks the listing as cut short.
bool pvArchiveListing::Add(Entry entry) {
  if (entries.size() >= kMaxEntries || nameBytes + entry.name.size() > kMaxNameBytes) {
    status = Status::TooMany;
    return false;
  }
  nameBytes += entry.name.size();
  entries.push_back(std::move(entry));
  return true;
}

std::string pvArchiveListing::Serialize() const {
  std::string out;
  // The fixed header fields take 4 + 1 + 4 + 8 = 17 bytes, within the 32 added here.
  out.reserve(nameBytes + entries.size() * 20 + detail.size() + 32);
  Put(out, kMagic);
  Put(out, uint8_t(status));
  PutText(out, detail);
  Put(out, uint64_t(entries.size()));
  for (const Entry& entry : entries) {
    PutText(out, entry.name);
    Put(out, uint8_t(entry.type));
    Put(out, uint8_t(entry.encrypted ? 1 : 0));
    Put(out, entry.size);
  }
  return out;
}

bool pvArchiveListing::Parse(const unsigned char* data, size_t size) {
  *this = pvArchiveListing();
  Reader in(data, size);
  uint32_t magic = 0;
  uint8_t statusByte = 0;
  uint64_t count = 0;
  // Failed counts as the highest status, so one added after it would be refused here. The count is
  // checked before it sizes the reserve below.
  if (!in.Get(magic) || magic != kMagic || !in.Get(statusByte) ||
      statusByte > uint8_t(Status::Failed) || !in.GetText(detail) || !in.Get(count) ||
      count > kMaxEntries) {
    return false;
  }
  status = Status(statusByte);
  entries.reserve(size_t(count));
  for (uint64_t i = 0; i < count; ++i) {
    Entry entry;
    uint8_t type = 0;
    uint8_t encrypted = 0;
    if (!in.GetText(entry.name) || !in.Get(type) || type > uint8_t(EntryType::Other) ||
        !in.Get(encrypted) || !in.Get(entry.size)) {
      // Entries read so far remain, so the caller must go by the return value.
      return false;
    }
    entry.type = EntryType(type);
    entry.encrypted = encrypted != 0;
    nameBytes += entry.name.size();
    entries.push_back(std::move(entry));
  }
  return true;
}
