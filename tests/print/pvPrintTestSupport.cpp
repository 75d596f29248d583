/*
 * Makes the input pictures of printing tests and measures what came out on the page. A printed
 * file goes through an external renderer to a temporary PNG and from there into a top-down array
 * of 0xRRGGBB values; a toolkit image is turned into the same form directly. The search functions
 * then reduce such a raster to a bounding box, which can be expressed as fractions of the page so
 * that results at different resolutions compare.
 */
#include "pvPrintTestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"

namespace {

// Compares channel by channel, since rendering and JPEG shift colours a little. Against 0xFF0000 a
// red of 207 still matches (difference 48) and 206 does not.
bool Near(unsigned a, unsigned b) {
  for (int shift : {0, 8, 16}) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (std::abs(d) > 48) return false;
  }
  return true;
}

}  // namespace

bool pvWriteSolidPicture(const wxString& path, int width, int height, unsigned colour) {
  FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
  if (!dib) return false;
  RGBQUAD fill{};
  fill.rgbRed = BYTE(colour >> 16);
  fill.rgbGreen = BYTE(colour >> 8);
  fill.rgbBlue = BYTE(colour);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) FreeImage_SetPixelColor(dib, unsigned(x), unsigned(y), &fill);
  // The file name alone chooses the format. The last argument of the save is the JPEG quality, 95,
  // or 0 for the default flags of other formats.
  const FREE_IMAGE_FORMAT format = pvFormatFromFileName(pvPathBytes(path).c_str());
  const bool saved =
      FreeImage_Save(format, dib, pvPathBytes(path).c_str(), format == FIF_JPEG ? 95 : 0) != FALSE;
  FreeImage_Unload(dib);
  return saved;
}

bool pvRasterise(const wxString& path, int dpi, pvPageRaster* page, wxString* error) {
  // Both tools must end up writing out + ".png": pdftoppm adds the extension to the name it is
  // given, while gs is told the full name.
  const wxString out = path + ".raster";
  const bool pdf = path.Lower().EndsWith(".pdf");
  wxString command;
  if (pdf) {
    command =
        wxString::Format("pdftoppm -f 1 -l 1 -singlefile -r %d -png \"%s\" \"%s\"", dpi, path, out);
  } else {
    command = wxString::Format(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=png16m -r%d "
        "-sOutputFile=\"%s.png\" \"%s\"",
        dpi, out, path);
  }
  wxArrayString output, errors;
  // A synchronous wxExecute returns the exit code, or -1 if the tool could not be started, so the
  // one test against 0 covers both.
  const long status = wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE);
  const wxString png = out + ".png";
  if (status != 0 || !wxFileName::FileExists(png)) {
    if (error) *error = command + ": " + wxJoin(errors, '\n');
    return false;
  }
  FIBITMAP* loaded = FreeImage_Load(FIF_PNG, pvPathBytes(png).c_str(), 0);
  // The conversion makes a new bitmap with three bytes per pixel, which the pointer step below
  // relies on, so the loaded one is released separately.
  FIBITMAP* rgb = loaded ? FreeImage_ConvertTo24Bits(loaded) : nullptr;
  if (loaded) FreeImage_Unload(loaded);
  // Removed before the result is checked, so a PNG that cannot be read is not left behind either.
  wxRemoveFile(png);
  if (!rgb) {
    if (error) *error = "cannot read " + png;
    return false;
  }
  page->width = int(FreeImage_GetWidth(rgb));
  page->height = int(FreeImage_GetHeight(rgb));
  page->pixels.assign(size_t(page->width) * size_t(page->height), 0);
  for (int y = 0; y < page->height; ++y) {
    // FreeImage keeps the bottom row first.
    const BYTE* line = FreeImage_GetScanLine(rgb, page->height - 1 - y);
    for (int x = 0; x < page->width; ++x) {
      const BYTE* p = line + 3 * x;
      page->pixels[size_t(y) * size_t(page->width) + size_t(x)] =
          unsigned(p[FI_RGBA_RED]) << 16 | unsigned(p[FI_RGBA_GREEN]) << 8 | p[FI_RGBA_BLUE];
    }
  }
  FreeImage_Unload(rgb);
  return true;
}

pvPageRaster pvRasterFromImage(const wxImage& image) {
  pvPageRaster page;
  page.width = image.GetWidth();
  page.height = image.GetHeight();
  page.pixels.resize(size_t(page.width) * size_t(page.height));
  // wxImage holds unpadded RGB triples with the top row first, so one running index fits both
  // arrays.
  const unsigned char* data = image.GetData();
  for (size_t i = 0; i < page.pixels.size(); ++i)
    page.pixels[i] = unsigned(data[3 * i]) << 16 | unsigned(data[3 * i + 1]) << 8 | data[3 * i + 2];
  return page;
}

wxRect pvFindColour(const pvPageRaster& page, unsigned colour, const wxRect& area) {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  // Clipping keeps At() within the pixel array. An area wholly off the page becomes empty, neither
  // loop runs, and right stays at -1.
  const wxRect clipped = area.Intersect(wxRect(0, 0, page.width, page.height));
  for (int y = clipped.GetTop(); y <= clipped.GetBottom(); ++y)
    for (int x = clipped.GetLeft(); x <= clipped.GetRight(); ++x)
      if (Near(page.At(x, y), colour)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return wxRect();
  // Both corners belong to the box: left 10 and right 19 give a width of 10.
  return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

wxRect pvFindPaper(const pvPageRaster& page) {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) == 0xFFFFFF) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return wxRect();
  return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

wxRect2DDouble pvFractionOf(const wxRect& box, const wxRect& page) {
  // A box at x = 60, 50 wide, on a page at x = 10, 200 wide, gives x = 0.25 and width = 0.25. The
  // page needs a non-zero width and height.
  return wxRect2DDouble(double(box.x - page.x) / page.width, double(box.y - page.y) / page.height,
                        double(box.width) / page.width, double(box.height) / page.height);
}
