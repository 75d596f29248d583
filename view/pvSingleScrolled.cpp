#include "view/pvSingleScrolled.h"

#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <unistd.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

#include "app/pvApp.h"
#include "engine/pvArchiveMember.h"
#include "engine/pvArchiveReader.h"
#include "engine/pvBitmapCache.h"
#include "engine/pvImageEngine.h"
#include "engine/pvJpegTransform.h"
#include "engine/pvLoadThread.h"
#include "engine/pvTrace.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "resources/pvResources.h"
#include "view/pvPictureProblem.h"
#include "view/pvViewMath.h"

namespace {

constexpr int kStatusLocation = 0;
constexpr int kStatusFileSize = 1;
constexpr int kStatusLoadTime = 2;
constexpr int kStatusPictureSize = 4;
constexpr int kStatusScale = 5;
constexpr int kStatusMouse = 6;

constexpr int kFullScreenInitState = 2;
constexpr int kCursorHideMs = 3000;
// A window being dragged larger sends a size event per step; the picture is
// decoded again once they pause.
constexpr int kSharpenDelayMs = 120;
// The main window's size at an ordinary start.
const wxSize kNormalFrameSize(1000, 618);

// The popup menu's submenus and where its external-tool items go.
constexpr int kFileSubmenu = 6000;
constexpr int kToolItemsPosition = 13;

// The labels the slide-show item reads while a show runs or is paused.
const char* const kSlideShowLabel = wxTRANSLATE("&Slide Show\tSPACE");
const char* const kPauseSlideShowLabel = wxTRANSLATE("Pause &Slide Show\tSPACE");
const char* const kContinueSlideShowLabel = wxTRANSLATE("Continue &Slide Show\tSPACE");

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(pvSingleScrolled, wxScrolledWindow)
  EVT_SIZE(pvSingleScrolled::OnSize)
  EVT_MOTION(pvSingleScrolled::OnMotion)
  EVT_TIMER(pvID_VIEW_CURSOR_TIMER, pvSingleScrolled::OnCursorTimer)
  EVT_LEFT_DOWN(pvSingleScrolled::OnPress)
  EVT_LEFT_UP(pvSingleScrolled::OnRelease)
  EVT_KEY_DOWN(pvSingleScrolled::OnKeyDown)
  EVT_MOUSEWHEEL(pvSingleScrolled::OnWheel)
  EVT_CONTEXT_MENU(pvSingleScrolled::OnContextMenu)
  EVT_IDLE(pvSingleScrolled::OnIdle)
wxEND_EVENT_TABLE()
    // clang-format on

    pvSingleScrolled::pvSingleScrolled(pvFrame* frame, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                       "panel"),
      frame(frame),
      host(frame),
      cursorTimer(this, pvID_VIEW_CURSOR_TIMER) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BACKGROUND));
  BuildContextMenu();
  sharpenTimer.Bind(wxEVT_TIMER, &pvSingleScrolled::OnSharpenTimer, this);
}

pvSingleScrolled::~pvSingleScrolled() {
  CancelNormalGeometry();
  cursorTimer.Stop();
  sharpenTimer.Stop();
  if (bitmap) FreeImage_Unload(bitmap);
  delete contextMenu;
}

FIBITMAP* pvSingleScrolled::Fetch(int width, int height, int rotation, int fast,
                                  bool* fullQuality) const {
  if (fullQuality) *fullQuality = true;
  if (pvLoadThread* loader = wxGetApp().loadThread)
    return loader->GetFiBitmap(location, inArchive, width, height, rotation, fast, fullQuality);
  // Without the loader nothing would ever replace a coarse preview, so the
  // picture is decoded at full quality at once.
  FIBITMAP* decoded = LoadFiBitmap(location, inArchive, width, height, 0);
  FIBITMAP* turned = pvRotateQuarterTurns(decoded, rotation);
  if (turned != decoded && decoded) FreeImage_Unload(decoded);
  return turned;
}

FIBITMAP* pvSingleScrolled::DecodeAgain(wxSize needed) const {
  pvApp& app = wxGetApp();
  if (!bitmap || location.empty() || app.IsModified() || !selection.IsEmpty()) return nullptr;
  const wxSize original = GetOriginalSize(true);
  if (original.GetWidth() <= bitmapWidth && original.GetHeight() <= bitmapHeight) return nullptr;
  // A request as large as the picture on either side is the whole picture.
  if (needed.GetWidth() >= original.GetWidth() || needed.GetHeight() >= original.GetHeight())
    needed = wxSize(0, 0);
  FIBITMAP* decoded = LoadFiBitmap(location, inArchive, needed.GetWidth(), needed.GetHeight(), 0);
  if (!decoded) return nullptr;
  FIBITMAP* turned =
      pvRotateQuarterTurns(decoded, app.settings.fixedRotation ? app.settings.rotation : 0);
  if (turned != decoded) FreeImage_Unload(decoded);
  // Nothing gained: the caller keeps using the working bitmap.
  if (turned && int(FreeImage_GetWidth(turned)) <= bitmapWidth &&
      int(FreeImage_GetHeight(turned)) <= bitmapHeight) {
    FreeImage_Unload(turned);
    return nullptr;
  }
  return turned;
}

void pvSingleScrolled::ReplaceBitmap(FIBITMAP* replacement) {
  if (bitmap && bitmap != replacement) FreeImage_Unload(bitmap);
  bitmap = replacement;
  bitmapWidth = bitmap ? int(FreeImage_GetWidth(bitmap)) : 0;
  bitmapHeight = bitmap ? int(FreeImage_GetHeight(bitmap)) : 0;
}

