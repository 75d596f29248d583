#include "engine/pvJpegTransform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/pvFreeImage.h"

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

}  // namespace

int pvJpegOrientation(const unsigned char* data, size_t size) {
  if (!data || size == 0 || size > size_t(INT_MAX)) return 1;
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
  if (!memory) return 1;
  int orientation = 1;
  if (FIBITMAP* header = FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS)) {
    FITAG* tag = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, header, "Orientation", &tag) && tag &&
        FreeImage_GetTagType(tag) == FIDT_SHORT && FreeImage_GetTagCount(tag) >= 1) {
      const WORD value = *static_cast<const WORD*>(FreeImage_GetTagValue(tag));
      if (value >= 1 && value <= 8) orientation = value;
    }
    FreeImage_Unload(header);
  }
  FreeImage_CloseMemory(memory);
  return orientation;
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
