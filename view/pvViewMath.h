#ifndef PV_VIEW_PVVIEWMATH_H
#define PV_VIEW_PVVIEWMATH_H

// The picture view's arithmetic without a window: zoom modes, display size,
// centring, the full-screen viewport, crop rectangles and the status texts.
// Scales are fixed point with 10000 as 100 %. Pure functions; any thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

/// Zoom mode codes (the "FixedStyle" setting uses the first five); any other
/// value is a relative change added to the current scale.
enum pvZoomMode {
  pvZOOM_FIXED_SCALE = -4,
  pvZOOM_AUTO_FIT = -3,
  pvZOOM_EXTEND = -2,
  pvZOOM_FIT = -1,
  pvZOOM_ORIGINAL = 0,
};

/// Everything a zoom mode looks at.
struct pvZoomInput {
  int mode = pvZOOM_AUTO_FIT;
  double currentScale = 10000.0;  ///< the view's scale now
  double fixedScale = 10000.0;    ///< the "Scale" setting
  wxSize bitmap;                  ///< the working bitmap
  wxSize original;                ///< original-size marker, or the bitmap's size
  wxSize client;                  ///< the view's client area
};

/// The new scale of a zoom. False when the mode has none: a bitmap with a
/// side of 0, or a client area with a side of 0 in modes -3, -2 and -1.
/// The scale may still be 0 or negative (a relative zoom past 0):
/// pvDisplaySizeFor refuses those.
bool pvComputeZoomScale(const pvZoomInput& input, double* scale);

/// Largest display image the view renders: each side at most this many pixels...
constexpr int pvMaxDisplaySide = 32767;
/// ...and at most this many pixels in all (8192 x 8192; 256 MiB as 32-bit
/// pixels, and the toolkit holds a drawable copy besides).
constexpr long long pvMaxDisplayPixels = 1LL << 26;

/// The display size for `bitmap` at `scale` (sides truncated). False when no
/// display image can be made at that scale: a scale of 0 or below, a side
/// that truncates to 0, or a size beyond the limits above.
bool pvDisplaySizeFor(wxSize bitmap, double scale, wxSize* display);

/// Where a display image is drawn in a window: centred along each side on
/// which it is smaller than the window (halves rounded towards zero), else 0.
wxPoint pvCentreOffset(wxSize display, wxSize window);

/// The scroll position that centres a display image larger than the client
/// area: ((display - client) / 2) on each side.
wxPoint pvCentredScroll(wxSize display, wxSize client);

/// The viewport after a zoom: the display image's rectangle cut to the
/// client size, at (0, 0).
wxRect pvInitialViewport(wxSize display, wxSize client);

/// `viewport` with its position kept within 0 .. display - client on each
/// side (0 when the display is the smaller); the size is left alone.
wxRect pvClampViewport(const wxRect& viewport, wxSize display, wxSize client);

/// The part of a `bitmap`-sized picture that a crop selection (left, top,
/// width, height in 1/10000 of the picture's sides) covers, cut to the
/// picture. Empty (zero width or height) when nothing is left.
wxRect pvCropRectangle(wxSize bitmap, const wxRect& selection);

/// Status field 5: "%3.0lf%%" of floor(scale / 100 + 0.1).
wxString pvFormatScale(double scale);

/// Status field 1 for a byte count: "N B" up to 1023 bytes, then "N KB"
/// (rounded up) up to 9215 KB, then "N MB" (rounded up).
wxString pvFormatByteCount(unsigned long long bytes);

/// Status field 0: a path as it is; for an archive member the text after
/// the location's last ":" (the member path), or the archive's file name when
/// that is empty (a compressed single file).
wxString pvLocationStatusText(const wxString& location, bool inArchive);

#endif
