/*
 * Does the picture view's arithmetic without touching a window: zoom scales, display and decode
 * sizes, scroll positions, crop selections, status texts and the command for a key. Scales count
 * 10000 as 100 % and come in two kinds, against the working bitmap and against the original
 * picture; pvScaleForBitmap and pvScaleAgainstOriginal convert between them. A zoom takes its
 * scale from pvComputeZoomScale and its size from pvDisplaySizeFor, and then needs a scroll
 * position that fits the new size. A drag becomes a selection in 1/10000 of the bitmap's sides,
 * which pvCropRectangle turns back into pixels. Just the wheel accumulator keeps state between
 * calls.
 */
#include "view/pvViewMath.h"

#include <wx/defs.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "frame/pvCommandIds.h"

namespace {

// side x 10000 / client side, the ratio the fit modes compare; integer
// arithmetic as the modes are defined, wide enough for any picture.
int64_t Ratio(int side, int clientSide) { return int64_t(side) * 10000 / clientSide; }

// 100000000 / ratio, with a ratio of 0 (a picture thousands of times smaller
// than the window) counted as 1 instead of dividing by zero.
double FitScale(int64_t ratio) { return double(int64_t(100000000) / std::max<int64_t>(ratio, 1)); }

}  // namespace

// The result is against the working bitmap, while fixedScale and a relative step count against the
// original. True does not promise a usable scale: a large negative step can give 0 or less, which
// pvDisplaySizeFor then refuses.
bool pvComputeZoomScale(const pvZoomInput& in, double* scale) {
  const int w = in.bitmap.GetWidth(), h = in.bitmap.GetHeight();
  if (w <= 0 || h <= 0) return false;
  const int cw = in.client.GetWidth(), ch = in.client.GetHeight();
  const bool fitting =
      in.mode == pvZOOM_AUTO_FIT || in.mode == pvZOOM_EXTEND || in.mode == pvZOOM_FIT;
  // Ratio divides by the client sides, so the fit modes need both above 0. The other modes never
  // look at the client area and work before it has a size.
  if (fitting && (cw <= 0 || ch <= 0)) return false;

  switch (in.mode) {
    case pvZOOM_FIXED_SCALE:
      *scale = pvScaleForBitmap(in.fixedScale, in.bitmap, in.original);
      return true;
    case pvZOOM_AUTO_FIT: {
      // q measures the original against the window and c the working bitmap; above 10000 means
      // larger than the window. An 800x600 original decoded to 400x300 in a 1000x1000 client gives
      // q 8000 and c 4000, so the scale is 8000 * 10000 / 4000 = 20000 and the bitmap is drawn 800
      // wide. An original size of 0 makes q 0 and leaves a bitmap that fits at 100 %.
      const int64_t q =
          std::max(Ratio(in.original.GetHeight(), ch), Ratio(in.original.GetWidth(), cw));
      const int64_t c = std::max(Ratio(w, cw), Ratio(h, ch));
      if (q > 10000 || c > 10000)
        *scale = FitScale(c);
      else if (q != 0)
        // The original at 100 %: a reduced decode is enlarged to the size
        // of the picture it stands for, never beyond.
        *scale = double(q * 10000 / std::max<int64_t>(c, 1));
      else
        *scale = 10000.0;
      return true;
    }
    case pvZOOM_ORIGINAL:
      *scale = pvScaleForBitmap(10000.0, in.bitmap, in.original);
      return true;
    // The smaller ratio gives the larger scale, so the picture covers the window and may stick out
    // on one side: 2000x1000 in 1000x1000 has ratios 20000 and 10000 and is shown at 10000.
    case pvZOOM_EXTEND:
      *scale = FitScale(std::min(Ratio(w, cw), Ratio(h, ch)));
      return true;
    // The larger ratio decides, so both sides fit: 2000x1000 in 1000x1000 gives 100000000 / 20000
    // = 5000, shown as 1000x500. Unlike auto fit, this also enlarges a small picture to the
    // window.
    case pvZOOM_FIT:
      *scale = FitScale(std::max(Ratio(w, cw), Ratio(h, ch)));
      return true;
    // Here the mode itself is the step, added to the scale against the original so that a step
    // means the same for a reduced decode. With a 4000x3000 original decoded to 1000x750 at scale
    // 10000, the base is 2500; a step of 500 makes 3000, which is 12000 against the bitmap.
    default:
      *scale = pvScaleForBitmap(
          pvScaleAgainstOriginal(in.currentScale, in.bitmap, in.original) + in.mode, in.bitmap,
          in.original);
      return true;
  }
}

