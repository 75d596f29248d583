#ifndef PV_TESTS_PVFIXTURES_H
#define PV_TESTS_PVFIXTURES_H

#include <wx/string.h>

#include <string>
#include <vector>

/// Writes a test picture of the given size; the format follows the file
/// extension. The content is a colour gradient with a distinct colour in each
/// quadrant (top left red, top right green, bottom left blue, bottom right
/// white), so flips and turns show in the pixels. JPEG quality is 90.
bool pvWritePicture(const wxString& path, int width, int height);

/// Colour of the test picture's quadrant at (x, y) as 0xRRGGBB, to compare
/// what a decoder returns with what pvWritePicture wrote.
unsigned long pvPictureQuadrantColour(int x, int y, int width, int height);

struct pvArchiveEntry {
  wxString name;      ///< member path inside the archive, "/" separated
  std::string bytes;  ///< content; a name ending in "/" makes a folder entry
};

bool pvWriteZip(const wxString& path, const std::vector<pvArchiveEntry>& entries);
bool pvWriteTar(const wxString& path, const std::vector<pvArchiveEntry>& entries);
/// A tar wrapped in gzip (.tar.gz).
bool pvWriteTarGz(const wxString& path, const std::vector<pvArchiveEntry>& entries);
/// One gzip-compressed file.
bool pvWriteGzip(const wxString& path, const std::string& bytes);

std::string pvReadFile(const wxString& path);
bool pvWriteFile(const wxString& path, const std::string& bytes);

/// The shared real-world samples folder, or empty when this checkout has none
/// (tests that need it skip then).
wxString pvRealDataDir();

#endif
