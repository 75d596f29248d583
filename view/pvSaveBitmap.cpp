/*
 * Saves a picture by letting FreeImage encode it through four descriptor callbacks into a
 * temporary file, which then replaces the target by a rename. pvSaveBitmapFile checks format and
 * depth before it touches the disk, and calls itself with a palette copy when colours must be
 * reduced. An Output carries the descriptor into the callbacks and the errno of a failed write
 * back out; FromErrno turns that into a pvSaveResult, which pvSaveResultText words for the user.
 * Each later step runs only while the result is still done, so the first failure is the one
 * reported.
 */
#include "view/pvSaveBitmap.h"

#include <wx/translation.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"
#include "frame/pvFileOperation.h"

namespace {

// The library writes through these, so that every failed write is seen
// (a full disk shows only there) instead of being lost in a stdio buffer.
struct Output {
  int fd = -1;
  // Set by WriteOutput at its first failure; later writes are then refused, so this errno is not
  // overwritten.
  int error = 0;
};

unsigned DLL_CALLCONV ReadOutput(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* out = static_cast<Output*>(handle);
  if (size == 0) return 0;
  const ssize_t n = read(out->fd, buffer, size_t(size) * count);
  // Counts whole items, not bytes: 10 bytes read with a size of 4 give 2. End of file and a read
  // error both give 0.
  return n <= 0 ? 0 : unsigned(n / size);
}

unsigned DLL_CALLCONV WriteOutput(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* out = static_cast<Output*>(handle);
  if (out->error != 0 || size == 0) return 0;
  const char* data = static_cast<const char*>(buffer);
  size_t left = size_t(size) * count;
  while (left > 0) {
    const ssize_t n = write(out->fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno; treating it as a full disk ends the loop, which
      // would otherwise spin.
      out->error = n < 0 ? errno : ENOSPC;
      return 0;
    }
    // A write may take only a part: of 4096 bytes with 1000 taken, the next round offers the
    // remaining 3096.
    data += n;
    left -= size_t(n);
  }
  return count;
}

int DLL_CALLCONV SeekOutput(fi_handle handle, long offset, int origin) {
  auto* out = static_cast<Output*>(handle);
  // The library expects 0 for success, as from fseek, while lseek returns the new offset.
  return lseek(out->fd, offset, origin) == off_t(-1) ? -1 : 0;
}

long DLL_CALLCONV TellOutput(fi_handle handle) {
  return long(lseek(static_cast<Output*>(handle)->fd, 0, SEEK_CUR));
}

pvSaveResult FromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return pvSaveResult::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return pvSaveResult::readOnly;
    case EISDIR:
      return pvSaveResult::isFolder;
    default:
      return pvSaveResult::failed;
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/a.png" gives "/", "/x/a.png" gives "/x", and a bare "a.png" gives "." above.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, so that a link stays a link.
std::string Resolved(const std::string& path) {
  // Null for a file that does not exist yet, whose path is then used as given. The buffer is
  // allocated by realpath and must be freed here.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string result(real);
  std::free(real);
  return result;
}

}  // namespace

