#ifndef PV_ENGINE_PVJPEGTRANSFORM_H
#define PV_ENGINE_PVJPEGTRANSFORM_H

// Lossless quarter turns of JPEG files through TurboJPEG. FreeImage as our
// systems ship it has no JPEG transform, so the file is turned in the DCT
// domain here: no generation loss, and the markers (Exif, ICC, comments) are
// kept. Needs no display; any thread, one call per file at a time.

#include <wx/string.h>

#include <cstddef>

/// Why a lossless rotation did not happen; Done when it did.
enum class pvJpegRotateResult {
  Done,
  Unreadable,  ///< the file could not be read, or is not a regular file
  NotJpeg,     ///< TurboJPEG cannot read it as a JPEG
  NotPerfect,  ///< its size is not a whole number of MCU blocks (or another transform error)
  Unwritable,  ///< the new file could not be written or renamed into place
};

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

/// Turns the JPEG file at `path` by a quarter turn as it is shown, without
/// re-encoding. A symbolic link is followed and the file it names is
/// replaced. The new picture is written to a temporary file in the same
/// folder and renamed over the original only once it is complete on disk,
/// with the original's permission bits, so that a failure or a crash never
/// leaves a damaged original. The result says what happened; on anything but
/// Done the file is untouched.
pvJpegRotateResult pvRotateJpegFile(const wxString& path, bool clockwise);

#endif