bool pvSingleScrolled::ShowPicture(const wxString& loc, bool archive, bool keepSelection) {
  pvApp& app = wxGetApp();
  pvSettings& settings = app.settings;
  // The loader has brought a picture while a zoom waits for the full one:
  // that one is shown once it is there, the reduced one stays till then.
  const bool awaited = keepSelection && fullRequested && bitmap && loc == location &&
                       archive == inArchive && selection.IsEmpty() && !app.IsModified() &&
                       !settings.loadCompletely;
  // The full-quality picture after its preview says nothing new: what the
  // preview's decode said still holds.
  const bool again = keepSelection && loc == location && archive == inArchive;
  location = loc;
  inArchive = archive;
  if (!again) problem.clear();
  if (location.empty()) return false;

  int rotation = 0;
  if (settings.fixedRotation)
    rotation = settings.rotation;
  else
    settings.rotation = 0;
  if (awaited) {
    ShowFullPicture(rotation);
    return true;
  }
  fullRequested = false;
  pendingScale = 0;

  wxBusyCursor busy;
  ReplaceBitmap(nullptr);

  const wxSize requested = settings.loadCompletely ? wxSize(0, 0) : DecodeTarget();
  const int fast = keepSelection ? 0 : 64;
  wxStopWatch watch;

  if (keepSelection && selection.width > 0 && selection.height > 0) {
    shownFast = 0;
    std::vector<pvImageMessage> said;
    {
      // While browsing, what the decode says goes into the view and the
      // status bar, never into a box that would hold up the next key.
      pvImageMessageCollector collector;
      ReplaceBitmap(Fetch(0, 0, rotation, 0));
      said = collector.Take();
    }
    if (!said.empty() || !again) NoteProblem(said, bitmap != nullptr);
    if (!bitmap) {
      ShowNoPicture(watch.Time());
      return false;
    }
    Crop(true);
    return true;
  }

  bool fullQuality = true;
  std::vector<pvImageMessage> said;
  {
    pvImageMessageCollector collector;
    ReplaceBitmap(Fetch(requested.GetWidth(), requested.GetHeight(), rotation, fast, &fullQuality));
    said = collector.Take();
  }
  // The decode, not whatever is shown about it, is what the load time counts.
  const long decodeMs = watch.Time();
  if (!said.empty() || !again) NoteProblem(said, bitmap != nullptr);
  shownFast = fullQuality ? 0 : fast;
  selection = wxRect();
  app.SetModified(false);
  if (!bitmap) {
    ShowNoPicture(decodeMs);
    return false;
  }
  displayWidth = bitmapWidth;
  displayHeight = bitmapHeight;

  scale = 10000.0;
  pressPoint = wxPoint(0, 0);
  ZoomOrFit(settings.fixedStyle, settings.scale, !keepSelection);

  const wxString shown = pvLocationStatusText(location, inArchive);
  SetStatus(kStatusLocation, problem.empty() ? shown : shown + ": " + problem);
  SetStatus(kStatusFileSize, FormatFileSize(location, inArchive));
  SetStatus(kStatusPictureSize, DescribePictureSize(shownFast != 0));
  SetStatus(kStatusLoadTime, wxString::Format("%.3f s", decodeMs / 1000.0));
  pvTrace(wxString::Format("%s ShowPicture: %s %dx%d fast=%d in %ld ms", ThreadTag(), location,
                           bitmapWidth, bitmapHeight, shownFast, watch.Time()));
  return true;
}

void pvSingleScrolled::ShowNoPicture(long elapsedMs) {
  // The trees and every command have moved on to this location: keeping the
  // last picture on the screen would show one picture while the commands act
  // on another.
  displayImage = wxBitmap();
  displayWidth = 0;
  displayHeight = 0;
  drawOffset = wxPoint(0, 0);
  UpdateScrollbars();
  Refresh();
  const wxString shown = pvLocationStatusText(location, inArchive);
  SetStatus(kStatusLocation, wxString::Format(_("%s cannot be shown. %s"), shown, problem));
  SetStatus(kStatusFileSize, FormatFileSize(location, inArchive));
  SetStatus(kStatusLoadTime, wxString::Format("%.3f s", elapsedMs / 1000.0));
  SetStatus(kStatusPictureSize, wxString());
  SetStatus(kStatusScale, wxString());
  SetStatus(kStatusMouse, wxString());
  pvTrace(wxString::Format("%s ShowPicture: %s not shown after %ld ms", ThreadTag(), location,
                           elapsedMs));
}

wxBitmap pvSingleScrolled::Render(wxSize display) const {
  const bool original = display.GetWidth() == bitmapWidth && display.GetHeight() == bitmapHeight;
  // At 100 % the working bitmap is converted as it is; the conversion only
  // reads it.
  FIBITMAP* scaled =
      original ? bitmap
               : FreeImage_Rescale(bitmap, display.GetWidth(), display.GetHeight(),
                                   FREE_IMAGE_FILTER(std::clamp(wxGetApp().settings.scaleFilter,
                                                                pvSettings::kMinScaleFilter,
                                                                pvSettings::kMaxScaleFilter)));
  if (!scaled) return wxBitmap();
  wxImage image;
  // An opaque picture converts and draws faster without an alpha channel.
  const bool converted = FiBitmapToImage(scaled, image, true);
  if (scaled != bitmap) FreeImage_Unload(scaled);
  if (!converted) return wxBitmap();
  return wxBitmap(image);
}

bool pvSingleScrolled::Zoom(int mode, bool redraw) {
  return ZoomWith(mode, wxGetApp().settings.scale, redraw, true);
}

double pvSingleScrolled::ShownScale() const {
  if (pendingScale > 0) return pendingScale;
  return pvScaleAgainstOriginal(scale, wxSize(bitmapWidth, bitmapHeight), GetOriginalSize(true));
}

