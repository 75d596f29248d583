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

/// Everything a zoom mode looks at. Scales apply to the working bitmap,
/// except the fixed scale, which is one against the original picture.
struct pvZoomInput {
  int mode = pvZOOM_AUTO_FIT;
  double currentScale = 10000.0;  ///< the view's scale now
  double fixedScale = 10000.0;    ///< the "Scale" setting, against the original
  wxSize bitmap;                  ///< the working bitmap
  wxSize original;                ///< original-size marker, or the bitmap's size
  wxSize client;                  ///< the view's client area
};

/// The new scale of a zoom, for the working bitmap. 100 %, the fixed scale
/// and the relative steps count against the original picture, so that a
/// reduced decode shows the same as the full picture would (a step of 1000
/// is ten points of the scale the status bar shows). False when the mode
/// has none: a bitmap with a side of 0, or a client area with a side of 0
/// in modes -3, -2 and -1.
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

/// A window side below this many pixels has not been laid out yet: the
/// toolkit gives new windows a size of 1 or 2 until their first layout.
constexpr int pvMinLaidOutSide = 16;
/// Whether both sides of `size` are at least pvMinLaidOutSide.
bool pvLaidOut(wxSize size);

/// The size the view decodes a picture for. In full screen the whole
/// `screen`: a window manager makes a window full screen some time after it
/// is asked, so the client area may still be the earlier, smaller one.
/// Otherwise the `client` area; while that is not laid out, the client area
/// it had when it was last laid out (`previous`; a window manager sizes a
/// window 2 x 1 for a moment when it maps it), else the main window's
/// client area `frameClient`, else the `screen`'s.
wxSize pvDecodeTarget(bool fullScreen, wxSize client, wxSize previous, wxSize frameClient,
                      wxSize screen);

/// Whether a `bitmap` decoded smaller than the picture's `original` size
/// would have to be enlarged to fit `target`, so that decoding it again for
/// `target` shows it sharper: it fits by more than 1 % and 2 pixels larger.
/// False for a picture decoded whole, and for empty sizes.
bool pvNeedsLargerDecode(wxSize target, wxSize bitmap, wxSize original);

/// Status field 5: "%3.0lf%%" of floor(scale / 100 + 0.1).
wxString pvFormatScale(double scale);

/// The scale of a display against the picture itself: `scale` applies to
/// the working bitmap of size `bitmap`, which is a reduced rendition when
/// the picture's `original` size is larger (a reduced decode, a coarse
/// preview). Measured along the original's longer side; `scale` itself when
/// either size is empty.
double pvScaleAgainstOriginal(double scale, wxSize bitmap, wxSize original);

/// The inverse of pvScaleAgainstOriginal: the scale for the working bitmap
/// of size `bitmap` that shows the picture of size `original` at
/// `originalScale`.
double pvScaleForBitmap(double originalScale, wxSize bitmap, wxSize original);

/// Whether showing a `bitmap` that is a reduced rendition of a picture of
/// size `original` at `scale` (for the bitmap) enlarges it, so that the full
/// picture must be decoded to show it sharp.
bool pvZoomNeedsFullPicture(double scale, wxSize bitmap, wxSize original);

/// The picture pixel, in the original picture's pixels, at `point` of a
/// display image of `bitmap` drawn at `scale` (display coordinates, 0 at
/// the display image's top left), kept inside the picture.
wxPoint pvOriginalPixelAt(wxPoint point, double scale, wxSize bitmap, wxSize original);

/// Status field 1 for a byte count: "N B" up to 1023 bytes, then "N KB"
/// (rounded up) up to 9215 KB, then "N MB" (rounded up).
wxString pvFormatByteCount(unsigned long long bytes);

/// Status field 0: a path as it is; for an archive member the text after
/// the location's last ":" (the member path), or the archive's file name when
/// that is empty (a compressed single file).
wxString pvLocationStatusText(const wxString& location, bool inArchive);

