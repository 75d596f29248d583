#ifndef PV_ENGINE_PVDECODERPROTOCOL_H
#define PV_ENGINE_PVDECODERPROTOCOL_H

// What the program and a decoder process say to each other over their
// socket. The decoder finds the socket on descriptor 3 and the shared memory
// for results (a memfd) on descriptor 4; its first argument is its memory
// limit in bytes (0: none).
//
// Request: "PVRQ", in-archive flag, width, height, fast factor, archive
// member limit, location (UTF-8). Reply: "PVRP", bitmap flag, size of the
// bitmap block in the shared memory (engine/pvBitmapWire.h), then the
// library's messages (UTF-8), each with its length. Both sides run the same
// build, so numbers go in the machine's byte order.
//
// A listing request ("PVLQ": archive kind, archive path) asks for the
// entries of an archive instead; its reply ("PVLP", same layout) has no
// bitmap, and its size field gives the size of the listing
// (engine/pvArchiveListing.h) in the shared memory.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kDecoderSocketFd = 3;
constexpr int kDecoderMemoryFd = 4;

struct pvDecoderRequest {
  std::string location;  ///< UTF-8
  bool inArchive = false;
  int32_t width = 0;
  int32_t height = 0;
  int32_t fast = 0;
  uint64_t archiveMemberLimit = 0;
  /// A listing request: `location` is the archive's path, `archiveKind` its
  /// pvArchiveLocation::Kind.
  bool listing = false;
  int32_t archiveKind = 0;
};

struct pvDecoderReply {
  bool hasBitmap = false;
  uint64_t bitmapSize = 0;
  std::vector<std::string> messages;  ///< UTF-8
  /// The reply to a listing request: bitmapSize is the listing's size.
  bool listing = false;
};

std::string pvEncodeDecoderRequest(const pvDecoderRequest& request);
std::string pvEncodeDecoderReply(const pvDecoderReply& reply);

/// Result of reading one frame from a descriptor.
enum class pvFrameRead { Ok, Closed, TimedOut, Malformed };

/// Reads one request, waiting as long as it takes (the decoder's side).
pvFrameRead pvReadDecoderRequest(int fd, pvDecoderRequest& request);
/// Reads one reply, giving up at `deadline` (the program's side).
pvFrameRead pvReadDecoderReply(int fd, std::chrono::steady_clock::time_point deadline,
                               pvDecoderReply& reply);

/// Writes all of `bytes`; false when the peer is gone. Never raises SIGPIPE.
bool pvSendAll(int fd, const std::string& bytes);

#endif
