/*
 * Turns a bitmap in memory into a finished file and tells the caller which kind of failure stopped
 * it. pvWriteRescaledCopy drives the sequence: find the writer, convert the pixels, correct the
 * metadata, flip the rows, make the folders, write a temporary file, flush it and finally give it
 * its name. The steps before the temporary file can return at once; after it exists, failures are
 * gathered in one result so that the cleanup at the end runs. System errors travel as errno values
 * and are sorted into results by FromErrno.
 */
#include "tasks/pvRescaleOutput.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"
#include "engine/pvTempFile.h"
#include "tasks/pvRescaleRules.h"
#include "tasks/pvRescaleTask.h"
#include "view/pvSaveBitmap.h"

namespace {

// An exhausted quota and a file over the size limit count as lack of space, just like a full disk.
// Errors not listed become the general failure, which the folder steps below turn into
// notWritable.
pvRescaleWrite FromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return pvRescaleWrite::noSpace;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
      return pvRescaleWrite::notWritable;
    default:
      return pvRescaleWrite::failed;
  }
}

// lstat does not follow symbolic links, so a link whose target is gone still counts as an existing
// name.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Makes `folder` and its missing parents (0777 through the umask); 0 or
// the errno of the failure. Without the toolkit, whose failures would be
// logged from the worker's thread.
int MakeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  // Parents come first by recursion. With only /a present, /a/b/c asks for /a/b, which asks for /a
  // and gets 0; then b and c are made in that order. A slash at position 0 ends the climb.
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    const int parent = MakeFolders(folder.substr(0, slash));
    if (parent != 0) return parent;
  }
  // EEXIST is a success here, since another thread or process may have made the folder after the
  // stat above.
  if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return 0;
  return errno;
}

// Gives the finished temporary file its name, over an existing file only
// when replacing; otherwise a name taken meanwhile fails with EEXIST.
int Place(const std::string& temporary, const std::string& target, bool replace) {
  if (replace) return rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // Only the two errors that mean an unsupported call lead on to the hard link. EEXIST has to
  // reach the caller, which uses it to try the next number or to skip.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that kind of rename: a hard link fails on an
  // existing name just the same.
  if (link(temporary.c_str(), target.c_str()) != 0) return errno;
  // After the link both names lead to the same file, so removing the temporary one leaves the copy
  // in place.
  unlink(temporary.c_str());
  return 0;
}

// The JPEG writer takes 1 to 100 as its quality; 90 keeps the copies close
// to their source where the library's default (75) shows blocks, and at that
// quality halving the colour resolution would cost more than the rest.
int SaveFlags(FREE_IMAGE_FORMAT fif) { return fif == FIF_JPEG ? 90 | JPEG_SUBSAMPLING_444 : 0; }

}  // namespace

// Prefers the least loss: the bitmap as it is, then 32 bits when there is transparency, 24 bits, a
// palette of 8 bits, and black and white last. Getting the same pointer back means that nothing
// was converted, which the caller must test before releasing anything.
FIBITMAP* pvConvertForWriting(FIBITMAP* bitmap, int format) {
  const FREE_IMAGE_FORMAT fif = FREE_IMAGE_FORMAT(format);
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  const int bpp = int(FreeImage_GetBPP(bitmap));
  if (FreeImage_FIFSupportsExportType(fif, type) &&
      (type != FIT_BITMAP || FreeImage_FIFSupportsExportBPP(fif, bpp)))
    return bitmap;
  if (!FreeImage_FIFSupportsExportType(fif, FIT_BITMAP)) return nullptr;
  // Transparency is kept where the format holds it.
  const bool alpha =
      FreeImage_IsTransparent(bitmap) || bpp == 32 || type == FIT_RGBA16 || type == FIT_RGBAF;
  if (alpha && FreeImage_FIFSupportsExportBPP(fif, 32)) return FreeImage_ConvertTo32Bits(bitmap);
  if (FreeImage_FIFSupportsExportBPP(fif, 24)) return FreeImage_ConvertTo24Bits(bitmap);
  if (FreeImage_FIFSupportsExportBPP(fif, 8)) {
    // The quantiser is given a 24-bit picture, so an intermediate bitmap is made here and released
    // whether or not quantising succeeds.
    FIBITMAP* colour = FreeImage_ConvertTo24Bits(bitmap);
    if (!colour) return nullptr;
    FIBITMAP* quantised = FreeImage_ColorQuantize(colour, FIQ_WUQUANT);
    FreeImage_Unload(colour);
    return quantised;
  }
  if (FreeImage_FIFSupportsExportBPP(fif, 1)) return FreeImage_Threshold(bitmap, 128);
  return nullptr;
}

