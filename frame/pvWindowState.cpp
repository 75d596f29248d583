/*
 * Carries the main window's geometry, panes and folder between the settings and the window. The
 * apply functions write the settings into the window, pvKeepWindowGeometry then updates size and
 * position on each event, and pvCaptureWindowState takes the final values. The last two store
 * geometry only from a shown window in its normal state, so a maximised or full-screen size never
 * replaces the normal one.
 */
#include "frame/pvWindowState.h"

#include <wx/display.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/pvSettings.h"
#include "browse/pvGenericDirCtrl.h"
#include "frame/pvFrame.h"
#include "frame/pvWindowPlacement.h"

namespace {

// The window's size without the frame a window manager draws around it:
// the size the window is given again at the next start, which the manager
// frames anew (see pvFrame::Show).
wxSize OwnSize(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
  // Falls through to the toolkit's size when there is no GTK window yet or it reports an empty
  // size.
  if (GtkWidget* widget = window.GetHandle(); widget && GTK_IS_WINDOW(widget)) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (width > 0 && height > 0) return wxSize(width, height);
  }
#endif
  return window.GetSize();
}

bool IsNormal(const wxTopLevelWindow& window) {
  return !window.IsMaximized() && !window.IsFullScreen() && !window.IsIconized();
}

// A saved position is used only while its title bar is still on a screen:
// the screens may have changed since.
bool OnAScreen(const wxPoint& position, const wxSize& size) {
  if (position == wxDefaultPosition) return false;
  // The point tested lies 10 pixels down and at most 100 pixels in, or half the width for a narrow
  // window: 800 wide at (100, 50) tests (200, 60).
  const wxPoint titleBar(position.x + std::min(size.x / 2, 100), position.y + 10);
  return wxDisplay::GetFromPoint(titleBar) != wxNOT_FOUND;
}

}  // namespace

void pvApplyWindowGeometry(wxTopLevelWindow* window, const pvSettings& settings, bool place) {
  if (!window) return;
  window->SetSize(settings.windowSize.x, settings.windowSize.y);
  if (place) {
    if (OnAScreen(settings.windowPosition, settings.windowSize))
      pvPlaceOnScreenKept(window, settings.windowPosition);
    else
      pvCentreOnScreenKept(window);
  }
  // Comes last, after the normal size and position have been set.
  if (settings.windowMaximized) window->Maximize(true);
}

void pvApplyWindowPanels(pvFrame* frame, const pvSettings& settings) {
  if (!frame) return;
  // With the archive panel on, the filesystemPanel setting is not consulted.
  if (settings.archivePanel)
    frame->SetArchivePanel(true);
  else
    frame->ShowPanels(settings.filesystemPanel, false);
  if (settings.thumbnailPanel) frame->SetThumbnailPanel(true);
}

void pvKeepWindowGeometry(wxTopLevelWindow* window, pvSettings* settings) {
  if (!window || !settings) return;
  window->Bind(wxEVT_SIZE, [window, settings](wxSizeEvent& event) {
    // Size events that arrive before the window is shown must not overwrite the saved size.
    if (window->IsShown() && IsNormal(*window)) settings->windowSize = OwnSize(*window);
    event.Skip();
  });
  window->Bind(wxEVT_MOVE, [window, settings](wxMoveEvent& event) {
    if (window->IsShown() && IsNormal(*window)) settings->windowPosition = window->GetPosition();
    event.Skip();
  });
}

void pvCaptureWindowState(const pvFrame& frame, pvSettings* settings) {
  if (frame.IsShown() && IsNormal(frame)) {
    settings->windowSize = OwnSize(frame);
    settings->windowPosition = frame.GetPosition();
  }
  // A window that is iconised at this moment is stored as not maximised, whatever it was before.
  settings->windowMaximized = frame.IsMaximized() && !frame.IsIconized();
  settings->filesystemPanel = frame.filesystemShown;
  settings->archivePanel = frame.archiveShown;
  settings->thumbnailPanel = frame.thumbnailShown;
  if (frame.dirCtrl) {
    const wxString folder = frame.dirCtrl->GetCurrentDirectory();
    // An empty answer keeps the folder stored earlier.
    if (!folder.empty()) settings->lastFolder = folder;
  }
}