bool pvSaveReducesColours(FIBITMAP* bitmap, int fif) {
  if (!bitmap || fif < 0 || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
  const FREE_IMAGE_FORMAT format = FREE_IMAGE_FORMAT(fif);
  const int bpp = int(FreeImage_GetBPP(bitmap));
  // A 24-bit picture saved as GIF passes all three tests; an 8-bit one fails the first.
  return bpp > 8 && !FreeImage_FIFSupportsExportBPP(format, bpp) &&
         FreeImage_FIFSupportsExportBPP(format, 8);
}

namespace {

// A palette copy of a truecolour `bitmap` for a format that holds nothing
// deeper than 8 bits a pixel (GIF); null when `fif` takes `bitmap` as it is
// or no palette picture either.
FIBITMAP* PaletteCopy(FIBITMAP* bitmap, FREE_IMAGE_FORMAT fif) {
  if (!pvSaveReducesColours(bitmap, fif)) return nullptr;
  FIBITMAP* rgb = FreeImage_GetBPP(bitmap) == 24 ? bitmap : FreeImage_ConvertTo24Bits(bitmap);
  if (!rgb) return nullptr;
  // Wu's quantiser: the best of the library's two on photographs and
  // drawings alike, and it keeps a picture of few colours exact.
  FIBITMAP* reduced = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
  // Only the converted copy is released; a 24-bit `bitmap` is used directly and still belongs to
  // the caller.
  if (rgb != bitmap) FreeImage_Unload(rgb);
  return reduced;
}

}  // namespace

pvSaveResult pvSaveBitmapFile(FIBITMAP* bitmap, int format, const wxString& path,
                              const wxString& timesFrom, int* errorOut) {
  int error = 0;
  const auto finish = [&](pvSaveResult result) {
    if (errorOut) *errorOut = error;
    return result;
  };
  const FREE_IMAGE_FORMAT fif = FREE_IMAGE_FORMAT(format);
  if (!bitmap || path.empty()) return finish(pvSaveResult::failed);
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif))
    return finish(pvSaveResult::noWriter);
  FIBITMAP* const palette = PaletteCopy(bitmap, fif);
  if (palette) {
    // Goes one level deep: the copy has 8 bits a pixel, so PaletteCopy returns null for it. Had
    // the reduction failed, the depth check below would answer unsupportedDepth.
    const pvSaveResult result = pvSaveBitmapFile(palette, format, path, timesFrom, &error);
    FreeImage_Unload(palette);
    return finish(result);
  }
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  if (!FreeImage_FIFSupportsExportType(fif, type) ||
      (type == FIT_BITMAP && !FreeImage_FIFSupportsExportBPP(fif, int(FreeImage_GetBPP(bitmap)))))
    return finish(pvSaveResult::unsupportedDepth);

  // Resolved before the folder is derived, so that the temporary file lies beside the real file
  // and the rename stays within one file system.
  const std::string target = Resolved(pvPathBytes(path));
  struct stat original {};
  const bool replacing = stat(target.c_str(), &original) == 0;
  if (replacing && S_ISDIR(original.st_mode)) {
    error = EISDIR;
    return finish(pvSaveResult::isFolder);
  }
  const std::string folder = FolderOf(target);
  pvRemoveStaleTemporaries(pvPathFromBytes(folder));
  std::string temporary;
  const int created = pvCreateTempFile(folder, temporary);
  if (created < 0) {
    error = errno;
    return finish(FromErrno(error));
  }
  close(created);
  Output out;
  // Opened for reading too, because ReadOutput works on the same descriptor.
  out.fd = open(temporary.c_str(), O_RDWR | O_CLOEXEC);
  pvSaveResult result = pvSaveResult::done;
  if (out.fd < 0) {
    error = errno;
    result = FromErrno(error);
  } else {
    int writeError = 0;
    if (!pvSaveBitmapToDescriptor(bitmap, fif, out.fd, 0, &writeError)) {
      error = writeError;
      result = writeError != 0 ? FromErrno(writeError) : pvSaveResult::failed;
    }
    if (result == pvSaveResult::done && replacing) {
      // The owner and group are kept where the system lets us; the
      // permission bits always.
      const int owned = fchown(out.fd, original.st_uid, original.st_gid);
      (void)owned;
      // Comes after fchown, which can clear the set-user and set-group bits. The mask drops the
      // file type: 0100644 becomes 0644.
      if (fchmod(out.fd, original.st_mode & 07777) != 0) {
        error = errno;
        result = FromErrno(error);
      }
    }
    // Without this before the rename, a crash could leave the target's name on a file whose data
    // never reached the disk.
    if (result == pvSaveResult::done && fsync(out.fd) != 0) {
      error = errno;
      result = FromErrno(error);
    }
    // Closing can still report a delayed write error; an earlier failure keeps its own errno.
    if (close(out.fd) != 0 && result == pvSaveResult::done) {
      error = errno;
      result = FromErrno(error);
    }
  }
  // Follows the last write, which would set the modification time anew. A failure here does not
  // fail the save.
  if (result == pvSaveResult::done && !timesFrom.empty())
    CopyFileTimes(timesFrom, pvPathFromBytes(temporary));
  if (result == pvSaveResult::done && rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    result = FromErrno(error);
  }
  if (result != pvSaveResult::done) {
    unlink(temporary.c_str());
    return finish(result);
  }
  // The rename itself on disk too; the new file is whole either way.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return finish(pvSaveResult::done);
}

wxString pvSaveResultText(pvSaveResult result, const wxString& path, int error) {
  switch (result) {
    case pvSaveResult::done:
      return wxString();
    case pvSaveResult::noWriter:
      return wxString::Format(_("Cannot save %s: this format can be read but not written"), path);
    case pvSaveResult::unsupportedDepth:
      return wxString::Format(
          _("Cannot save %s: this format cannot hold the picture's colour depth"), path);
    case pvSaveResult::isFolder:
      return wxString::Format(_("Cannot save %s: it is a folder"), path);
    case pvSaveResult::readOnly:
      return wxString::Format(_("Cannot save %s: its folder cannot be written"), path);
    case pvSaveResult::diskFull:
      return wxString::Format(_("Cannot save %s: no room on the disk"), path);
    case pvSaveResult::failed:
      break;
  }
  // No errno means that no system call failed.
  if (error == 0)
    return wxString::Format(_("Cannot save %s: the image library could not write it"), path);
  return wxString::Format(_("Cannot save %s: %s"), path, wxString::FromUTF8(std::strerror(error)));
}

bool CopyFileTimes(const wxString& source, const wxString& destination) {
  struct stat from {};
  if (stat(pvPathBytes(source).c_str(), &from) != 0) return false;
  // The first entry, the access time, is left alone; the second is the modification time.
  const struct timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
  return utimensat(AT_FDCWD, pvPathBytes(destination).c_str(), times, 0) == 0;
}

// The descriptor stays open and remains the caller's to close.
bool pvSaveBitmapToDescriptor(FIBITMAP* bitmap, int fif, int fd, int flags, int* writeError) {
  Output out;
  out.fd = fd;
  FreeImageIO io{ReadOutput, WriteOutput, SeekOutput, TellOutput};
  const bool written =
      FreeImage_SaveToHandle(FREE_IMAGE_FORMAT(fif), bitmap, &io, &out, flags) != FALSE;
  if (writeError) *writeError = out.error;
  // Both must hold, since the library may report success although a callback's write failed.
  return written && out.error == 0;
}
