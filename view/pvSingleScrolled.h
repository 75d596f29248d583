#ifndef PV_VIEW_PVSINGLESCROLLED_H
#define PV_VIEW_PVSINGLESCROLLED_H

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <vector>

#include "engine/pvFreeImage.h"
#include "view/pvViewMath.h"

class pvFrame;
class pvViewHost;
struct pvImageMessage;
class wxDataObject;
class wxSplitterWindow;

/// The window that shows one picture: the working bitmap (the picture at
/// its working resolution, rows top first) and the display image rendered
/// from it at the current scale, which is all that painting draws.
/// Everything here runs on the GUI thread.
class pvSingleScrolled : public wxScrolledWindow {
 public:
  /// `frame` is the main window, not owned; it may be the parent or an
  /// ancestor further up (inside its splitters).
  pvSingleScrolled(pvFrame* frame, wxWindow* parent);
  ~pvSingleScrolled() override;

  /// Shows the picture at `location` (an archive member when inArchive),
  /// decoded for the client size (full size with "LoadCompletely") and, on a
  /// cache miss, as a coarse preview first; the loader's full-quality picture
  /// comes back through the main window, which calls this again with
  /// keepSelection set: then a crop selection is applied again to the full
  /// picture. True when a picture is shown; on failure there is no working
  /// bitmap, the view is empty and the status bar names the location.
  bool ShowPicture(const wxString& location, bool inArchive, bool keepSelection);

  /// Renders the display image for zoom `mode` (pvZoomMode, or a relative
  /// change of the scale) and invalidates the window when `redraw` is set,
  /// else paints at once. False, with nothing changed, without a working
  /// bitmap, with a fit mode on a client area with a side of 0, and when the
  /// scale would be 0 or below or the display image too large to hold.
  /// A zoom other than auto fit that would enlarge a reduced decode of an
  /// unedited picture asks the loader for the full picture and is applied to
  /// it when it arrives (ShowPicture with keepSelection), at the same scale
  /// against the original and about the same picture point; until then the
  /// view stays as it is, further steps counting from the scale asked for.
  /// Without a loader the full picture is decoded at once.
  bool Zoom(int mode, bool redraw);

  /// The scale shown, against the picture's original size (what the status
  /// bar shows; the scale asked for while the full picture is on its way).
  double ShownScale() const;
  /// Whether the full picture has been asked for and not yet shown.
  bool IsFullPictureRequested() const { return fullRequested; }

  /// The summary's lines, "NAME: VALUE", for the chosen tags the picture
  /// has; "DateTime" is the time the photo was taken when the picture
  /// records it, else the file's modification tag.
  std::vector<wxString> SummaryLines() const;

  /// Replaces the working bitmap by a copy rescaled by `factor`, marks the
  /// picture modified and shows it at 100 %. False, with nothing changed,
  /// when the copy cannot be made.
  bool Rescale(double factor);

  /// Turns the picture a quarter turn. An unmodified JPEG file that can be
  /// written is turned on disk without loss (and stays unmodified); anything
  /// else is turned in memory and marked modified. False without a working
  /// bitmap or when the turned copy cannot be made (then nothing changes).
  bool Rotate(bool clockwise);

  /// Crops the working bitmap to `selection` and fits it; paints at once when
  /// `paintNow`, else invalidates. False, with nothing changed, when the
  /// selection covers no pixel of the picture.
  bool Crop(bool paintNow);

  /// Writes the working bitmap, with every edit made in memory, to `path` in
  /// the format its extension names. With `confirm` it asks first (about
  /// overwriting the shown file, then about what may be lost). The file
  /// there is replaced only by a complete new one; a failure leaves it as it
  /// was and says why in the status bar. True when the file was written;
  /// then the cache holds the working bitmap for the shown location.
  bool SavePicture(const wxString& path, bool confirm);

  /// Enters or leaves full screen: frame decorations, panes, background,
  /// opacity, the context menu's status-bar item and the cursor.
  void SetFullScreen(bool on);
  bool IsInFullScreen() const;

  /// The size pictures are decoded for now (pvDecodeTarget): the screen in
  /// full screen, else the client area once it is laid out.
  wxSize DecodeTarget() const;
  /// Whether a picture has been painted on the screen since the view was made.
  bool HasPainted() const { return painted; }

  /// Draws the metadata summary at the "Position" setting, in window
  /// coordinates whatever the DC's origin: light text on a translucent
  /// dark box, readable on any picture.
  void DrawSummary(wxDC& dc);
  /// Invalidates the area the last summary covered.
  void RefreshSummary();