void pvPrepareCopyMetadata(FIBITMAP* bitmap) {
  // The library crashes later when one tag is removed by name; the
  // comments are emptied and the others put back instead.
  std::vector<FITAG*> kept;
  FITAG* comment = nullptr;
  if (FIMETADATA* find = FreeImage_FindFirstMetadata(FIMD_COMMENTS, bitmap, &comment)) {
    // The tags are cloned because emptying the comments below destroys the originals. Setting a
    // tag stores a copy of its own, so each clone is deleted after use.
    do {
      const char* key = FreeImage_GetTagKey(comment);
      if (key && std::strcmp(key, "OriginalJPEGWidth") != 0 &&
          std::strcmp(key, "OriginalJPEGHeight") != 0)
        kept.push_back(FreeImage_CloneTag(comment));
    } while (FreeImage_FindNextMetadata(find, &comment));
    FreeImage_FindCloseMetadata(find);
    FreeImage_SetMetadata(FIMD_COMMENTS, bitmap, nullptr, nullptr);
    for (FITAG* tag : kept) {
      if (!tag) continue;
      FreeImage_SetMetadata(FIMD_COMMENTS, bitmap, FreeImage_GetTagKey(tag), tag);
      FreeImage_DeleteTag(tag);
    }
  }
  FITAG* raw = nullptr;
  if (!FreeImage_GetMetadata(FIMD_EXIF_RAW, bitmap, "ExifRaw", &raw) || !raw) return;
  // The block is "Exif\0\0" and a TIFF structure; the orientation is a
  // SHORT in the first directory.
  auto* data = static_cast<unsigned char*>(const_cast<void*>(FreeImage_GetTagValue(raw)));
  const size_t size = FreeImage_GetTagLength(raw);
  // 14 bytes are the 6 of the marker plus the 8 of the TIFF header, so the reads up to tiff[7]
  // stay inside the block.
  if (!data || size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return;
  unsigned char* tiff = data + 6;
  const size_t length = size - 6;
  const bool little = tiff[0] == 'I';
  const auto read16 = [&](size_t at) -> unsigned {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  const auto read32 = [&](size_t at) -> size_t {
    return little ? size_t(read16(at)) | size_t(read16(at + 2)) << 16
                  : size_t(read16(at)) << 16 | size_t(read16(at + 2));
  };
  const size_t directory = read32(4);
  if (directory + 2 > length) return;
  const unsigned entries = read16(directory);
  for (unsigned i = 0; i < entries; ++i) {
    // A directory is a 2-byte count followed by entries of 12 bytes. With the directory at 8, the
    // first entry starts at 10 and its value at 18. An entry reaching past the block ends the
    // search.
    const size_t entry = directory + 2 + size_t(i) * 12;
    if (entry + 12 > length) return;
    if (read16(entry) != 0x0112 || read16(entry + 2) != 3) continue;
    // The value 1 is stored in the block's own byte order, 01 00 for little endian and 00 01 for
    // big endian, directly in the tag's memory.
    tiff[entry + 8] = little ? 1 : 0;
    tiff[entry + 9] = little ? 0 : 1;
  }
  FITAG* orientation = nullptr;
  // The parsed orientation is held separately from the raw block and needs the same change. The
  // type and count are checked because exactly one 16-bit value is put in.
  if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &orientation) && orientation &&
      FreeImage_GetTagType(orientation) == FIDT_SHORT && FreeImage_GetTagCount(orientation) == 1) {
    FITAG* upright = FreeImage_CloneTag(orientation);
    const WORD one = 1;
    FreeImage_SetTagValue(upright, &one);
    FreeImage_SetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", upright);
    FreeImage_DeleteTag(upright);
  }
}