// Leaves display untouched when it returns false.
bool pvDisplaySizeFor(wxSize bitmap, double scale, wxSize* display) {
  // Written as a negation so that a NaN scale is refused too.
  if (!(scale > 0) || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return false;
  const double width = std::trunc(bitmap.GetWidth() * scale / 10000.0);
  const double height = std::trunc(scale * bitmap.GetHeight() / 10000.0);
  // The limits are checked while the sizes are still doubles, because converting a value beyond
  // the range of int is undefined. A side that truncates to 0 is refused as well.
  if (width < 1 || height < 1 || width > pvMaxDisplaySide || height > pvMaxDisplaySide ||
      width * height > double(pvMaxDisplayPixels))
    return false;
  *display = wxSize(int(width), int(height));
  return true;
}

bool pvLaidOut(wxSize size) {
  return size.GetWidth() >= pvMinLaidOutSide && size.GetHeight() >= pvMinLaidOutSide;
}

// Takes the first usable size in order of preference. The previous client size comes before the
// frame's, so a client area that is briefly tiny does not cause a tiny decode. When nothing is
// laid out the client size is returned as it is, so the result can still be unusable.
wxSize pvDecodeTarget(bool fullScreen, wxSize client, wxSize previous, wxSize frameClient,
                      wxSize screen) {
  if (fullScreen && pvLaidOut(screen)) return screen;
  if (pvLaidOut(client)) return client;
  if (pvLaidOut(previous)) return previous;
  if (pvLaidOut(frameClient)) return frameClient;
  return pvLaidOut(screen) ? screen : client;
}

bool pvNeedsLargerDecode(wxSize target, wxSize bitmap, wxSize original) {
  if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || target.GetWidth() <= 0 ||
      target.GetHeight() <= 0)
    return false;
  // Whole: nothing sharper to be had.
  if (original.GetWidth() <= bitmap.GetWidth() && original.GetHeight() <= bitmap.GetHeight())
    return false;
  // The smaller ratio is how far the bitmap can grow before one side meets the target.
  const double fit = std::min(double(target.GetWidth()) / bitmap.GetWidth(),
                              double(target.GetHeight()) / bitmap.GetHeight());
  const int fittedLonger = int(fit * std::max(bitmap.GetWidth(), bitmap.GetHeight()));
  // Both tests must pass, so rounding in a decode does not trigger another one. A 1000x750 bitmap
  // for a 1008x756 target has fit 1.008 and stays; for 1200x900 it has fit 1.2, gains 200 pixels
  // and is decoded again.
  return fit > 1.01 && fittedLonger - std::max(bitmap.GetWidth(), bitmap.GetHeight()) > 2;
}

wxPoint pvCentreOffset(wxSize display, wxSize window) {
  wxPoint offset(0, 0);
  if (display.GetWidth() < window.GetWidth())
    offset.x = (window.GetWidth() - display.GetWidth()) / 2;
  if (display.GetHeight() < window.GetHeight())
    offset.y = (window.GetHeight() - display.GetHeight()) / 2;
  return offset;
}

// Not clamped: a side shorter than the client gives a negative position, which the caller has to
// limit, for instance with pvClampViewport.
wxPoint pvCentredScroll(wxSize display, wxSize client) {
  return wxPoint((display.GetWidth() - client.GetWidth()) / 2,
                 (display.GetHeight() - client.GetHeight()) / 2);
}

wxRect pvInitialViewport(wxSize display, wxSize client) {
  return wxRect(0, 0, std::min(display.GetWidth(), client.GetWidth()),
                std::min(display.GetHeight(), client.GetHeight()));
}

// Moves the viewport but keeps its width and height, so a change of size has to be applied
// separately.
wxRect pvClampViewport(const wxRect& viewport, wxSize display, wxSize client) {
  wxRect clamped = viewport;
  // The lower bound of 0 keeps the range valid for std::clamp when the picture is smaller than the
  // client; the position then becomes 0.
  const int maxX = std::max(0, display.GetWidth() - client.GetWidth());
  const int maxY = std::max(0, display.GetHeight() - client.GetHeight());
  clamped.x = std::clamp(viewport.x, 0, maxX);
  clamped.y = std::clamp(viewport.y, 0, maxY);
  return clamped;
}