wxRealPoint pvSingleScrolled::ShownCentre() const {
  const wxSize display(displayWidth, displayHeight);
  const wxSize client = GetClientSize();
  if (displayWidth <= 0 || displayHeight <= 0) return wxRealPoint(0.5, 0.5);
  const wxPoint offset = pvCentreOffset(display, client);
  const wxPoint start = ScrollStart();
  const double x = (start.x + client.GetWidth() / 2.0 - offset.x) / displayWidth;
  const double y = (start.y + client.GetHeight() / 2.0 - offset.y) / displayHeight;
  return wxRealPoint(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
}

bool pvSingleScrolled::RequestFullPicture() {
  pvApp& app = wxGetApp();
  const int rotation = app.settings.fixedRotation ? app.settings.rotation : 0;
  if (app.loadThread) {
    if (!fullRequested) app.loadThread->Prepend(location, inArchive, 0, 0, rotation);
    fullRequested = true;
    return false;
  }
  // Without a loader nothing would bring it: decode it now.
  FIBITMAP* full = Fetch(0, 0, rotation, 0);
  if (!full) return false;
  ReplaceBitmap(full);
  shownFast = 0;
  return true;
}

void pvSingleScrolled::ShowFullPicture(int rotation) {
  pvApp& app = wxGetApp();
  pvCacheEntryState state;
  if (!app.loadThread || !app.loadThread->GetCache().GetEntryState(location, state) ||
      state.width != 0 || state.height != 0)
    return;
  const double shown = ShownScale();
  const wxRealPoint centre = pendingScale > 0 ? pendingCentre : ShownCentre();
  fullRequested = false;
  pendingScale = 0;
  // A picture that did not decode in full keeps its reduced decode.
  FIBITMAP* full = state.hasBitmap ? Fetch(0, 0, rotation, 0) : nullptr;
  if (!full) return;
  ReplaceBitmap(full);
  shownFast = 0;
  if (!ZoomWith(pvZOOM_FIXED_SCALE, shown, true, true)) ZoomOrFit(pvZOOM_AUTO_FIT, shown, true);
  if (!app.settings.fixedLeftTop) {
    const wxSize client = GetClientSize();
    ScrollTo(int(centre.x * displayWidth - client.GetWidth() / 2.0),
             int(centre.y * displayHeight - client.GetHeight() / 2.0));
  }
  SetStatus(kStatusPictureSize, DescribePictureSize(false));
  pvTrace(wxString::Format("%s ShowPicture: %s full picture %dx%d for the zoom", ThreadTag(),
                           location, bitmapWidth, bitmapHeight));
}

bool pvSingleScrolled::ZoomWith(int mode, double fixedScale, bool redraw, bool waitForFull) {
  if (!bitmap || bitmapWidth <= 0 || bitmapHeight <= 0) return false;
  pvApp& app = wxGetApp();
  pvSettings& settings = app.settings;
  // A fitted picture never needs scroll bars, so it may fill the area they
  // take while the previous display image still needs them (the toolkit
  // sends no size event when they go).
  const bool fitting = mode == pvZOOM_AUTO_FIT || mode == pvZOOM_FIT;
  const wxSize client =
      fitting && !IsInFullScreen() ? GetSize() - GetWindowBorderSize() : GetClientSize();

  pvZoomInput input;
  input.mode = mode;
  input.bitmap = wxSize(bitmapWidth, bitmapHeight);
  input.original = GetOriginalSize(true);
  // Steps taken while the full picture is on its way count from the scale
  // already asked for.
  input.currentScale =
      pendingScale > 0 ? pvScaleForBitmap(pendingScale, input.bitmap, input.original) : scale;
  input.fixedScale = fixedScale;
  input.client = client;
  double newScale = 0;
  wxSize display;
  // A scale of 0 or below, or a display image beyond what can be held,
  // leaves the picture as it is.
  if (!pvComputeZoomScale(input, &newScale) || !pvDisplaySizeFor(input.bitmap, newScale, &display))
    return false;

  // Enlarging a reduced decode would show soft, enlarged pixels: the full
  // picture is asked for and shown at this scale once it is there. Auto fit
  // follows the window, and a larger window decodes again for its size.
  const double shown = pvScaleAgainstOriginal(newScale, input.bitmap, input.original);
  const bool needsFull = mode != pvZOOM_AUTO_FIT && selection.IsEmpty() && !app.IsModified() &&
                         !location.empty() &&
                         pvZoomNeedsFullPicture(newScale, input.bitmap, input.original);
  if (needsFull) {
    wxSize fullDisplay;
    if (!pvDisplaySizeFor(input.original, shown, &fullDisplay)) return false;
    if (!fullRequested) pendingCentre = ShownCentre();
    if (RequestFullPicture()) {
      input.bitmap = wxSize(bitmapWidth, bitmapHeight);
      input.original = GetOriginalSize(true);
      newScale = pvScaleForBitmap(shown, input.bitmap, input.original);
      display = fullDisplay;
    } else if (waitForFull) {
      // The zoom field keeps telling what is shown until the picture comes.
      pendingScale = shown;
      return true;
    }
  } else if (pendingScale > 0) {
    // Back to what the reduced decode shows sharp; the full picture, when
    // it comes, is shown at the scale in force then.
    pendingScale = 0;
  }

  app.viewReady = false;
  wxBitmap rendered;
  {
    wxBusyCursor busy;
    rendered = Render(display);
  }
  if (!rendered.IsOk()) {
    app.viewReady = true;
    return false;
  }
  scale = newScale;
  displayImage = rendered;
  displayWidth = display.GetWidth();
  displayHeight = display.GetHeight();
  paintTracePending = true;

  UpdateScrollbars();

  if (settings.fixedLeftTop)
    ScrollTo(settings.leftTop.x, settings.leftTop.y);
  else if (drawOffset != wxPoint(0, 0))
    ScrollTo(drawOffset.x, drawOffset.y);
  else if (displayWidth > client.GetWidth() || displayHeight > client.GetHeight()) {
    const wxPoint centre = pvCentredScroll(display, client);
    ScrollTo(centre.x, centre.y);
  }

  Refresh();
  // GTK paints only from its draw cycle; Update runs it now.
  if (!redraw && settings.fixedStyle != pvZOOM_FIXED_SCALE) Update();
  // The status bar repaints itself at once for every text: the picture
  // goes first. The field tells the scale against the picture itself, also
  // when the working bitmap is a reduced rendition of it.
  SetStatus(kStatusScale,
            pvFormatScale(pvScaleAgainstOriginal(scale, input.bitmap, input.original)));
  app.viewReady = true;
  return true;
}

void pvSingleScrolled::ZoomOrFit(int mode, double fixedScale, bool redraw) {
  if (ZoomWith(mode, fixedScale, redraw, false) ||
      ZoomWith(pvZOOM_AUTO_FIT, fixedScale, redraw, false))
    return;
  // Not even a fit could be rendered (no client area yet): show nothing
  // rather than the previous picture; the next size change fits this one.
  displayImage = wxBitmap();
  Refresh();
}

void pvSingleScrolled::UpdateScrollbars() {
  if (IsInFullScreen()) {
    SetScrollRate(0, 0);
    SetVirtualSize(0, 0);
  } else {
    const wxPoint start = GetViewStart();
    SetScrollbars(1, 1, displayWidth, displayHeight, start.x, start.y, true);
  }
  viewport = pvInitialViewport(wxSize(displayWidth, displayHeight), GetClientSize());
  ClampViewport();
}

void pvSingleScrolled::ClampViewport() {
  viewport = pvClampViewport(viewport, wxSize(displayWidth, displayHeight), GetClientSize());
}

void pvSingleScrolled::ScrollTo(int x, int y) {
  if (!IsInFullScreen()) {
    // Positions may come from a stored setting and lie outside the picture;
    // -1 would mean "leave as it is" to the toolkit.
    Scroll(std::max(0, x), std::max(0, y));
    return;
  }
  const wxRect before = viewport;
  viewport.x = x;
  viewport.y = y;
  ClampViewport();
  if (viewport != before) Refresh();
}

bool pvSingleScrolled::Rescale(double factor) {
  if (!bitmap) return false;
  wxSize size;
  if (!pvDisplaySizeFor(wxSize(bitmapWidth, bitmapHeight), factor * 10000.0, &size)) return false;
  const int filter = std::clamp(wxGetApp().settings.scaleFilter, pvSettings::kMinScaleFilter,
                                pvSettings::kMaxScaleFilter);
  FIBITMAP* rescaled =
      FreeImage_Rescale(bitmap, size.GetWidth(), size.GetHeight(), FREE_IMAGE_FILTER(filter));
  if (!rescaled) return false;
  ReplaceBitmap(rescaled);
  displayWidth = bitmapWidth;
  displayHeight = bitmapHeight;
  wxGetApp().SetModified(true);
  Zoom(pvZOOM_ORIGINAL, true);
  return true;
}

bool pvSingleScrolled::Rotate(bool clockwise) {
  if (!bitmap) return false;
  pvApp& app = wxGetApp();
  // The copy is turned first: when that fails neither the file nor the
  // screen changes.
  FIBITMAP* turned = pvRotateQuarterTurns(bitmap, clockwise ? 1 : -1);
  if (!turned) return false;

  // With "FixedRotation" a turn changes the rotation every picture is shown
  // at, which the cache applies on top of the file: turning the file as well
  // would turn this picture twice.
  bool transformed = false;
  wxString outcome;
  if (!app.IsModified() && !app.settings.fixedRotation && !inArchive &&
      GetImageFormat(location, true) == FIF_JPEG && wxFileName::FileExists(location)) {
    int error = 0;
    const pvJpegRotateResult result = pvRotateJpegFile(location, clockwise, &error);
    transformed =
        result == pvJpegRotateResult::Done || result == pvJpegRotateResult::DoneByOrientation;
    // A turn the file did not take is said, with the reason; Save keeps it.
    outcome = pvJpegRotateResultText(result, location, error);
  }

  ReplaceBitmap(turned);
  // The turned picture keeps the scale it was shown at.
  ZoomOrFit(pvZOOM_FIXED_SCALE,
            pvScaleAgainstOriginal(scale, wxSize(bitmapWidth, bitmapHeight), GetOriginalSize(true)),
            true);
  displayWidth = displayImage.IsOk() ? displayImage.GetWidth() : 0;
  displayHeight = displayImage.IsOk() ? displayImage.GetHeight() : 0;
  drawOffset = wxPoint(0, 0);
  UpdateScrollbars();

  if (transformed) {
    // The cache now holds the picture as the file is: turned, rotation 0.
    if (app.loadThread) app.loadThread->Replace(location, bitmap, false, 0);
  } else {
    app.SetModified(true);
  }
  if (!outcome.empty() && frame && frame->GetStatusBar()) frame->SetStatusText(outcome, 0);
  // Turned, the picture's sides have changed places.
  SetStatus(kStatusPictureSize, DescribePictureSize(shownFast != 0));
  return true;
}

bool pvSingleScrolled::Crop(bool paintNow) {
  const wxRect crop = pvCropRectangle(wxSize(bitmapWidth, bitmapHeight), selection);
  if (!bitmap || crop.IsEmpty()) return false;
  // FreeImage counts "top" from the last stored row; ours are stored top
  // first, so the rectangle is mirrored vertically for the library instead
  // of flipping the whole bitmap twice.
  const int top = bitmapHeight - crop.y - crop.height;
  FIBITMAP* copy = FreeImage_Copy(bitmap, crop.x, top, crop.x + crop.width, top + crop.height);
  if (!copy) return false;
  if (FreeImage_GetWidth(copy) == 0 || FreeImage_GetHeight(copy) == 0) {
    FreeImage_Unload(copy);
    return false;
  }
  ReplaceBitmap(copy);
  return Zoom(pvZOOM_FIT, !paintNow);
}

wxSize pvSingleScrolled::GetOriginalSize(bool useMarker) const {
  if (useMarker && bitmap) {
    const wxSize original = GetOriginalJpegSize(bitmap);
    if (original.GetWidth() > 0 && original.GetHeight() > 0) return original;
  }
  return wxSize(bitmapWidth, bitmapHeight);
}

wxString pvSingleScrolled::DescribePictureSize(bool fast) const {
  if (!bitmap) return wxString();
  const int bpp = int(FreeImage_GetBPP(bitmap));
  const wxSize original = GetOriginalJpegSize(bitmap);
  if ((!wxGetApp().settings.loadCompletely || fast) && original.GetWidth() > 0 &&
      original.GetHeight() > 0)
    return wxString::Format("%dx%dx%d", original.GetWidth(), original.GetHeight(), bpp);
  return wxString::Format("%dx%dx%d", bitmapWidth, bitmapHeight, bpp);
}

wxString pvSingleScrolled::FormatFileSize(const wxString& path, bool archive) const {
  if (!archive) {
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize) return wxString();
    return pvFormatByteCount(size.GetValue());
  }
  // An archive member's own (uncompressed) size, as the archive's listing
  // declares it: reading the member here would unpack an untrusted archive
  // on the GUI thread.
  uint64_t size = 0;
  if (!pvArchiveMemberSize(path, size)) return wxString();
  return pvFormatByteCount((unsigned long long)size);
}

