#ifndef PV_ENGINE_PVJPEGTRANSFORM_H
#define PV_ENGINE_PVJPEGTRANSFORM_H

// Lossless quarter turns of JPEG files through TurboJPEG. FreeImage as our
// systems ship it has no JPEG transform, so the file is turned in the DCT
// domain here: no generation loss, and the markers (Exif, ICC, comments) are
// kept. Needs no display; any thread, one call per file at a time.

#include <wx/string.h>

#include <cstddef>

/// How a lossless rotation went: Done and DoneByOrientation turned the file,
/// every other value left it untouched and says why.
enum class pvJpegRotateResult {
  Done,               ///< the pixels were turned in the file
  DoneByOrientation,  ///< the file's Exif orientation was turned instead
  Unreadable,         ///< the file could not be read, or is not a regular file
  NotJpeg,            ///< TurboJPEG cannot read it as a JPEG
  NotPerfect,    ///< its size is not a whole number of MCU blocks and no orientation tag can be set
  Changed,       ///< the file is no longer the version last decoded (the one shown)
  ReadOnlyFile,  ///< the file may not be written
  ReadOnlyFolder,  ///< no new file can be made in its folder (or its disk is read-only)
  StickyFolder,    ///< its folder lets only the file's owner replace it
  DiskFull,        ///< no room for the new file
  HardLinked,      ///< it has other names, which a new file would leave behind
  OwnerNotKept,    ///< a new file could not be given the file's owner and group
  Unwritable,      ///< the new file could not be written or renamed for another reason
};

/// A text for the status bar saying what a rotation of `path` did, with
/// `error` (an errno value) for Unwritable; empty for Done. Translated.
wxString pvJpegRotateResultText(pvJpegRotateResult result, const wxString& path, int error);

/// The Exif orientation (1..8) of the JPEG held in `data`; 1 when it has
/// none or the tag cannot be read. Read by the program's own bounded parser,
/// never by the image library, so any file is safe here. Any thread.
int pvJpegOrientation(const unsigned char* data, size_t size);

/// The TurboJPEG operation (TJXOP_ROT90 or TJXOP_ROT270) to apply to the
/// stored pixels so that the picture, as shown after its Exif orientation,
/// turns a quarter turn clockwise (or counter-clockwise). The orientation
/// tag is kept as it is: for the four mirrored orientations (2, 4, 5, 7) a
/// turn of the stored pixels shows the other way round, so the operation is
/// the opposite one. Orientations outside 1..8 count as 1.
int pvLosslessRotationOp(int orientation, bool clockwise);

/// The Exif orientation that shows a picture of orientation `orientation`
/// turned by a quarter turn clockwise (or counter-clockwise).
int pvTurnedOrientation(int orientation, bool clockwise);

/// Turns the JPEG file at `path` by a quarter turn as it is shown, without
/// re-encoding. A symbolic link is followed and the file it names is
/// replaced. The new picture is written to a temporary file in the same
/// folder (pvTempFile.h) and renamed over the original only once it is
/// complete on disk, with the original's permission bits, owner and group,
/// so that a failure or a crash never leaves a damaged original; stale
/// temporary files of ended runs in that folder are removed first.
///
/// Where the pixels cannot be turned so (a size that is not a whole number
/// of blocks, other names of the file, an owner that cannot be kept, a
/// folder that lets only the owner replace it), the Exif orientation value
/// is turned instead: rewritten in place when the file has one (the same
/// file, so links, owner and group stay), or, for a file without any Exif
/// block, a new one carrying the orientation is added. A hard-linked file
/// is never replaced by a new one, since its other names would keep the
/// old picture. A file that is no longer the version last decoded
/// (pvFileStamp.h) is left alone. On anything but Done and
/// DoneByOrientation the file is untouched; `error` receives the system's
/// error for Unwritable.
pvJpegRotateResult pvRotateJpegFile(const wxString& path, bool clockwise, int* error = nullptr);

#endif