// An empty rectangle means that the selection covers no whole pixel. The products are 64-bit
// because a side times 10000 leaves the range of int above about 214000 pixels.
wxRect pvCropRectangle(wxSize bitmap, const wxRect& selection) {
  const int64_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const int64_t cropWidth = w * selection.width / 10000;
  const int64_t cropHeight = h * selection.height / 10000;
  if (w <= 0 || h <= 0 || cropWidth <= 0 || cropHeight <= 0) return wxRect();
  const int64_t left = int64_t(selection.x) * w / 10000;
  const int64_t top = h * selection.y / 10000;
  // A selection dragged past the picture's edge keeps the part on the picture.
  const int64_t x0 = std::clamp<int64_t>(left, 0, w), y0 = std::clamp<int64_t>(top, 0, h);
  // The far edge is counted from the unclamped left, so a part outside the picture is cut off and
  // not shifted inwards. On a 4000 wide bitmap, x -1000 and width 5000 give left -400 and crop
  // width 2000, hence columns 0 to 1600.
  const int64_t x1 = std::clamp<int64_t>(left + cropWidth, 0, w);
  const int64_t y1 = std::clamp<int64_t>(top + cropHeight, 0, h);
  if (x1 <= x0 || y1 <= y0) return wxRect();
  return wxRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// Rounds down after adding a tenth of a percent, which absorbs small losses from the conversions:
// 9995 shows as 100%, 9980 as 99%.
wxString pvFormatScale(double scale) {
  return wxString::Format("%3.0lf%%", std::floor(scale * 100 / 10000 + 0.1));
}

// Uses the original's longer side, where a pixel of rounding in the reduced decode distorts the
// ratio least. A 1000x750 decode of 4000x3000 at 10000 is shown at 2500. With an unknown size the
// scale passes through unchanged.
double pvScaleAgainstOriginal(double scale, wxSize bitmap, wxSize original) {
  if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || original.GetWidth() <= 0 ||
      original.GetHeight() <= 0)
    return scale;
  if (original.GetWidth() >= original.GetHeight())
    return scale * bitmap.GetWidth() / original.GetWidth();
  return scale * bitmap.GetHeight() / original.GetHeight();
}

// The inverse of pvScaleAgainstOriginal; both must choose the same side, or converting there and
// back would drift.
double pvScaleForBitmap(double originalScale, wxSize bitmap, wxSize original) {
  if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || original.GetWidth() <= 0 ||
      original.GetHeight() <= 0)
    return originalScale;
  if (original.GetWidth() >= original.GetHeight())
    return originalScale * original.GetWidth() / bitmap.GetWidth();
  return originalScale * original.GetHeight() / bitmap.GetHeight();
}

bool pvZoomNeedsFullPicture(double scale, wxSize bitmap, wxSize original) {
  const bool reduced =
      original.GetWidth() > bitmap.GetWidth() || original.GetHeight() > bitmap.GetHeight();
  return reduced && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0 && scale > 10000.0;
}

// The point counts from the display image's corner, so scrolling and centring must be taken off
// first. At 2500 against the original, x 100 is column 400. Points outside the picture give the
// nearest edge pixel.
wxPoint pvOriginalPixelAt(wxPoint point, double scale, wxSize bitmap, wxSize original) {
  if (original.GetWidth() <= 0 || original.GetHeight() <= 0) original = bitmap;
  const double shown = pvScaleAgainstOriginal(scale, bitmap, original);
  if (!(shown > 0) || original.GetWidth() <= 0 || original.GetHeight() <= 0) return wxPoint();
  const double x = std::floor(point.x * 10000.0 / shown);
  const double y = std::floor(point.y * 10000.0 / shown);
  return wxPoint(int(std::clamp(x, 0.0, double(original.GetWidth() - 1))),
                 int(std::clamp(y, 0.0, double(original.GetHeight() - 1))));
}

// Rounds up, so 1025 bytes are 2 KB. Megabytes start once the rounded kilobytes reach 9216, which
// is 9 MB.
wxString pvFormatByteCount(unsigned long long bytes) {
  if (bytes > 1023) {
    const unsigned long long kilobytes = (bytes + 1023) / 1024;
    if (kilobytes > 9215) return wxString::Format("%llu MB", (bytes + 1048575) / 1048576);
    return wxString::Format("%llu KB", kilobytes);
  }
  return wxString::Format("%llu B", bytes);
}