void pvSingleScrolled::SetStatus(int field, const wxString& text) const {
  if (!frame) return;
  wxStatusBar* bar = frame->GetStatusBar();
  if (bar && field < bar->GetFieldsCount()) bar->SetStatusText(text, field);
}

void pvSingleScrolled::NoteProblem(const std::vector<pvImageMessage>& said, bool shown) {
  std::vector<pvImageMessage> notes;
  std::vector<wxString> texts;
  for (const pvImageMessage& message : said) {
    if (message.statusOnly)
      notes.push_back(message);
    else
      texts.push_back(message.text);
  }
  pvRouteImageMessages(notes);
  bool emptyFile = false;
  if (!shown && !inArchive) {
    wxLogNull quiet;
    emptyFile = wxFileName::FileExists(location) && wxFileName::GetSize(location) == 0;
  }
  problem = pvDescribePictureProblem(texts, location, shown, emptyFile);
  if (!texts.empty())
    pvTrace(wxString::Format("%s ShowPicture: %s said \"%s\", shown as \"%s\"", ThreadTag(),
                             location, texts.front(), problem));
}

void pvSingleScrolled::DrawProblem(wxDC& dc) {
  const wxSize window = GetClientSize();
  const wxColour background = GetBackgroundColour();
  const bool dark = background.Red() + background.Green() + background.Blue() < 3 * 128;
  dc.SetTextForeground(dark ? wxColour(235, 235, 235) : wxColour(40, 40, 40));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  wxFont font = GetFont();
  const wxString lines[] = {pvPictureDisplayName(pvLocationStatusText(location, inArchive)),
                            problem};
  int y = window.GetHeight() / 2 - dc.GetCharHeight() * 3 / 2;
  for (size_t i = 0; i < 2; ++i) {
    dc.SetFont(i == 0 ? font.Bold().Scaled(1.2f) : font);
    const wxSize extent = dc.GetTextExtent(lines[i]);
    dc.DrawText(lines[i], std::max(4, (window.GetWidth() - extent.GetWidth()) / 2), y);
    y += extent.GetHeight() + dc.GetCharHeight() / 2;
  }
}

void pvSingleScrolled::OnDraw(wxDC& dc) {
  if (!displayImage.IsOk()) {
    // A location that cannot be shown says so where its picture would be.
    if (!bitmap && !location.empty() && !problem.empty()) DrawProblem(dc);
    return;
  }
  const wxSize window = GetClientSize();
  drawOffset = pvCentreOffset(wxSize(displayWidth, displayHeight), window);
  drawRight = drawOffset.x + displayWidth;
  drawBottom = drawOffset.y + displayHeight;

  if (!IsInFullScreen()) {
    // The paint DC clips to the damaged area, so only that part is composed.
    dc.DrawBitmap(displayImage, drawOffset.x, drawOffset.y, true);
  } else {
    wxRect visible = viewport;
    wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    const bool barShown = frame && frame->statusBarShown && bar && bar->IsShown();
    if (barShown) {
      const int barTop = ScreenToClient(bar->GetScreenPosition()).y;
      if (drawOffset.y + visible.height > barTop)
        visible.height = std::max(0, barTop - drawOffset.y);
    }
    if (visible.width > 0 && visible.height > 0) {
      wxDCClipper clip(dc, wxRect(drawOffset, visible.GetSize()));
      dc.DrawBitmap(displayImage, drawOffset.x - visible.x, drawOffset.y - visible.y, true);
    }
    if (barShown) bar->Refresh();
  }
  if (frame && frame->summaryShown) DrawSummary(dc);
  painted = true;

  if (paintTracePending) {
    paintTracePending = false;
    pvTrace(wxString::Format("%s OnDraw: painted %s %dx%d in %dx%d fast=%d", ThreadTag(), location,
                             displayWidth, displayHeight, window.GetWidth(), window.GetHeight(),
                             shownFast));
  }
}