// ---------------------------------------------------------------------------
// Input: the wheel, the keys, the zoom about the mouse and the Ctrl-drag.

/// Wheel input turned into whole steps. A mouse notch brings one full wheel
/// delta; touchpads on GTK bring many small parts of one, which only count
/// once they add up to a full delta. One event never makes more than one
/// step, and what is left over after a step is dropped, so that a swipe
/// moves once and a later light touch does not finish an old swipe.
class pvWheelAccumulator {
 public:
  /// Adds one event's `rotation` (positive away from the user) with the
  /// event's full `delta` (0 or less counts as 120) at `timeMs`. Returns +1
  /// for a full delta away from the user, -1 towards, 0 while still
  /// gathering. Input after a pause of more than `pauseMs`, or turning the
  /// other way, starts gathering afresh.
  int Add(int rotation, int delta, long timeMs);
  /// What has been gathered so far.
  int Pending() const { return pending; }

  static constexpr long pauseMs = 400;

 private:
  int pending = 0;
  long lastTime = 0;
  bool any = false;
};

/// The scroll position after a zoom from `oldScale` to `newScale` that keeps
/// the picture point under `mouse` (client coordinates) where it is: `start`
/// is the scroll position (the viewport's position in full screen) before,
/// `oldDisplay`/`oldClient` and `newDisplay`/`newClient` the display and
/// client sizes before and after. A picture smaller than the window is
/// centred, so along such a side nothing can be kept; the result never
/// scrolls past the picture.
wxPoint pvZoomAnchorScroll(wxPoint start, wxPoint mouse, double oldScale, wxSize oldDisplay,
                           wxSize oldClient, double newScale, wxSize newDisplay, wxSize newClient);

/// The crop selection (in 1/10000 of the working bitmap's sides) of a
/// Ctrl-drag from `press` to `release` (client coordinates) on a view
/// scrolled to `start` that draws the display image at `drawOffset` with
/// `scale`. Coordinates are truncated as the view works them out; a drag
/// that leaves the picture gives a selection reaching past it, which the
/// crop cuts to the picture. Empty for a bitmap with a side of 0 or a
/// scale of 0 or below.
wxRect pvSelectionFromDrag(wxPoint press, wxPoint release, wxPoint start, wxPoint drawOffset,
                           double scale, wxSize bitmap);

/// A selection made on a picture that was itself cropped to `outer`, as a
/// selection of the picture `outer` was taken from. An `outer` without area
/// means the picture was whole: `inner` is returned.
wxRect pvComposeSelection(const wxRect& outer, const wxRect& inner);

/// Whether the picture scrolls along each side: it is the picture the main
/// window stands on (`current`) and the scrolled size exceeds the client
/// size on that side.
struct pvScrollSides {
  bool horizontal = false;
  bool vertical = false;
};
pvScrollSides pvPictureScrolls(wxSize client, wxSize virtualSize, bool current);

/// The command (pvCommandId) the view's own key handling sends for
/// `keyCode` (a wxKeyCode), or 0 when the key is left to the window: the
/// arrows scroll a picture that scrolls along their side, else step through
/// the folder in full screen or move in the tree outside it.
int pvViewKeyCommand(int keyCode, pvScrollSides scrolls, bool fullScreen);

/// The command the panes' shared input handler sends for a typed character
/// `unicodeKey` that no accelerator took: the zoom characters of the View
/// menu, which many keyboards type with Shift (on a US keyboard "+" is
/// Shift and "=", "*" Shift and "8"), so that their key, which the
/// accelerators see, is another one. 0 for every other character.
int pvPaneCharCommand(int unicodeKey);

/// The command the panes' shared input handler sends for `keyCode`: the
/// keypad's zoom keys and Escape, and with `pageKeysStep` (the trees, which
/// have no use of their own for them) Page Up and Page Down as previous and
/// next in the folder; 0 for every other key.
int pvPaneKeyCommand(int keyCode, bool pageKeysStep);

#endif