wxString pvLocationStatusText(const wxString& location, bool inArchive) {
  if (!inArchive) return location;
  // AfterLast returns the whole string when there is no colon, hence the comparison with location
  // below.
  const wxString member = location.AfterLast(':');
  if (!member.empty() && member != location) return member;
  // "file:///a/x.jpg.gz#gzip:" names no member: show the compressed file.
  wxString archive = location.BeforeFirst('#');
  if (archive.StartsWith("file:")) archive = wxFileName::URLToFileName(archive).GetFullPath();
  return wxFileName(archive).GetFullName();
}

// Collects the small turns of a fine wheel into whole steps: with delta 120, three turns of 40
// return 0, 0 and 1. At most one step comes from a call, and what exceeds delta is dropped, so a
// single turn of 240 is also one step.
int pvWheelAccumulator::Add(int rotation, int delta, long timeMs) {
  if (delta <= 0) delta = 120;
  // A time earlier than the last one counts as a pause, so a clock that jumps back cannot keep an
  // old remainder alive.
  const bool paused = any && (timeMs - lastTime > pauseMs || timeMs < lastTime);
  const bool turned = (pending > 0 && rotation < 0) || (pending < 0 && rotation > 0);
  if (!any || paused || turned) pending = 0;
  any = true;
  lastTime = timeMs;
  pending += rotation;
  if (std::abs(pending) < delta) return 0;
  const int step = pending > 0 ? 1 : -1;
  pending = 0;
  return step;
}

namespace {

// One side of the zoom about the mouse: where the scroll position must go
// so that the picture point under the mouse stays under it.
int AnchorSide(int start, int mouse, double oldScale, int oldDisplay, int oldClient,
               double newScale, int newDisplay, int newClient) {
  // A display image smaller than the client is drawn centred, so its margin is taken off the mouse
  // position before scaling and the new margin is added afterwards.
  const int oldOffset = oldDisplay < oldClient ? (oldClient - oldDisplay) / 2 : 0;
  const int newOffset = newDisplay < newClient ? (newClient - newDisplay) / 2 : 0;
  // The point in picture units of the old display image, carried over to
  // the new one.
  const double point = (start + mouse - oldOffset) * newScale / oldScale;
  // Going from 5000 to 10000 with start 0, mouse 300 and no margins, the point moves from 300 to
  // 600, so the scroll position must be 300.
  const double wanted = std::trunc(point + newOffset - mouse);
  const int limit = std::max(0, newDisplay - newClient);
  return int(std::clamp(wanted, 0.0, double(limit)));
}

}  // namespace

// Only the ratio of the two scales counts, so both must be measured against the same picture size.
wxPoint pvZoomAnchorScroll(wxPoint start, wxPoint mouse, double oldScale, wxSize oldDisplay,
                           wxSize oldClient, double newScale, wxSize newDisplay, wxSize newClient) {
  if (!(oldScale > 0) || !(newScale > 0)) return start;
  return wxPoint(
      AnchorSide(start.x, mouse.x, oldScale, oldDisplay.GetWidth(), oldClient.GetWidth(), newScale,
                 newDisplay.GetWidth(), newClient.GetWidth()),
      AnchorSide(start.y, mouse.y, oldScale, oldDisplay.GetHeight(), oldClient.GetHeight(),
                 newScale, newDisplay.GetHeight(), newClient.GetHeight()));
}

// The corners may be dragged in any order. The result is not clamped and can reach past the
// picture; pvCropRectangle cuts it.
wxRect pvSelectionFromDrag(wxPoint press, wxPoint release, wxPoint start, wxPoint drawOffset,
                           double scale, wxSize bitmap) {
  const int64_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (w <= 0 || h <= 0 || !(scale > 0)) return wxRect();
  // Bitmap pixels per display pixel. At scale 5000 it is 2, so a drag 500 wide covers 1000 pixels,
  // which is 2500 of a 4000 wide bitmap.
  const double f = 10000.0 / scale;
  const int minX = std::min(press.x, release.x), minY = std::min(press.y, release.y);
  // Working-bitmap pixels, truncated.
  const int64_t left = int64_t((minX + start.x - drawOffset.x) * f);
  const int64_t top = int64_t((minY + start.y - drawOffset.y) * f);
  const int64_t width = int64_t(std::abs(press.x - release.x) * f);
  const int64_t height = int64_t(std::abs(press.y - release.y) * f);
  // Then 1/10000 of the bitmap's sides.
  return wxRect(int(left * 10000 / w), int(top * 10000 / h), int(width * 10000 / w),
                int(height * 10000 / h));
}

