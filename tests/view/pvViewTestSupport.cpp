/*
 * Reads colours out of FreeImage bitmaps and sets Exif orientations for the picture view's tests.
 * The pixel helpers convert to 24 bits first, so bitmaps of different depths can be compared, and
 * pvViewQuadrants builds on pvViewPixel. The orientation helpers run exiftool through the shell
 * and judge it by its exit status alone.
 */
#include "pvViewTestSupport.h"

#include <wx/utils.h>

#include <cstdlib>
#include <cstring>

namespace {

// Channels from 97 to 159 count as neither high nor low, so such a colour gives "?", as do
// mixtures like yellow. 0xF01020 has the channels 240, 16 and 32 and reads "red".
const char* Snap(unsigned long c) {
  const int r = int((c >> 16) & 0xff), g = int((c >> 8) & 0xff), b = int(c & 0xff);
  auto high = [](int v) { return v >= 160; };
  auto low = [](int v) { return v <= 96; };
  if (high(r) && low(g) && low(b)) return "red";
  if (low(r) && high(g) && low(b)) return "green";
  if (low(r) && low(g) && high(b)) return "blue";
  if (high(r) && high(g) && high(b)) return "white";
  if (low(r) && low(g) && low(b)) return "black";
  return "?";
}

std::string ShellQuote(const wxString& text) {
  std::string quoted = "'";
  for (char c : std::string(text.utf8_str())) {
    // A single-quoted shell string cannot contain a quote, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

unsigned long pvViewPixel(FIBITMAP* dib, int x, int y) {
  if (!dib) return 0;
  const int w = int(FreeImage_GetWidth(dib)), h = int(FreeImage_GetHeight(dib));
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  // The whole bitmap is converted for each pixel read, which suits a few samples but not a scan.
  pvViewBitmap rgb(FreeImage_ConvertTo24Bits(dib));
  if (!rgb) return 0;
  const BYTE* p = FreeImage_GetScanLine(rgb.get(), y) + 3 * x;
  return (unsigned long)(p[FI_RGBA_RED]) << 16 | (unsigned long)(p[FI_RGBA_GREEN]) << 8 |
         p[FI_RGBA_BLUE];
}

std::string pvViewQuadrants(FIBITMAP* dib) {
  if (!dib) return "(null)";
  const int w = int(FreeImage_GetWidth(dib)), h = int(FreeImage_GetHeight(dib));
  std::string out;
  for (const auto& at : {std::make_pair(w / 4, h / 4), std::make_pair(3 * w / 4, h / 4),
                         std::make_pair(w / 4, 3 * h / 4), std::make_pair(3 * w / 4, 3 * h / 4)}) {
    if (!out.empty()) out += ' ';
    out += Snap(pvViewPixel(dib, at.first, at.second));
  }
  return out;
}

bool pvViewSamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (!a || !b) return false;
  pvViewBitmap ra(FreeImage_ConvertTo24Bits(a)), rb(FreeImage_ConvertTo24Bits(b));
  if (!ra || !rb) return false;
  const unsigned w = FreeImage_GetWidth(ra.get()), h = FreeImage_GetHeight(ra.get());
  if (w != FreeImage_GetWidth(rb.get()) || h != FreeImage_GetHeight(rb.get())) return false;
  // Compares 3 * w bytes per row and leaves out the padding that aligns scan lines: at width 5, 15
  // bytes of 16.
  for (unsigned y = 0; y < h; ++y)
    if (std::memcmp(FreeImage_GetScanLine(ra.get(), y), FreeImage_GetScanLine(rb.get(), y),
                    3 * w) != 0)
      return false;
  return true;
}

bool pvViewHaveExiftool() { return std::system("exiftool -ver >/dev/null 2>&1") == 0; }

bool pvViewSetOrientation(const wxString& path, int orientation) {
  // The # makes exiftool take the orientation as a number, and -overwrite_original keeps it from
  // leaving a backup copy beside the picture.
  const std::string command = "exiftool -q -Orientation#=" + std::to_string(orientation) +
                              " -overwrite_original " + ShellQuote(path) + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}