std::vector<wxString> pvSingleScrolled::SummaryLines() const {
  std::vector<wxString> lines;
  if (!bitmap) return lines;
  const pvSettings& settings = wxGetApp().settings;
  for (int model = 0; model < pvSettings::kSummaryModels; ++model) {
    for (const wxString& name : settings.summaryFields[model]) {
      FITAG* tag = nullptr;
      // IFD0's "DateTime" is when the file was last changed; the time the
      // photo was taken, when the camera recorded it, is what the summary
      // is for.
      bool found = false;
      if (model == FIMD_EXIF_MAIN && name == "DateTime")
        found = FreeImage_GetMetadata(FIMD_EXIF_EXIF, bitmap, "DateTimeOriginal", &tag) && tag &&
                FreeImage_GetTagLength(tag) > 1;
      if (!found)
        found =
            FreeImage_GetMetadata(FREE_IMAGE_MDMODEL(model), bitmap, name.utf8_str(), &tag) && tag;
      if (!found) continue;
      const char* raw = FreeImage_TagToString(FIMD_EXIF_MAIN, tag, nullptr);
      wxString value = wxString::FromUTF8(raw ? raw : "");
      if (value.empty() && raw && *raw) value = wxString(raw, wxConvISO8859_1);
      lines.push_back(name + ": " + value);
    }
  }
  return lines;
}

void pvSingleScrolled::DrawSummary(wxDC& dc) {
  if (!bitmap) return;
  const pvSettings& settings = wxGetApp().settings;
  const std::vector<wxString> lines = SummaryLines();
  const int x = settings.summaryPosition.x;
  const int startY = settings.summaryPosition.y;
  const int lineHeight = int(dc.GetTextExtent("dp").GetHeight() * 1.1);
  int widest = 0;
  for (const wxString& line : lines) widest = std::max(widest, dc.GetTextExtent(line).GetWidth());
  const int padding = std::max(2, lineHeight / 4);
  const wxRect box(x - padding, startY - padding, widest + 2 * padding,
                   int(lines.size()) * lineHeight + 2 * padding);
  summaryRect = box;
  if (lines.empty()) return;
  // The overlay stays put on the window while the picture scrolls. A
  // translucent dark box under light text reads on light and dark pictures
  // alike.
  const wxPoint at(dc.DeviceToLogicalX(box.x), dc.DeviceToLogicalY(box.y));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(0, 0, 0, 160)));
  dc.DrawRectangle(at, box.GetSize());
  // A colour chosen too dark for the box gives way to white.
  const wxColour chosen = settings.summaryColor;
  const bool light =
      chosen.IsOk() && chosen.Red() * 299 + chosen.Green() * 587 + chosen.Blue() * 114 >= 140000;
  dc.SetTextForeground(light ? chosen : *wxWHITE);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  int y = startY;
  for (const wxString& line : lines) {
    dc.DrawText(line, dc.DeviceToLogicalX(x), dc.DeviceToLogicalY(y));
    y += lineHeight;
  }
}

void pvSingleScrolled::RefreshSummary() { RefreshRect(summaryRect); }

void pvSingleScrolled::SetBlankCursor(bool on) {
  SetCursor(on ? pvGetResourceCursor("CURSOR_BLANK") : wxCursor(wxCURSOR_ARROW));
}

bool pvSingleScrolled::IsInFullScreen() const { return frame && frame->IsFullScreen(); }

void pvSingleScrolled::ReAddBody(int border) {
  if (!frame || !frame->GetSizer()) return;
  // The window that holds the view directly inside the frame: the outer
  // splitter of the full main window, or the view itself.
  wxWindow* body = this;
  while (body->GetParent() && body->GetParent() != frame) body = body->GetParent();
  if (body->GetParent() != frame) return;
  // Changed in place, so that the body keeps its place among any other
  // items of the sizer.
  wxSizer* sizer = frame->GetSizer();
  wxSizerItem* item = sizer->GetItem(body);
  if (!item) item = sizer->Add(body);
  item->SetProportion(1);
  item->SetFlag(wxEXPAND | wxALL);
  item->SetBorder(border);
  sizer->Layout();
}

void pvSingleScrolled::UnsplitPanes() {
  // Every split splitter between the view and the frame holds a pane beside
  // the view (the trees, the thumbnails): take it out, remembering it.
  wxWindow* child = this;
  for (wxWindow* parent = GetParent(); parent && parent != frame;
       child = parent, parent = parent->GetParent()) {
    auto* splitter = wxDynamicCast(parent, wxSplitterWindow);
    if (!splitter || !splitter->IsSplit()) continue;
    pvUnsplitPane pane{splitter, splitter->GetWindow1(), splitter->GetWindow2(),
                       splitter->GetSplitMode() == wxSPLIT_VERTICAL};
    splitter->Unsplit(pane.window1 == child ? pane.window2 : pane.window1);
    unsplitPanes.push_back(pane);
  }
}

void pvSingleScrolled::RestorePanes() {
  for (const pvUnsplitPane& pane : unsplitPanes) {
    if (pane.splitter->IsSplit()) continue;
    // The vertical split holds the tree pane, the horizontal one the
    // thumbnails; each comes back at its initial size when its panel is on.
    if (pane.vertical && frame->filesystemShown)
      pane.splitter->SplitVertically(pane.window1, pane.window2, 250);
    else if (!pane.vertical && frame->thumbnailShown)
      pane.splitter->SplitHorizontally(pane.window1, pane.window2, -200);
  }
  unsplitPanes.clear();
}

void pvSingleScrolled::EnableOpacityCommand(bool enable) {
  frame->EnableCommand(pvID_OPACITY, enable);
  if (contextMenu && contextMenu->FindItem(pvID_OPACITY)) contextMenu->Enable(pvID_OPACITY, enable);
}

void pvSingleScrolled::GiveNormalGeometryLater() {
  CancelNormalGeometry();
  auto left = +[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) &&
        !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN)) {
      auto* view = static_cast<pvSingleScrolled*>(data);
      view->CancelNormalGeometry();
      pvFrame* main = view->frame;
      main->SetSize(kNormalFrameSize);
      main->Centre(wxBOTH);
      // Asked for after the size and position: a manager that is still
      // taking the window out of the full screen does not maximise it.
      main->CallAfter([main] { main->Maximize(); });
    }
    return FALSE;
  };
  normalGeometryHandler =
      g_signal_connect(frame->GetHandle(), "window-state-event", G_CALLBACK(left), this);
}