// Expresses a selection made inside an already cropped picture against the picture before that
// crop: outer x 2000 and width 5000 with inner x 5000 and width 5000 give x 4500 and width 2500.
// An empty outer selection stands for the whole picture.
wxRect pvComposeSelection(const wxRect& outer, const wxRect& inner) {
  if (outer.width <= 0 || outer.height <= 0) return inner;
  const int64_t x = outer.x + int64_t(inner.x) * outer.width / 10000;
  const int64_t y = outer.y + int64_t(inner.y) * outer.height / 10000;
  const int64_t width = int64_t(inner.width) * outer.width / 10000;
  const int64_t height = int64_t(inner.height) * outer.height / 10000;
  return wxRect(int(x), int(y), int(width), int(height));
}

pvScrollSides pvPictureScrolls(wxSize client, wxSize virtualSize, bool current) {
  pvScrollSides sides;
  sides.horizontal = current && client.GetWidth() < virtualSize.GetWidth();
  sides.vertical = current && client.GetHeight() < virtualSize.GetHeight();
  return sides;
}

namespace {

// The keypad's navigation keys (without Num Lock) act as the main ones.
int MainKeyOf(int keyCode) {
  switch (keyCode) {
    case WXK_NUMPAD_END:
      return WXK_END;
    case WXK_NUMPAD_HOME:
      return WXK_HOME;
    case WXK_NUMPAD_PAGEUP:
      return WXK_PAGEUP;
    case WXK_NUMPAD_PAGEDOWN:
      return WXK_PAGEDOWN;
    case WXK_NUMPAD_LEFT:
      return WXK_LEFT;
    case WXK_NUMPAD_UP:
      return WXK_UP;
    case WXK_NUMPAD_RIGHT:
      return WXK_RIGHT;
    case WXK_NUMPAD_DOWN:
      return WXK_DOWN;
    default:
      return keyCode;
  }
}

}  // namespace

// Returns 0 when the key has no command here, including an arrow along a side that scrolls. The
// sides are judged separately: on a picture too wide but not too high, Up and Down still give
// commands.
int pvViewKeyCommand(int keyCode, pvScrollSides scrolls, bool fullScreen) {
  switch (MainKeyOf(keyCode)) {
    case WXK_END:
      return pvID_LAST_IN_DIR;
    case WXK_HOME:
      return pvID_FIRST_IN_DIR;
    case WXK_PAGEUP:
      return pvID_PREV_IN_DIR;
    case WXK_PAGEDOWN:
      return pvID_NEXT_IN_DIR;
    case WXK_LEFT:
      if (scrolls.horizontal) return 0;
      return fullScreen ? pvID_PREV_IN_DIR : pvID_MOVE_LEFT;
    case WXK_UP:
      if (scrolls.vertical) return 0;
      return fullScreen ? pvID_PREV_IN_DIR : pvID_MOVE_UP;
    case WXK_RIGHT:
      if (scrolls.horizontal) return 0;
      return fullScreen ? pvID_NEXT_IN_DIR : pvID_MOVE_RIGHT;
    case WXK_DOWN:
      if (scrolls.vertical) return 0;
      return fullScreen ? pvID_NEXT_IN_DIR : pvID_MOVE_DOWN;
    default:
      return 0;
  }
}

int pvPaneCharCommand(int unicodeKey) {
  switch (unicodeKey) {
    case '+':
      return pvID_ZOOM_IN;
    case '-':
      return pvID_ZOOM_OUT;
    case '*':
      return pvID_ZOOM_100;
    case '/':
      return pvID_ZOOM_FIT;
    case '\\':
      return pvID_ZOOM_EXTEND;
    default:
      return 0;
  }
}

// Handles keys by code where pvPaneCharCommand goes by the typed character. Without pageKeysStep
// the page keys return 0, so the caller can leave them to the pane.
int pvPaneKeyCommand(int keyCode, bool pageKeysStep) {
  switch (keyCode) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      return pageKeysStep ? pvID_PREV_IN_DIR : 0;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      return pageKeysStep ? pvID_NEXT_IN_DIR : 0;
    case WXK_NUMPAD_ADD:
      return pvID_ZOOM_IN;
    case WXK_NUMPAD_SUBTRACT:
      return pvID_ZOOM_OUT;
    case WXK_NUMPAD_MULTIPLY:
      return pvID_ZOOM_100;
    case WXK_NUMPAD_DIVIDE:
      return pvID_ZOOM_FIT;
    case WXK_ESCAPE:
      return pvID_ESCAPE;
    default:
      return 0;
  }
}
