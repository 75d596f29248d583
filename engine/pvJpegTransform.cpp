#include "engine/pvJpegTransform.h"
#include "engine/pvPathBytes.h"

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

#include <wx/intl.h>

#include "engine/pvFileStamp.h"
#include "engine/pvTempFile.h"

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

// The file a path finally names, so that a link stays a link and the
// temporary file lands next to the real file.
std::string ResolvePath(const wxString& path) {
  const std::string given = pvPathBytes(path);
  char* real = realpath(given.c_str(), nullptr);
  if (!real) return given;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::string FolderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

pvJpegRotateResult FromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return pvJpegRotateResult::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return pvJpegRotateResult::ReadOnlyFolder;
    default:
      return pvJpegRotateResult::Unwritable;
  }
}

// Writes `data` beside `target` and renames it over `target`, with the
// original's permissions, owner and group; the original stays as it was
// unless the rename itself happened. Done, or why not (errno in `error`).
pvJpegRotateResult ReplaceFile(const std::string& target, const struct stat& original,
                               const unsigned char* data, size_t size, int& error) {
  const std::string folder = FolderOf(target);
  pvRemoveStaleTempFiles(folder);
  std::string temporary;
  const int fd = pvCreateTempFile(folder, temporary);
  if (fd < 0) {
    error = errno;
    return FromErrno(error);
  }
  pvJpegRotateResult result = pvJpegRotateResult::Done;
  // Someone else's file stays theirs (as root, or a group member turning a
  // file of the group); where that cannot be, no new file takes its place.
  if (fchown(fd, original.st_uid, original.st_gid) != 0) {
    error = errno;
    result = pvJpegRotateResult::OwnerNotKept;
  } else if (!pvWriteAll(fd, data, size) || fchmod(fd, original.st_mode & 07777) != 0 ||
             fsync(fd) != 0) {
    error = errno;
    result = FromErrno(error);
  }
  if (close(fd) != 0 && result == pvJpegRotateResult::Done) {
    error = errno;
    result = FromErrno(error);
  }
  if (result == pvJpegRotateResult::Done && rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    struct stat place {};
    const bool sticky = stat(folder.c_str(), &place) == 0 && (place.st_mode & S_ISVTX) != 0;
    result = (error == EPERM || error == EACCES) && sticky ? pvJpegRotateResult::StickyFolder
                                                           : FromErrno(error);
  }
  if (result != pvJpegRotateResult::Done) {
    unlink(temporary.c_str());
    return result;
  }
  // Make the rename itself durable; the new file is complete either way.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return pvJpegRotateResult::Done;
}

// Where the orientation value of a JPEG's first Exif block lies.
struct OrientationEntry {
  bool hasExif = false;  // an Exif block was found
  bool found = false;    // it holds a valid orientation entry
  int value = 1;
  size_t offset = 0;  // of the value's two bytes in the file
  bool bigEndian = false;
};

// The orientation tag (0x0112, one SHORT of 1..8) of IFD0 in the TIFF
// structure of an Exif block; 1 when it is missing, of another type or out of
// range. Reads only within [tiff, tiff + size), so the program itself may
// read the tag of any file: the image library's Exif reader is not safe on
// damaged blocks.
int TiffOrientation(const unsigned char* tiff, size_t size,
                    OrientationEntry* entryFound = nullptr) {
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
    const bool valid = type == 3 && values >= 1 && value >= 1 && value <= 8;
    if (valid && entryFound) {
      entryFound->found = true;
      entryFound->value = int(value);
      entryFound->offset = entry + 8;
      entryFound->bigEndian = !little;
    }
    return valid ? int(value) : 1;
  }
  return 1;
}

}  // namespace

namespace {

// Walks the markers before the pixels for the first Exif block; the
// orientation (1 without one) and, when `entry` is given, where it lies.
int FindOrientation(const unsigned char* data, size_t size, OrientationEntry* entry) {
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
      if (entry) entry->hasExif = true;
      const int orientation =
          TiffOrientation(segment + sizeof kExif, segmentSize - sizeof kExif, entry);
      if (entry && entry->found) entry->offset += size_t(segment + sizeof kExif - data);
      return orientation;
    }
    at += 2 + length;
  }
  return 1;
}

