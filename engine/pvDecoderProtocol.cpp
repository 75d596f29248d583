/*
 * Turns decoder requests and replies into byte frames and back. An encoder builds the whole frame
 * in a string, pvSendAll pushes it into the socket, and the matching reader at the other end pulls
 * it out field by field. Nothing in a frame names its fields, so each reader must take them in the
 * order and widths its encoder wrote. The leading magic alone tells a decode from an archive
 * listing. After any result but Ok the stream may stand in the middle of a frame.
 */
#include "engine/pvDecoderProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kRequestMagic = 0x51525650;      // "PVRQ"
constexpr uint32_t kReplyMagic = 0x50525650;        // "PVRP"
constexpr uint32_t kListRequestMagic = 0x514c5650;  // "PVLQ"
constexpr uint32_t kListReplyMagic = 0x504c5650;    // "PVLP"
// A location or a message longer than this is no real one.
constexpr uint32_t kMaxText = 1u << 20;
constexpr uint32_t kMaxMessages = 10000;

// Copies the value's raw bytes in the machine's own byte order, which suits two processes on one
// machine; T must be a plain type without pointers.
template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length counts bytes and no terminator follows: "abc" takes 4 + 3 = 7 bytes.
void PutText(std::string& out, const std::string& text) {
  Put(out, uint32_t(text.size()));
  out += text;
}

// Reads exactly `size` bytes; waits without end when `deadline` is null.
pvFrameRead ReadExactly(int fd, void* data, size_t size,
                        const std::chrono::steady_clock::time_point* deadline) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    if (deadline) {
      // Measured afresh each round against a fixed end, so a peer that trickles single bytes
      // cannot stretch the wait. The cast drops fractions: 0.6 ms left counts as 0 and times out.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            *deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return pvFrameRead::TimedOut;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, int(std::min<long long>(left, INT_MAX)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return pvFrameRead::Closed;
      // Back to the top, where the remaining time decides; a wait clamped to INT_MAX may end
      // before the deadline.
      if (ready == 0) continue;
    }
    const ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the peer closed its end, even if part of the field had arrived.
    if (got <= 0) return pvFrameRead::Closed;
    at += got;
    size -= size_t(got);
  }
  return pvFrameRead::Ok;
}

template <typename T>
pvFrameRead Get(int fd, T& value, const std::chrono::steady_clock::time_point* deadline) {
  return ReadExactly(fd, &value, sizeof value, deadline);
}

pvFrameRead GetText(int fd, std::string& text,
                    const std::chrono::steady_clock::time_point* deadline) {
  uint32_t length = 0;
  pvFrameRead r = Get(fd, length, deadline);
  if (r != pvFrameRead::Ok) return r;
  // Checked before the string is sized, so a garbled length cannot cause a huge allocation.
  if (length > kMaxText) return pvFrameRead::Malformed;
  text.assign(length, '\0');
  return length == 0 ? pvFrameRead::Ok : ReadExactly(fd, &text[0], length, deadline);
}

}  // namespace

std::string pvEncodeDecoderRequest(const pvDecoderRequest& request) {
  std::string out;
  if (request.listing) {
    Put(out, kListRequestMagic);
    Put(out, request.archiveKind);
    Put(out, request.archiveMemberLimit);
    // Cut to the limit GetText enforces, since a longer text would make the reader refuse the
    // frame.
    PutText(out, request.location.substr(0, kMaxText));
    return out;
  }
  Put(out, kRequestMagic);
  Put(out, uint32_t(request.inArchive ? 1 : 0));
  Put(out, request.width);
  Put(out, request.height);
  Put(out, request.fast);
  Put(out, request.archiveMemberLimit);
  PutText(out, request.location.substr(0, kMaxText));
  return out;
}

std::string pvEncodeDecoderReply(const pvDecoderReply& reply) {
  std::string out;
  Put(out, reply.listing ? kListReplyMagic : kReplyMagic);
  Put(out, uint32_t(reply.hasBitmap ? 1 : 0));
  Put(out, reply.bitmapSize);
  // Messages past the limit are dropped from the end, and the count written is the number that
  // follows.
  const size_t count = std::min<size_t>(reply.messages.size(), kMaxMessages);
  Put(out, uint32_t(count));
  for (size_t i = 0; i < count; ++i) PutText(out, reply.messages[i].substr(0, kMaxText));
  return out;
}

pvFrameRead pvReadDecoderRequest(int fd, pvDecoderRequest& request) {
  uint32_t magic = 0;
  uint32_t inArchive = 0;
  pvFrameRead r = Get(fd, magic, nullptr);
  if (r != pvFrameRead::Ok) return r;
  request = pvDecoderRequest();
  if (magic == kListRequestMagic) {
    request.listing = true;
    // A braced list is evaluated left to right, which keeps the reads in wire order. All of them
    // run before the loop looks at the first result.
    for (pvFrameRead step :
         {Get(fd, request.archiveKind, nullptr), Get(fd, request.archiveMemberLimit, nullptr),
          GetText(fd, request.location, nullptr)}) {
      if (step != pvFrameRead::Ok) return step;
    }
    return pvFrameRead::Ok;
  }
  if (magic != kRequestMagic) return pvFrameRead::Malformed;
  for (pvFrameRead step :
       {Get(fd, inArchive, nullptr), Get(fd, request.width, nullptr),
        Get(fd, request.height, nullptr), Get(fd, request.fast, nullptr),
        Get(fd, request.archiveMemberLimit, nullptr), GetText(fd, request.location, nullptr)}) {
    if (step != pvFrameRead::Ok) return step;
  }
  request.inArchive = inArchive != 0;
  return pvFrameRead::Ok;
}

// The one deadline covers the whole reply, not each field. `reply` is cleared first and may be
// half filled unless Ok is returned.
pvFrameRead pvReadDecoderReply(int fd, std::chrono::steady_clock::time_point deadline,
                               pvDecoderReply& reply) {
  reply = pvDecoderReply();
  uint32_t magic = 0;
  uint32_t hasBitmap = 0;
  uint32_t count = 0;
  pvFrameRead r = Get(fd, magic, &deadline);
  if (r != pvFrameRead::Ok) return r;
  if (magic != kReplyMagic && magic != kListReplyMagic) return pvFrameRead::Malformed;
  reply.listing = magic == kListReplyMagic;
  if ((r = Get(fd, hasBitmap, &deadline)) != pvFrameRead::Ok) return r;
  if ((r = Get(fd, reply.bitmapSize, &deadline)) != pvFrameRead::Ok) return r;
  if ((r = Get(fd, count, &deadline)) != pvFrameRead::Ok) return r;
  if (count > kMaxMessages) return pvFrameRead::Malformed;
  reply.hasBitmap = hasBitmap != 0;
  reply.messages.resize(count);
  for (std::string& message : reply.messages) {
    if ((r = GetText(fd, message, &deadline)) != pvFrameRead::Ok) return r;
  }
  return pvFrameRead::Ok;
}

bool pvSendAll(int fd, const std::string& bytes) {
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would by default
    // end this process. A short send is normal, and the loop goes on with the rest.
    const ssize_t sent = ::send(fd, at, left, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += sent;
    left -= size_t(sent);
  }
  return true;
}