void pvSingleScrolled::CancelNormalGeometry() {
  if (normalGeometryHandler && frame && frame->GetHandle())
    g_signal_handler_disconnect(frame->GetHandle(), normalGeometryHandler);
  normalGeometryHandler = 0;
}

void pvSingleScrolled::SetFullScreen(bool on) {
  pvApp& app = wxGetApp();
  app.viewReady = false;
  if (frame) {
    ReAddBody(on ? 0 : 2);
    if (on) {
      CancelNormalGeometry();
      frame->ShowFullScreen(true, wxFULLSCREEN_ALL);
      UnsplitPanes();
      SetBackgroundColour(*wxBLACK);
      if (frame->CanSetTransparent())
        frame->SetTransparent(wxByte(std::clamp(app.settings.opacity, 0, 255)));
      InsertStatusBarItem();
    } else {
      if (frame->CanSetTransparent()) frame->SetTransparent(255);
      if (contextMenu && contextMenu->FindItem(pvID_FULLSCREEN_STATUS_BAR))
        contextMenu->Destroy(pvID_FULLSCREEN_STATUS_BAR);
      GdkWindow* native = gtk_widget_get_window(frame->GetHandle());
      if (app.initState == kFullScreenInitState && native &&
          (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN)) {
        // A window manager holds the full screen. The window was mapped in
        // it and has no normal geometry: leaving shows it at its natural
        // (smallest) size, and a size asked for while the manager still
        // holds the full screen, or while the window is hidden, is lost.
        // The panes come back at once; the geometry of an ordinary start
        // is given once the manager reports the full screen left.
        app.initState = 0;
        frame->ShowFullScreen(false);
        RestorePanes();
        frame->ShowPanels(true, false);
        GiveNormalGeometryLater();
      } else if (app.initState == kFullScreenInitState) {
        // The toolkit emulates the full screen (no window manager). The
        // window has never been shown normally: it has no normal geometry
        // of its own to go back to, nor panes, so it gets those of an
        // ordinary start.
        frame->Hide();
        frame->ShowFullScreen(false);
        frame->SetSize(kNormalFrameSize);
        RestorePanes();
        frame->ShowPanels(true, false);
        frame->Show();
        // Leaving a full screen the toolkit had to emulate leaves the window
        // where the emulation put it, off by the opposite of the position
        // the toolkit believes it has, so it is centred at the window
        // system's level; a window manager that cannot hold a full screen
        // then maximises it.
        frame->Centre(wxBOTH);
        if (GdkWindow* window = gtk_widget_get_window(frame->GetHandle())) {
          const wxPoint at = frame->GetPosition();
          gdk_window_move(window, at.x, at.y);
        }
        frame->Maximize();
        app.initState = 0;
      } else {
        frame->ShowFullScreen(false);
        RestorePanes();
      }
      SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BACKGROUND));
    }
  }
  SetBlankCursor(on);
  if (frame && frame->CanSetTransparent()) EnableOpacityCommand(on || CanSetTransparent());
  app.viewReady = true;
  Zoom(pvZOOM_AUTO_FIT, true);
}

wxSize pvSingleScrolled::DecodeTarget() const {
  const bool full = IsInFullScreen();
  wxSize screen;
  const int index = wxDisplay::GetFromWindow(frame ? static_cast<const wxWindow*>(frame) : this);
  if (index != wxNOT_FOUND || wxDisplay::GetCount() > 0)
    screen = wxDisplay(unsigned(index == wxNOT_FOUND ? 0 : index)).GetGeometry().GetSize();
  return pvDecodeTarget(full, GetClientSize(), lastLaidOut,
                        frame ? frame->GetClientSize() : wxSize(), screen);
}

bool pvSingleScrolled::ViewLaidOut() const {
  return IsInFullScreen() || pvLaidOut(GetClientSize());
}

bool pvSingleScrolled::WantsLargerDecode() const {
  // Until the window is laid out its sizes say nothing (a window manager
  // maps it at 2 x 1 first); the size events that follow tell.
  if (!bitmap || location.empty() || !selection.IsEmpty() || fullRequested ||
      wxGetApp().IsModified() || wxGetApp().settings.loadCompletely || !ViewLaidOut())
    return false;
  return pvNeedsLargerDecode(DecodeTarget(), wxSize(bitmapWidth, bitmapHeight),
                             GetOriginalSize(true));
}

void pvSingleScrolled::OnSharpenTimer(wxTimerEvent&) {
  pvApp& app = wxGetApp();
  if (app.quitting || !app.viewReady || !WantsLargerDecode()) return;
  const wxSize target = DecodeTarget();
  pvTrace(wxString::Format("%s OnSize: %s decoded %dx%d, decoding again for %dx%d", ThreadTag(),
                           location, bitmapWidth, bitmapHeight, target.GetWidth(),
                           target.GetHeight()));
  ShowPicture(location, inArchive, false);
}

void pvSingleScrolled::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!IsInFullScreen() && pvLaidOut(GetClientSize())) lastLaidOut = GetClientSize();
  pvApp& app = wxGetApp();
  pvFrame* main = app.GetFrame();
  // A picture shown before the trees know it (a picture-first start) is
  // fitted too: a window manager lays the window out at 2 x 1 first, where
  // no display image can be made, and only this size event brings it back.
  if (main && !app.quitting && app.viewReady &&
      (bitmap || !main->CurrentLocation(true, true).empty()))
    Zoom(pvZOOM_AUTO_FIT, true);
  else
    Refresh();
  if (!app.quitting && WantsLargerDecode()) sharpenTimer.StartOnce(kSharpenDelayMs);
}

void pvSingleScrolled::OnMotion(wxMouseEvent& event) {
  event.Skip();
  cursorTimer.Stop();
  if (!event.LeftIsDown()) SetCursor(wxCursor(wxCURSOR_ARROW));
  if (leftPressed && event.LeftIsDown() && !event.ControlDown()) {
    const wxPoint at = event.GetPosition();
    // Out of the window the picture's file is dragged along; the toolkit
    // starts a drag only from inside a mouse event such as this one.
    if (!wxRect(GetClientSize()).Contains(at)) {
      StartFileDrag();
      return;
    }
    // Inside it the picture follows the hand.
    PanTo(panOrigin + pressPoint - at);
  }
  if (displayImage.IsOk()) {
    const bool full = IsInFullScreen();
    // Painting works in scrolled coordinates outside full screen; the
    // readout must too, or it would be off by the scroll position.
    const wxPoint mouse = full ? event.GetPosition() : CalcUnscrolledPosition(event.GetPosition());
    if (mouse.x >= drawOffset.x && mouse.y >= drawOffset.y && mouse.x < drawRight &&
        mouse.y < drawBottom) {
      wxPoint at = mouse - drawOffset;
      if (full) at += viewport.GetPosition();
      // The picture's own pixel, whatever the zoom and however reduced the
      // decode shown, and the picture's own size.
      const wxSize original = GetOriginalSize(true);
      const wxPoint pixel =
          pvOriginalPixelAt(at, scale, wxSize(bitmapWidth, bitmapHeight), original);
      SetStatus(kStatusMouse, wxString::Format("%d,%d / %d,%d", pixel.x, pixel.y,
                                               original.GetWidth(), original.GetHeight()));
    } else {
      SetStatus(kStatusMouse, wxString());
    }
  }
  if (IsInFullScreen()) cursorTimer.StartOnce(kCursorHideMs);
}

