#include "frame/pvWindowState.h"

#include <wx/display.h>

#include "app/pvSettings.h"
#include "browse/pvGenericDirCtrl.h"
#include "frame/pvFrame.h"
#include "frame/pvWindowPlacement.h"

namespace {

bool IsNormal(const wxTopLevelWindow& window) {
  return !window.IsMaximized() && !window.IsFullScreen() && !window.IsIconized();
}

// A saved position is used only while its title bar is still on a screen:
// the screens may have changed since.
bool OnAScreen(const wxPoint& position, const wxSize& size) {
  if (position == wxDefaultPosition) return false;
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
  if (settings.windowMaximized) window->Maximize(true);
}

void pvApplyWindowPanels(pvFrame* frame, const pvSettings& settings) {
  if (!frame) return;
  if (settings.archivePanel)
    frame->SetArchivePanel(true);
  else
    frame->ShowPanels(settings.filesystemPanel, false);
  if (settings.thumbnailPanel) frame->SetThumbnailPanel(true);
}

void pvKeepWindowGeometry(wxTopLevelWindow* window, pvSettings* settings) {
  if (!window || !settings) return;
  window->Bind(wxEVT_SIZE, [window, settings](wxSizeEvent& event) {
    if (window->IsShown() && IsNormal(*window)) settings->windowSize = window->GetSize();
    event.Skip();
  });
  window->Bind(wxEVT_MOVE, [window, settings](wxMoveEvent& event) {
    if (window->IsShown() && IsNormal(*window)) settings->windowPosition = window->GetPosition();
    event.Skip();
  });
}

void pvCaptureWindowState(const pvFrame& frame, pvSettings* settings) {
  if (frame.IsShown() && IsNormal(frame)) {
    settings->windowSize = frame.GetSize();
    settings->windowPosition = frame.GetPosition();
  }
  settings->windowMaximized = frame.IsMaximized() && !frame.IsIconized();
  settings->filesystemPanel = frame.filesystemShown;
  settings->archivePanel = frame.archiveShown;
  settings->thumbnailPanel = frame.thumbnailShown;
  if (frame.dirCtrl) {
    const wxString folder = frame.dirCtrl->GetCurrentDirectory();
    if (!folder.empty()) settings->lastFolder = folder;
  }
}
