#ifndef PV_TESTS_PRINT_PVPRINTTESTSUPPORT_H
#define PV_TESTS_PRINT_PVPRINTTESTSUPPORT_H

// Helpers of the printing tests: solid pictures, rasterising printed
// PostScript and PDF files and finding the picture on a page.

#include <wx/gdicmn.h>
#include <wx/geometry.h>
#include <wx/image.h>
#include <wx/string.h>

#include <vector>

/// Writes a PNG (or JPEG, after the extension) of one colour, 0xRRGGBB.
bool pvWriteSolidPicture(const wxString& path, int width, int height, unsigned colour);

/// A rendered page: its pixels, rows top first.
struct pvPageRaster {
  int width = 0;
  int height = 0;
  std::vector<unsigned> pixels;  // 0xRRGGBB
  unsigned At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

/// Rasterises page 1 of a PostScript or PDF file at `dpi` with ghostscript
/// (PostScript) or pdftoppm (PDF). False, with the reason in `error`, when
/// the tool fails or is missing.
bool pvRasterise(const wxString& path, int dpi, pvPageRaster* page, wxString* error);

/// The raster of a toolkit image.
pvPageRaster pvRasterFromImage(const wxImage& image);

/// The bounding box of the pixels close to `colour` inside `area`; empty
/// when there is none.
wxRect pvFindColour(const pvPageRaster& page, unsigned colour, const wxRect& area);

/// The bounding box of the white pixels (the paper in a preview).
wxRect pvFindPaper(const pvPageRaster& page);

/// `box` as fractions of `page` (x and width over the page's width, y and
/// height over its height).
wxRect2DDouble pvFractionOf(const wxRect& box, const wxRect& page);

#endif
