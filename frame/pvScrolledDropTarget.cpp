/*
 * Turns a file drop into a pending event for the main window, so the drop call returns before the
 * files are handled.
 */
#include "frame/pvScrolledDropTarget.h"

#include "app/pvApp.h"
#include "frame/pvFilesDroppedEvent.h"
#include "frame/pvFrame.h"

pvScrolledDropTarget::pvScrolledDropTarget(pvFrame* frame) : frame(frame) {}

bool pvScrolledDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames) {
  pvApp& app = wxGetApp();
  // A stored `frame` is used only while the application still has a main window; otherwise the
  // drop is ignored.
  pvFrame* target = app.GetFrame() ? (frame ? frame : app.GetFrame()) : nullptr;
  if (app.quitting || !target) return true;
  pvFilesDroppedEvent event(filenames);
  target->GetEventHandler()->AddPendingEvent(event);
  return true;
}