void pvSingleScrolled::OnCursorTimer(wxTimerEvent&) { SetBlankCursor(true); }

void pvSingleScrolled::InsertStatusBarItem() {
  if (!contextMenu || contextMenu->FindItem(pvID_FULLSCREEN_STATUS_BAR)) return;
  const int count = int(contextMenu->GetMenuItemCount());
  contextMenu->InsertCheckItem(std::max(0, count - 2), pvID_FULLSCREEN_STATUS_BAR,
                               _("Status &Bar\tCtrl+B"));
  contextMenu->Check(pvID_FULLSCREEN_STATUS_BAR, frame && frame->statusBarShown);
}

// ---------------------------------------------------------------------------
// Input: the popup menu

void pvSingleScrolled::BuildContextMenu() {
  delete contextMenu;
  contextMenu = nullptr;
  toolItems = 0;
  auto* menu = new wxMenu;

  const char* slideShow = kSlideShowLabel;
  if (frame && frame->slideShowRunning)
    slideShow = kPauseSlideShowLabel;
  else if (frame && frame->slideShowPaused)
    slideShow = kContinueSlideShowLabel;
  menu->Append(pvID_SLIDE_SHOW, wxGetTranslation(slideShow));
  menu->AppendSeparator();
  menu->Append(pvID_PREV_IN_DIR, _("&Previous in Directory"));
  menu->Append(pvID_NEXT_IN_DIR, _("&Next in Directory"));
  menu->Append(pvID_FIRST_IN_DIR, _("&First in Directory"));
  menu->Append(pvID_LAST_IN_DIR, _("La&st in Directory"));
  menu->AppendSeparator();

  auto* file = new wxMenu;
  file->Append(pvID_SAVE, _("&Save\tCtrl+S"));
  file->Append(pvID_SAVE_AS, _("Save &As..."));
  file->Append(pvID_PAGE_SETUP, _("Pa&ge Setup"));
  file->Append(pvID_PRINT_PREVIEW, _("Print Pre&view...\tShift+P"));
  file->Append(pvID_PRINT, _("&Print\tCtrl+P"));
  file->Append(pvID_RELOAD, _("&Reload\tF5"));
  menu->Append(kFileSubmenu, _("&File"), file);

  auto* edit = new wxMenu;
  edit->Append(pvID_ROTATE_CCW, _("Rotate -90\tAlt+LEFT"));
  edit->Append(pvID_ROTATE_CW, _("Rotate +90\tAlt+RIGHT"));
  edit->Append(pvID_SCALE, _("&Scale"));
  menu->Append(pvID_POPUP_EDIT, _("&Edit"), edit);

  auto* view = new wxMenu;
  view->Append(pvID_ZOOM_IN, _("Zoom &In\t+"));
  view->Append(pvID_ZOOM_OUT, _("Zoom &Out\t-"));
  view->Append(pvID_ZOOM_100, _("Zoom &100%\t*"));
  view->Append(pvID_ZOOM_FIT, _("Zoom &Fit\t/"));
  view->Append(pvID_ZOOM_EXTEND, _("Zoom &Extend\t\\"));
  const bool transparency = frame && frame->CanSetTransparent();
  if (transparency) {
    view->AppendSeparator();
    view->Append(pvID_OPACITY, _("Opa&que"));
  }
  menu->Append(pvID_POPUP_VIEW, _("&View"), view);
  menu->AppendSeparator();

  menu->Append(pvID_EXPLORE, _("Explore"));
  menu->Append(pvID_EXTERNAL_EDITOR, _("External Editor"));
  // The external-tool items go here (InsertToolItems).
  menu->AppendSeparator();
  menu->Append(pvID_SET_WALLPAPER, _("Set as &Wallpaper"));
  menu->Append(pvID_NONE_WALLPAPER, _("&None Wallpaper"));
  menu->Append(pvID_BACKGROUND_COLOR, _("&Background Color"));
  menu->AppendSeparator();
  menu->Append(pvID_PROPERTIES, _("Pr&operties\t["));
  menu->Append(pvID_METADATA, _("M&etadata\t]"));
  menu->AppendCheckItem(pvID_SUMMARY, _("S&ummary\t`"));
  menu->AppendSeparator();
  menu->Append(pvID_QUIT, _("&Quit\tCtrl+Q"));
  contextMenu = menu;

  // A menu built while the program runs (a change of language) starts in
  // the states the flags are in, not all enabled.
  pvApp& app = wxGetApp();
  const bool archive = frame && frame->archiveShown;
  menu->Enable(pvID_SAVE, app.IsModified() && !archive);
  menu->Enable(pvID_SAVE_AS, app.IsFileSelected() && !archive);
  if (transparency) menu->Enable(pvID_OPACITY, IsInFullScreen() || CanSetTransparent());
  menu->Check(pvID_SUMMARY, frame && frame->summaryShown);
  if (IsInFullScreen()) InsertStatusBarItem();
}

void pvSingleScrolled::InsertToolItems(const wxArrayString& tools) {
  if (!contextMenu) return;
  RemoveToolItems();
  for (size_t i = 0; i < tools.size(); ++i) {
    wxString label = _("Open with %TOOL%");
    label.Replace("%TOOL%", tools[i]);
    const size_t at = std::min<size_t>(kToolItemsPosition + i, contextMenu->GetMenuItemCount());
    contextMenu->Insert(at, pvID_TOOL_FIRST + int(i), label);
  }
  toolItems = int(tools.size());
}

void pvSingleScrolled::RemoveToolItems() {
  if (!contextMenu) return;
  for (int i = 0; i < toolItems; ++i)
    if (contextMenu->FindItem(pvID_TOOL_FIRST + i)) contextMenu->Destroy(pvID_TOOL_FIRST + i);
  toolItems = 0;
}

void pvSingleScrolled::OnContextMenu(wxContextMenuEvent&) {
  if (contextMenu) PopupMenu(contextMenu);
}

// ---------------------------------------------------------------------------
// Input: keys and the wheel

bool pvSingleScrolled::SendCommand(int id) {
  return host && host->Action(id, wxString(), wxString());
}

wxPoint pvSingleScrolled::ScrollStart() const {
  return IsInFullScreen() ? viewport.GetPosition() : GetViewStart();
}

void pvSingleScrolled::OnKeyDown(wxKeyEvent& event) {
  if (pvIsTraceEnabled())
    pvTrace(wxString::Format("%s KeyDown: %d on %s", ThreadTag(), event.GetKeyCode(), location));
  if (!NavigateByKey(event)) event.Skip();
}