// The file with a new Exif block that holds only `orientation`, placed
// right after the start marker (after a JFIF block, which must come first).
std::vector<unsigned char> WithOrientationBlock(const std::vector<unsigned char>& jpeg,
                                                int orientation) {
  size_t at = 2;
  if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
    const size_t length = size_t(jpeg[4]) << 8 | jpeg[5];
    if (length >= 2 && length <= jpeg.size() - 4) at = 4 + length;
  }
  const unsigned char block[] = {
      0xFF, 0xE1,
      0x00, 34,  // APP1, length
      'E',  'x',
      'i',  'f',
      0,    0,  // Exif header
      'M',  'M',
      0x00, 0x2A,
      0x00, 0x00,
      0x00, 0x08,  // TIFF header, IFD0 at 8
      0x00, 0x01,  // one entry
      0x01, 0x12,
      0x00, 0x03,
      0x00, 0x00,
      0x00, 0x01,  // Orientation, SHORT, 1
      0x00, (unsigned char)orientation,
      0x00, 0x00,  // the value
      0x00, 0x00,
      0x00, 0x00,  // no next IFD
  };
  std::vector<unsigned char> out(jpeg.begin(), jpeg.begin() + long(at));
  out.insert(out.end(), std::begin(block), std::end(block));
  out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
  return out;
}

// Rewrites the two bytes of the orientation value in place: the file stays
// the same file, with its names, owner and group.
pvJpegRotateResult WriteOrientationInPlace(const std::string& target, const OrientationEntry& entry,
                                           int orientation, int& error) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return error == EACCES || error == EPERM ? pvJpegRotateResult::ReadOnlyFile : FromErrno(error);
  }
  const unsigned char value[2] = {entry.bigEndian ? (unsigned char)0 : (unsigned char)orientation,
                                  entry.bigEndian ? (unsigned char)orientation : (unsigned char)0};
  bool ok = pwrite(fd, value, 2, off_t(entry.offset)) == 2 && fsync(fd) == 0;
  if (!ok) error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok ? pvJpegRotateResult::DoneByOrientation : FromErrno(error);
}

}  // namespace

int pvJpegOrientation(const unsigned char* data, size_t size) {
  return FindOrientation(data, size, nullptr);
}

int pvTurnedOrientation(int orientation, bool clockwise) {
  // Each cycle lists the orientations a picture passes through when turned
  // clockwise: plain ones, and mirrored ones (a mirror, then 0 to 3 turns).
  static const int kPlain[4] = {1, 6, 3, 8};
  static const int kMirrored[4] = {2, 7, 4, 5};
  for (const int* cycle : {kPlain, kMirrored}) {
    for (int i = 0; i < 4; ++i) {
      if (cycle[i] == orientation) return cycle[(i + (clockwise ? 1 : 3)) % 4];
    }
  }
  return clockwise ? 6 : 8;
}

int pvLosslessRotationOp(int orientation, bool clockwise) {
  // Orientations 2, 4, 5 and 7 include a mirror; a mirror turns a rotation
  // of the stored pixels into the opposite rotation on screen.
  const bool mirrored =
      orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
  return clockwise != mirrored ? TJXOP_ROT90 : TJXOP_ROT270;
}