pvRescaleWrite pvWriteRescaledCopy(FIBITMAP*& bitmap, const wxString& path, int whenExists,
                                   const wxString& timesFrom, wxString* written, int* errorOut) {
  int error = 0;
  const auto finish = [&](pvRescaleWrite result) {
    if (errorOut) *errorOut = error;
    return result;
  };
  const FREE_IMAGE_FORMAT fif = pvFormatFromFileName(pvPathBytes(path).c_str());
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif))
    return finish(pvRescaleWrite::noWriter);

  std::string target = pvPathBytes(path);
  // This early test spares the conversion and the writing. A file that appears later is still
  // caught when the copy gets its name.
  if (whenExists == pvRescaleTask::kSkip && Exists(target)) return finish(pvRescaleWrite::skipped);

  FIBITMAP* fitting = pvConvertForWriting(bitmap, fif);
  if (!fitting) return finish(pvRescaleWrite::noWriter);
  // The converted bitmap replaces the caller's through the reference, so the caller is left with
  // exactly one bitmap to release.
  if (fitting != bitmap) {
    FreeImage_Unload(bitmap);
    bitmap = fitting;
  }
  pvPrepareCopyMetadata(bitmap);
  // The library keeps the bottom row first, while the picture arrives top row first. The flip is
  // not undone, so the caller's bitmap stays upside down afterwards.
  FreeImage_FlipVertical(bitmap);

  const std::string folder = pvPathBytes(wxFileName(path).GetPath());
  error = MakeFolders(folder);
  if (error != 0) {
    const pvRescaleWrite result = FromErrno(error);
    return finish(result == pvRescaleWrite::failed ? pvRescaleWrite::notWritable : result);
  }
  std::string temporary;
  // The temporary file lies in the copy's own folder because neither a rename nor a hard link can
  // cross file systems.
  const int fd = pvCreateTempFile(folder, temporary);
  if (fd < 0) {
    error = errno;
    const pvRescaleWrite result = FromErrno(error);
    return finish(result == pvRescaleWrite::failed ? pvRescaleWrite::notWritable : result);
  }
  int writeError = 0;
  const bool saved = pvSaveBitmapToDescriptor(bitmap, fif, fd, SaveFlags(fif), &writeError);
  pvRescaleWrite result = pvRescaleWrite::written;
  // A system error is looked at before the library's answer, so a full disk is not reported as a
  // format that cannot be written.
  if (writeError != 0) {
    error = writeError;
    result = FromErrno(error);
  } else if (!saved) {
    result = pvRescaleWrite::noWriter;
  } else if (fsync(fd) != 0) {
    error = errno;
    result = FromErrno(error);
  }
  // close can still report a failed write. Its error counts only when nothing went wrong before,
  // which keeps the first cause.
  if (close(fd) != 0 && result == pvRescaleWrite::written) {
    error = errno;
    result = FromErrno(error);
  }
  // The times are set before the copy gets its name, so it does not appear under that name with
  // the wrong ones.
  if (result == pvRescaleWrite::written && !timesFrom.empty())
    CopyFileTimes(timesFrom, pvPathFromBytes(temporary));

  if (result == pvRescaleWrite::written) {
    const bool replace = whenExists == pvRescaleTask::kOverwrite;
    std::string name = target;
    // With auto rename, a taken photo.jpg leads to photo_1.jpg, then photo_2.jpg, until a name is
    // free. Each number is added to the original path, so the suffixes do not pile up.
    for (int counter = 1;; ++counter) {
      error = Place(temporary, name, replace);
      if (error == 0) break;
      if (error != EEXIST) {
        result = FromErrno(error);
        break;
      }
      if (whenExists == pvRescaleTask::kSkip) {
        // Finding the name taken is an expected outcome when skipping, so no system error is
        // passed on.
        error = 0;
        result = pvRescaleWrite::skipped;
        break;
      }
      name = pvPathBytes(pvNumberedPath(path, counter));
    }
    if (result == pvRescaleWrite::written && written) *written = pvPathFromBytes(name);
  }
  // On success the temporary name has already gone through the rename or the unlink in Place.
  if (result != pvRescaleWrite::written) unlink(temporary.c_str());
  return finish(result);
}