bool pvSingleScrolled::NavigateByKey(const wxKeyEvent& event) {
  // Keys with a modifier belong to the accelerators, or to nobody.
  if (event.HasAnyModifiers()) return false;
  const bool current = host && host->CurrentLocation(true, true) == location;
  const pvScrollSides scrolls = pvPictureScrolls(GetClientSize(), GetVirtualSize(), current);
  const int id = pvViewKeyCommand(event.GetKeyCode(), scrolls, IsInFullScreen());
  if (!id) return false;
  SendCommand(id);
  return true;
}

void pvSingleScrolled::OnWheel(wxMouseEvent& event) {
  // A sideways swipe scrolls a wide picture as the window would.
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
    event.Skip();
    return;
  }
  const int step =
      wheel.Add(event.GetWheelRotation(), event.GetWheelDelta(), long(event.GetTimestamp()));
  if (step == 0) return;
  if (event.ControlDown())
    ZoomAboutMouse(step > 0, event.GetPosition());
  else
    SendCommand(step > 0 ? pvID_PREV_IN_DIR : pvID_NEXT_IN_DIR);
}

void pvSingleScrolled::ZoomAboutMouse(bool in, wxPoint mouse) {
  const double oldScale = scale;
  const wxPoint start = ScrollStart();
  const wxSize oldDisplay(displayWidth, displayHeight);
  const wxSize oldClient = GetClientSize();
  const bool hadPicture = bitmap && displayImage.IsOk();
  SendCommand(in ? pvID_ZOOM_IN : pvID_ZOOM_OUT);
  // With "FixedLeftTop" every zoom goes to the stored position instead.
  if (!hadPicture || scale == oldScale || wxGetApp().settings.fixedLeftTop) return;
  const wxPoint to = pvZoomAnchorScroll(start, mouse, oldScale, oldDisplay, oldClient, scale,
                                        wxSize(displayWidth, displayHeight), GetClientSize());
  ScrollTo(to.x, to.y);
}

// ---------------------------------------------------------------------------
// Input: the keyboard focus

void pvSingleScrolled::TakeKeyboard(bool onlyWhenLost) {
  if (!onlyWhenLost) SetFocus();
#ifdef __WXGTK__
  // GTK drops the focus of a window that is disabled for a moment (as
  // wxSafeYield does to every window), and the toolkit may not notice: this
  // view still counts as focused, so SetFocus does nothing, while GTK's
  // window has no focus widget and no key reaches anyone. Take it back in
  // GTK itself; when nothing in the main window has the keyboard any more,
  // the view, where start-up put it, takes it.
  wxWindow* focused = FindFocus();
  if (!m_wxwindow || (focused && focused != this) || gtk_widget_is_focus(m_wxwindow) ||
      !gtk_widget_is_sensitive(m_wxwindow))
    return;
  GtkWidget* top = gtk_widget_get_toplevel(m_wxwindow);
  if (!GTK_IS_WINDOW(top)) return;
  if (onlyWhenLost && gtk_window_get_focus(GTK_WINDOW(top))) return;
  gtk_widget_grab_focus(m_wxwindow);
#endif
}

void pvSingleScrolled::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // Start-up gives the view the keyboard before it yields once.
  TakeKeyboard(true);
}

// ---------------------------------------------------------------------------
// Input: the left button

void pvSingleScrolled::OnPress(wxMouseEvent& event) {
  SetCursor(event.ControlDown() ? pvGetResourceCursor("CURSOR_MAGNIFIER")
                                : wxCursor(wxCURSOR_HAND));
  pressPoint = event.GetPosition();
  panOrigin = ScrollStart();
  leftPressed = true;
  // The keys step through the folder once the view was clicked.
  TakeKeyboard(false);
  event.Skip();
}

void pvSingleScrolled::OnRelease(wxMouseEvent& event) {
  event.Skip();
  if (!leftPressed) return;
  leftPressed = false;
  const wxPoint r = event.GetPosition();
  const wxPoint p = pressPoint;
  pvSettings& settings = wxGetApp().settings;
  if (!IsInFullScreen()) {
    if (event.ControlDown()) {
      SelectAndCrop(p, r, GetViewStart());
    } else {
      const wxPoint to = panOrigin + p - r;
      ScrollTo(to.x, to.y);
      settings.leftTop = to;
    }
  } else if (event.ControlDown()) {
    SelectAndCrop(p, r, viewport.GetPosition());
    viewport = pvInitialViewport(wxSize(displayWidth, displayHeight), GetClientSize());
    ClampViewport();
  } else {
    PanTo(panOrigin + p - r);
    settings.leftTop = viewport.GetPosition();
  }
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void pvSingleScrolled::PanTo(wxPoint start) {
  if (!IsInFullScreen()) {
    if (start != GetViewStart()) ScrollTo(start.x, start.y);
    return;
  }
  const wxRect before = viewport;
  viewport.SetPosition(start);
  ClampViewport();
  if (viewport != before) Refresh();
}

void pvSingleScrolled::SelectAndCrop(wxPoint press, wxPoint release, wxPoint start) {
  if (!bitmap) return;
  {
    wxClientDC dc(this);
    dc.SetPen(*wxRED_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(std::min(press.x, release.x), std::min(press.y, release.y),
                     std::abs(press.x - release.x), std::abs(press.y - release.y));
  }
  const wxSize display(displayWidth, displayHeight);
  const wxRect relative =
      pvSelectionFromDrag(press, release, start, pvCentreOffset(display, GetClientSize()), scale,
                          wxSize(bitmapWidth, bitmapHeight));
  // A click without a rectangle crops nothing, and needs no full picture.
  if (pvCropRectangle(wxSize(bitmapWidth, bitmapHeight), relative).IsEmpty()) {
    Refresh();
    return;
  }
  // The full picture, decoded in the background, takes the same crop when
  // it arrives (ShowPicture with keepSelection), so that the crop ends up
  // made of the original pixels rather than the reduced ones shown now.
  pvApp& app = wxGetApp();
  if (app.loadThread && !location.empty())
    app.loadThread->Prepend(location, inArchive, 0, 0,
                            app.settings.fixedRotation ? app.settings.rotation : 0);
  const wxRect previous = selection;
  selection = relative;
  if (!Crop(false)) {
    selection = previous;
    Refresh();
    return;
  }
  // A crop of a cropped picture is a smaller part of the same original.
  selection = pvComposeSelection(previous, relative);
}

// ---------------------------------------------------------------------------
// Input: dragging the file out

wxDataObject* pvSingleScrolled::CreateDragData() const {
  if (location.empty() || inArchive || !wxFileName::FileExists(location)) return nullptr;
  auto* data = new wxFileDataObject;
  data->AddFile(location);
  return data;
}

void pvSingleScrolled::StartFileDrag() {
  std::unique_ptr<wxDataObject> data(CreateDragData());
  if (!data) return;
  // The button goes up inside the drag; no pan or crop follows it.
  leftPressed = false;
  wxDropSource source(*data, this);
  source.DoDragDrop(wxDrag_CopyOnly);
  SetCursor(wxCursor(wxCURSOR_ARROW));
}