  const wxString& GetLocation() const { return location; }
  /// What is wrong with the picture at the location, in the user's words
  /// (pvPictureProblem.h): why it cannot be shown, or the damage a shown
  /// picture has; empty when nothing was said about it.
  const wxString& GetProblem() const { return problem; }
  bool IsInArchive() const { return inArchive; }
  /// The working bitmap itself (not a copy; the view keeps it), or null.
  FIBITMAP* GetBitmap() const { return bitmap; }
  /// The shown picture decoded anew with up to `needed` pixels on each side
  /// (0 x 0: whole), turned as shown, for uses that need more pixels than
  /// the screen (printing); owned by the caller. Null when the working
  /// bitmap already holds all the picture has (edited in memory, cropped,
  /// decoded whole) or the decode fails.
  FIBITMAP* DecodeAgain(wxSize needed) const;
  /// The original-size marker when `useMarker` and present, else the working
  /// bitmap's size.
  wxSize GetOriginalSize(bool useMarker) const;
  /// Status field 4, e.g. "4000x3000x24"; the original size for a reduced
  /// decode when `fast` or without "LoadCompletely". Empty without a picture.
  wxString DescribePictureSize(bool fast) const;
  /// Status field 1 for a file or an archive member; empty when the size
  /// cannot be read.
  wxString FormatFileSize(const wxString& location, bool inArchive = false) const;

  /// The blank cursor (on) or the standard arrow (off).
  void SetBlankCursor(bool on);
  /// Scrolls the display image to (x, y): the scroll bars outside full
  /// screen, the viewport in full screen.
  void ScrollTo(int x, int y);

  /// Creates the popup menu anew from the catalogue in force (at creation
  /// and after a change of language), deleting the previous one, with the
  /// states the application flags and the main window's switches call for.
  void BuildContextMenu();
  /// The external-tool items "Open with NAME", one per name in `tools`, at
  /// their places in the popup menu (ids from pvID_TOOL_FIRST on).
  void InsertToolItems(const wxArrayString& tools);
  /// Removes every external-tool item of the popup menu.
  void RemoveToolItems();

  /// The view's own keys: Home, End, Page Up and Page Down step through the
  /// folder; the arrows scroll a picture that scrolls along their side, and
  /// otherwise step (full screen) or move in the tree. True when the key
  /// was taken and its command sent.
  bool NavigateByKey(const wxKeyEvent& event);

  /// The shown picture as a file other programs accept (a file list, which
  /// the toolkit offers as "text/uri-list"); null when nothing is shown or it
  /// is an archive member, which is no file of its own. The caller owns it.
  wxDataObject* CreateDragData() const;
  /// Drags the shown picture's file out (copy only); returns when the drag
  /// ends. Nothing for an archive member. The toolkit starts a drag only
  /// from inside a mouse button or motion event: the view calls it from a
  /// motion that leaves the window with the button down.
  void StartFileDrag();

  /// Paints the display image (the scrolled window's paint handling calls
  /// this with a prepared DC).
  void OnDraw(wxDC& dc) override;

  // Picture and input state, shared with the input handling and the main
  // window; see the class comment for the two pictures.
  pvFrame* frame;
  /// Where the input commands go: the main window (tests put a recorder
  /// of their own in its place).
  pvViewHost* host;
  FIBITMAP* bitmap = nullptr;  ///< owned
  int bitmapWidth = 0;
  int bitmapHeight = 0;
  /// The display image, converted once per zoom into a drawable bitmap so
  /// that painting and scrolling never convert or rescale.
  wxBitmap displayImage;
  int displayWidth = 0;
  int displayHeight = 0;
  /// Crop selection in 1/10000 of the working bitmap's width and height.
  wxRect selection;
  /// The visible part of the display image; full screen scrolls by moving it.
  wxRect viewport;
  wxPoint pressPoint;
  /// Where the display image was last drawn; between paints, a scroll
  /// request for the next zoom.
  wxPoint drawOffset;
  int drawRight = 0;
  int drawBottom = 0;
  double scale = 10000.0;
  wxString location;
  bool inArchive = false;
  wxString problem;
  wxTimer cursorTimer;
  /// Runs once the view has stopped growing past what its picture was
  /// decoded for (a window manager's full screen or maximise, a drag).
  wxTimer sharpenTimer;
  wxRect summaryRect;
  /// The popup menu; owned.
  wxMenu* contextMenu = nullptr;

