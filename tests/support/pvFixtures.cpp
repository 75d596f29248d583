/*
 * Creates the input files that tests work on: test pictures, zip, tar and gzip archives, and files
 * of raw bytes, and locates a folder of real sample data. The archive writers share one template
 * and stack streams on top of a file stream, which must be closed from the innermost layer
 * outwards. The writers report trouble through a false result, so callers should check it.
 */
#include "support/pvFixtures.h"

#include <wx/filename.h>
#include <wx/tarstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>
#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace {

void EnsureFreeImage() {
  static std::once_flag once;
  std::call_once(once, [] { FreeImage_Initialise(FALSE); });
}

// Entries are written in the order given. The size is passed in advance because a tar header
// precedes its data.
template <typename OutputStream, typename Entry>
bool WriteArchive(wxOutputStream& raw, const std::vector<pvArchiveEntry>& entries) {
  OutputStream archive(raw);
  for (const pvArchiveEntry& e : entries) {
    // A trailing slash marks a folder, whose bytes are ignored.
    if (e.name.EndsWith("/")) {
      if (!archive.PutNextDirEntry(e.name)) return false;
      continue;
    }
    if (!archive.PutNextEntry(e.name, wxDateTime::Now(), wxFileOffset(e.bytes.size())))
      return false;
    archive.Write(e.bytes.data(), e.bytes.size());
    if (archive.LastWrite() != e.bytes.size()) return false;
  }
  // Closing writes the end of the archive, so its result counts too.
  return archive.Close();
}

}  // namespace

// Colours are 0xRRGGBB. An odd size gives the extra column or row to the right or bottom: at width
// 5, column 2 is already right.
unsigned long pvPictureQuadrantColour(int x, int y, int width, int height) {
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  if (!bottom) return right ? 0x00ff00 : 0xff0000;
  return right ? 0xffffff : 0x0000ff;
}

bool pvWritePicture(const wxString& path, int width, int height) {
  EnsureFreeImage();
  const std::string bytes = pvPathBytes(path);
  const char* name = bytes.c_str();
  FREE_IMAGE_FORMAT fif = pvFormatFromFileName(name);
  // Checked before the bitmap is allocated, so there is nothing to release on this path.
  if (fif == FIF_UNKNOWN || width <= 0 || height <= 0) return false;
  FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
  if (!dib) return false;
  for (int y = 0; y < height; ++y) {
    // FreeImage stores the bottom row first.
    BYTE* line = FreeImage_GetScanLine(dib, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const unsigned long c = pvPictureQuadrantColour(x, y, width, height);
      // A faint gradient keeps encoders honest without moving the quadrant colour far.
      const int shade = (x * 16) / width;
      // The shade runs from 0 to 15 and always moves inwards: a full channel drops to 240 at most
      // and an empty one rises to 15, so no byte wraps around.
      auto channel = [&](unsigned v) { return BYTE(v > 0 ? v - shade : shade); };
      line[x * 3 + FI_RGBA_RED] = channel((c >> 16) & 0xff);
      line[x * 3 + FI_RGBA_GREEN] = channel((c >> 8) & 0xff);
      line[x * 3 + FI_RGBA_BLUE] = channel(c & 0xff);
    }
  }
  int flags = 0;
  if (fif == FIF_JPEG) flags = 90;
  FIBITMAP* toSave = dib;
  // Formats that can't store 24 bits get a greyscale copy, which doesn't keep the quadrant
  // colours. That copy is a second bitmap and is released separately.
  if (!FreeImage_FIFSupportsExportBPP(fif, 24)) toSave = FreeImage_ConvertTo8Bits(dib);
  const bool ok = toSave && FreeImage_Save(fif, toSave, name, flags);
  if (toSave && toSave != dib) FreeImage_Unload(toSave);
  FreeImage_Unload(dib);
  return ok;
}

bool pvWriteZip(const wxString& path, const std::vector<pvArchiveEntry>& entries) {
  wxFileOutputStream out(path);
  if (!out.IsOk()) return false;
  return WriteArchive<wxZipOutputStream, wxZipEntry>(out, entries) && out.Close();
}

bool pvWriteTar(const wxString& path, const std::vector<pvArchiveEntry>& entries) {
  wxFileOutputStream out(path);
  if (!out.IsOk()) return false;
  return WriteArchive<wxTarOutputStream, wxTarEntry>(out, entries) && out.Close();
}

bool pvWriteTarGz(const wxString& path, const std::vector<pvArchiveEntry>& entries) {
  wxFileOutputStream out(path);
  if (!out.IsOk()) return false;
  bool ok = false;
  {
    // The inner block ends the gzip stream before the file below it is closed, because the
    // compressor still writes its last data then.
    wxZlibOutputStream gz(out, -1, wxZLIB_GZIP);
    ok = WriteArchive<wxTarOutputStream, wxTarEntry>(gz, entries) && gz.Close();
  }
  return ok && out.Close();
}

bool pvWriteGzip(const wxString& path, const std::string& bytes) {
  wxFileOutputStream out(path);
  if (!out.IsOk()) return false;
  bool ok = false;
  {
    wxZlibOutputStream gz(out, -1, wxZLIB_GZIP);
    gz.Write(bytes.data(), bytes.size());
    ok = gz.LastWrite() == bytes.size() && gz.Close();
  }
  return ok && out.Close();
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string pvReadFile(const wxString& path) {
  std::ifstream in(pvPathBytes(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pvWriteFile(const wxString& path, const std::string& bytes) {
  std::ofstream out(pvPathBytes(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// Returns an empty string when the folder is absent, so callers must test for that before building
// paths from it.
wxString pvRealDataDir() {
  wxFileName dir(wxString::FromUTF8(PV_SOURCE_DIR) + "/../shared/realdata", "");
  dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  const wxString path = dir.GetPath();
  return wxFileName::DirExists(path) ? path : wxString();
}
