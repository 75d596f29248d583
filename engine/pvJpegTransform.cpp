#include "engine/pvJpegTransform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the whole regular file behind `fd`; false on any error.
bool ReadAll(int fd, size_t size, std::vector<unsigned char>& bytes) {
  bytes.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The file a path finally names, so that a link stays a link and the
// temporary file lands next to the real file.
std::string ResolvePath(const wxString& path) {
  const std::string given(path.utf8_str());
  char* real = realpath(given.c_str(), nullptr);
  if (!real) return given;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Writes `data` beside `target` and renames it over `target`; the original
// stays as it was unless the rename itself happened.
bool ReplaceFile(const std::string& target, mode_t mode, const unsigned char* data, size_t size) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = folder + "/." + name + ".pvXXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size) && fchmod(fd, mode & 07777) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable; the new file is complete either way.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The orientation tag (0x0112, one SHORT of 1..8) of IFD0 in the TIFF
// structure of an Exif block; 1 when it is missing, of another type or out of
// range. Reads only within [tiff, tiff + size), so the program itself may
// read the tag of any file: the image library's Exif reader is not safe on
// damaged blocks.
int TiffOrientation(const unsigned char* tiff, size_t size) {
  if (size < 8) return 1;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto u16 = [&](size_t at) {
    return little ? unsigned(tiff[at]) | unsigned(tiff[at + 1]) << 8
                  : unsigned(tiff[at]) << 8 | unsigned(tiff[at + 1]);
  };
  auto u32 = [&](size_t at) {
    return little ? u16(at) | uint32_t(u16(at + 2)) << 16 : uint32_t(u16(at)) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const size_t ifd = u32(4);
  if (ifd > size - 2) return 1;
  const size_t count = u16(ifd);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (size < 12 || entry > size - 12) return 1;
    if (u16(entry) != 0x0112) continue;
    const unsigned type = u16(entry + 2);  // 3: SHORT
    const uint32_t values = u32(entry + 4);
    const unsigned value = u16(entry + 8);
    return type == 3 && values >= 1 && value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

}  // namespace

int pvJpegOrientation(const unsigned char* data, size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  size_t at = 2;
  while (size - at >= 4) {
    if (data[at] != 0xFF) return 1;
    const unsigned char marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // Markers without a length.
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    // The pixels begin: no Exif block comes before them.
    if (marker == 0xDA || marker == 0xD9) return 1;
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || length > size - at - 2) return 1;
    const unsigned char* segment = data + at + 4;
    const size_t segmentSize = length - 2;
    static const unsigned char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && segmentSize >= sizeof kExif &&
        std::memcmp(segment, kExif, sizeof kExif) == 0) {
      // Only the first Exif block counts, as for the image library.
      return TiffOrientation(segment + sizeof kExif, segmentSize - sizeof kExif);
    }
    at += 2 + length;
  }
  return 1;
}

int pvLosslessRotationOp(int orientation, bool clockwise) {
  // Orientations 2, 4, 5 and 7 include a mirror; a mirror turns a rotation
  // of the stored pixels into the opposite rotation on screen.
  const bool mirrored =
      orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
  return clockwise != mirrored ? TJXOP_ROT90 : TJXOP_ROT270;
}

pvJpegRotateResult pvRotateJpegFile(const wxString& path, bool clockwise) {
  const std::string target = ResolvePath(path);
  const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return pvJpegRotateResult::Unreadable;
  struct stat info {};
  std::vector<unsigned char> source;
  const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                    static_cast<unsigned long long>(info.st_size) <= ULONG_MAX &&
                    ReadAll(fd, size_t(info.st_size), source);
  close(fd);
  if (!read) return pvJpegRotateResult::Unreadable;

  tjhandle handle = tjInitTransform();
  if (!handle) return pvJpegRotateResult::NotJpeg;
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle, source.data(), static_cast<unsigned long>(source.size()), &width,
                          &height, &subsampling, &colourspace) != 0) {
    tjDestroy(handle);
    return pvJpegRotateResult::NotJpeg;
  }

  tjtransform transform{};
  transform.op = pvLosslessRotationOp(pvJpegOrientation(source.data(), source.size()), clockwise);
  transform.options = TJXOPT_PERFECT;
  unsigned char* turned = nullptr;
  unsigned long turnedSize = 0;
  const int status = tjTransform(handle, source.data(), static_cast<unsigned long>(source.size()),
                                 1, &turned, &turnedSize, &transform, 0);
  tjDestroy(handle);
  if (status != 0 || !turned || turnedSize == 0) {
    tjFree(turned);
    return pvJpegRotateResult::NotPerfect;
  }
  const bool replaced = ReplaceFile(target, info.st_mode, turned, turnedSize);
  tjFree(turned);
  return replaced ? pvJpegRotateResult::Done : pvJpegRotateResult::Unwritable;
}