 private:
  // Decodes through the cache, or directly when there is no loader.
  FIBITMAP* Fetch(int width, int height, int rotation, int fast, bool* fullQuality = nullptr) const;
  void ReplaceBitmap(FIBITMAP* replacement);
  // After a location that does not load: an empty view and status texts
  // that name the location, so that the view never shows another picture
  // than the one the trees and commands are at.
  void ShowNoPicture(long elapsedMs);
  // Takes what the decode of the location said: the library's texts become
  // `problem`, the status-only notes go to the status bar as they came.
  void NoteProblem(const std::vector<pvImageMessage>& said, bool shown);
  // The placeholder of a location that cannot be shown: its name and why.
  void DrawProblem(wxDC& dc);
  // Zoom, falling back to auto fit for a new working bitmap that cannot be
  // shown in `mode`; clears the display image when neither works.
  void ZoomOrFit(int mode, double fixedScale, bool redraw);
  // Zoom with `fixedScale` (against the original) for pvZOOM_FIXED_SCALE.
  // With `waitForFull` a zoom that needs the full picture only asks for it;
  // otherwise it also shows the working bitmap at that scale meanwhile.
  bool ZoomWith(int mode, double fixedScale, bool redraw, bool waitForFull);
  // Asks for the full picture (decodes it at once without a loader, then
  // true: the working bitmap is the full picture now).
  bool RequestFullPicture();
  // The fraction of the display image at the centre of the client area.
  wxRealPoint ShownCentre() const;
  // Shows the full picture the loader has brought at the scale asked for;
  // leaves the view as it is while it has not arrived.
  void ShowFullPicture(int rotation);
  // Moves the picture so that `start` is the scroll position (the
  // viewport's in full screen).
  void PanTo(wxPoint start);
  // Rescales and converts the working bitmap; invalid on failure.
  wxBitmap Render(wxSize display) const;
  // Scroll bars and viewport after a zoom, turn or size change, clamped.
  void UpdateScrollbars();
  void ClampViewport();
  void SetStatus(int field, const wxString& text) const;
  // Full-screen helpers: the body in the frame's sizer, and the panes split
  // beside the view.
  void ReAddBody(int border);
  void UnsplitPanes();
  void RestorePanes();
  // Leaving a full screen a window manager holds, for a window that was
  // never shown normally: the geometry of an ordinary start (normal size,
  // centred, maximised), given when the manager reports the full screen
  // left; cancelled by entering full screen again.
  void GiveNormalGeometryLater();
  void CancelNormalGeometry();
  void EnableOpacityCommand(bool enable);
  // The full-screen status-bar item, before the popup menu's last separator.
  void InsertStatusBarItem();

  // Sends command `id` to the host with two empty texts; true when taken.
  bool SendCommand(int id);
  // The scroll position outside full screen, the viewport's in it.
  wxPoint ScrollStart() const;
  // Gives the view the keyboard, in GTK too; with `onlyWhenLost` only when
  // GTK's window has no focus widget while the view or nothing counts as
  // focused.
  void TakeKeyboard(bool onlyWhenLost);
  // Zooms one step about the mouse at `mouse` (client coordinates).
  void ZoomAboutMouse(bool in, wxPoint mouse);
  // The Ctrl-drag from `press` to `release` on the view scrolled to `start`.
  void SelectAndCrop(wxPoint press, wxPoint release, wxPoint start);

  void OnSize(wxSizeEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCursorTimer(wxTimerEvent& event);
  // Decodes the shown picture again when the view has grown past the size
  // it was decoded for and it is shown whole and unedited.
  void OnSharpenTimer(wxTimerEvent& event);
  bool WantsLargerDecode() const;
  // In full screen, or with a client area of a real size.
  bool ViewLaidOut() const;
  void OnPress(wxMouseEvent& event);
  void OnRelease(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnIdle(wxIdleEvent& event);

  struct pvUnsplitPane {
    wxSplitterWindow* splitter;
    wxWindow* window1;
    wxWindow* window2;
    bool vertical;
  };
  std::vector<pvUnsplitPane> unsplitPanes;
  unsigned long normalGeometryHandler = 0;  // see GiveNormalGeometryLater
  pvWheelAccumulator wheel;
  bool leftPressed = false;  // the left button went down in this window
  wxPoint panOrigin;         // the scroll position when it went down
  // The full picture asked for by a zoom and the scale (against the
  // original, 0 when none is waiting) and centre it is to be shown at.
  bool fullRequested = false;
  double pendingScale = 0;
  wxRealPoint pendingCentre;
  int toolItems = 0;  // external-tool items in the popup menu
  int shownFast = 0;  // fast factor behind the working bitmap, for the trace
  bool paintTracePending = false;
  bool painted = false;
  // The client area when the view was last laid out: what it will be again
  // once a window manager's passing 2 x 1 is over.
  wxSize lastLaidOut;

  wxDECLARE_EVENT_TABLE();
};

#endif