pvJpegRotateResult pvRotateJpegFile(const wxString& path, bool clockwise, int* errorOut) {
  int error = 0;
  const pvJpegRotateResult result = [&] {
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

    // The screen shows the version last decoded: another one is not turned
    // on its strength.
    pvFileStamp shown;
    pvFileStamp now;
    now.device = info.st_dev;
    now.inode = info.st_ino;
    now.size = info.st_size;
    now.modified = info.st_mtim;
    if (pvDecodedStamp(path, shown) && shown != now) return pvJpegRotateResult::Changed;
    // A file the user made read-only is not ours to replace.
    // (Root may write anything; a file without any write permission still
    // counts as read-only for it.)
    if ((info.st_mode & 0222) == 0) return pvJpegRotateResult::ReadOnlyFile;
    if (access(target.c_str(), W_OK) != 0) {
      return errno == EROFS ? pvJpegRotateResult::ReadOnlyFolder : pvJpegRotateResult::ReadOnlyFile;
    }

    tjhandle handle = tjInitTransform();
    if (!handle) return pvJpegRotateResult::NotJpeg;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, source.data(), static_cast<unsigned long>(source.size()),
                            &width, &height, &subsampling, &colourspace) != 0) {
      tjDestroy(handle);
      return pvJpegRotateResult::NotJpeg;
    }
    OrientationEntry entry;
    const int orientation = FindOrientation(source.data(), source.size(), &entry);

    // Why the pixels cannot be turned in a new file, if they cannot.
    pvJpegRotateResult obstacle = pvJpegRotateResult::Done;
    if (info.st_nlink > 1) {
      obstacle = pvJpegRotateResult::HardLinked;
    } else {
      tjtransform transform{};
      transform.op = pvLosslessRotationOp(orientation, clockwise);
      transform.options = TJXOPT_PERFECT;
      unsigned char* turned = nullptr;
      unsigned long turnedSize = 0;
      const int status =
          tjTransform(handle, source.data(), static_cast<unsigned long>(source.size()), 1, &turned,
                      &turnedSize, &transform, 0);
      if (status != 0 || !turned || turnedSize == 0) {
        obstacle = pvJpegRotateResult::NotPerfect;
      } else {
        obstacle = ReplaceFile(target, info, turned, turnedSize, error);
      }
      tjFree(turned);
    }
    tjDestroy(handle);
    if (obstacle == pvJpegRotateResult::Done) return obstacle;
    const bool anotherWay = obstacle == pvJpegRotateResult::NotPerfect ||
                            obstacle == pvJpegRotateResult::HardLinked ||
                            obstacle == pvJpegRotateResult::OwnerNotKept ||
                            obstacle == pvJpegRotateResult::StickyFolder;
    if (!anotherWay) return obstacle;

    // The turn is kept without touching the pixels: by the orientation tag.
    const int turnedOrientation = pvTurnedOrientation(orientation, clockwise);
    if (entry.found) {
      error = 0;
      return WriteOrientationInPlace(target, entry, turnedOrientation, error);
    }
    if (obstacle == pvJpegRotateResult::NotPerfect && !entry.hasExif) {
      const std::vector<unsigned char> tagged = WithOrientationBlock(source, turnedOrientation);
      error = 0;
      const pvJpegRotateResult written =
          ReplaceFile(target, info, tagged.data(), tagged.size(), error);
      return written == pvJpegRotateResult::Done ? pvJpegRotateResult::DoneByOrientation : written;
    }
    return obstacle;
  }();
  if (result == pvJpegRotateResult::Done || result == pvJpegRotateResult::DoneByOrientation) {
    // What is shown now is the file as it is now.
    pvFileStamp stamp;
    if (pvReadFileStamp(path, stamp)) pvRememberDecodedStamp(path, stamp);
  }
  if (errorOut) *errorOut = error;
  return result;
}

wxString pvJpegRotateResultText(pvJpegRotateResult result, const wxString& path, int error) {
  const wxString name = path;
  switch (result) {
    case pvJpegRotateResult::Done:
      return wxString();
    case pvJpegRotateResult::DoneByOrientation:
      return wxString::Format(_("%s turned by its Exif orientation: its pixels cannot be turned "
                                "losslessly in the file"),
                              name);
    case pvJpegRotateResult::Unreadable:
      return wxString::Format(_("Turned on screen only: %s cannot be read"), name);
    case pvJpegRotateResult::NotJpeg:
      return wxString::Format(_("Turned on screen only: %s is not a JPEG file"), name);
    case pvJpegRotateResult::NotPerfect:
      return wxString::Format(_("Turned on screen only: %s cannot be turned losslessly (its size "
                                "is not a whole number of blocks and its Exif block has no "
                                "orientation)"),
                              name);
    case pvJpegRotateResult::Changed:
      return wxString::Format(
          _("Turned on screen only: %s has changed since it was shown; reload it first"), name);
    case pvJpegRotateResult::ReadOnlyFile:
      return wxString::Format(_("Turned on screen only: %s is read-only"), name);
    case pvJpegRotateResult::ReadOnlyFolder:
      return wxString::Format(_("Turned on screen only: the folder of %s cannot be written"), name);
    case pvJpegRotateResult::StickyFolder:
      return wxString::Format(
          _("Turned on screen only: the folder of %s lets only the file's owner replace it"), name);
    case pvJpegRotateResult::DiskFull:
      return wxString::Format(_("Turned on screen only: no room on the disk for %s"), name);
    case pvJpegRotateResult::HardLinked:
      return wxString::Format(_("Turned on screen only: %s has other names (hard links) that a "
                                "new file would leave with the old picture, and no orientation "
                                "tag"),
                              name);
    case pvJpegRotateResult::OwnerNotKept:
      return wxString::Format(_("Turned on screen only: %s belongs to another user, whom a new "
                                "file would not keep, and has no orientation tag"),
                              name);
    case pvJpegRotateResult::Unwritable:
      break;
  }
  return wxString::Format(_("Turned on screen only: %s cannot be written (%s)"), name,
                          wxString::FromUTF8(std::strerror(error)));
}
