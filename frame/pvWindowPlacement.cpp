/*
 * Moves a top-level window at once and, under GTK, arms a one-time handler that repeats the move
 * when the window is first mapped. Both entry points set the position before they call
 * KeepPosition, which reads it back from the window as the one to restore. On other platforms only
 * the immediate move happens.
 */
#include "frame/pvWindowPlacement.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "engine/pvTrace.h"

#ifdef __WXGTK__
namespace {

struct Placement {
  wxTopLevelWindow* window;
  wxPoint wanted;
};

gboolean OnFirstMap(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* placement = static_cast<Placement*>(data);
  // Both fields are copied out before the disconnect, because the record is deleted together with
  // the handler.
  wxTopLevelWindow* window = placement->window;
  const wxPoint wanted = placement->wanted;
  g_signal_handlers_disconnect_by_data(widget, data);
  // The handler is already gone here, so a window first mapped in one of these states is not moved
  // at a later map either.
  if (window->IsFullScreen() || window->IsMaximized() || window->IsIconized()) return FALSE;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  if (x != wanted.x || y != wanted.y) {
    pvTrace(wxString::Format("[main] pvCentreOnScreenKept: placed at %d,%d, moved to %d,%d", x, y,
                             wanted.x, wanted.y));
    gtk_window_move(GTK_WINDOW(widget), wanted.x, wanted.y);
  }
  return FALSE;
}

}  // namespace
#endif

namespace {

// Gives the window's present position again once it is first mapped.
void KeepPosition(wxTopLevelWindow* window) {
#ifdef __WXGTK__
  GtkWidget* widget = window->GetHandle();
  // Mapped already: the move just made reaches the window manager as a
  // request of its own.
  if (!widget || gtk_widget_get_mapped(widget)) return;
  // Drops the handler of an earlier call, so the latest position wins.
  g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                       reinterpret_cast<gpointer>(OnFirstMap), nullptr);
  g_signal_connect_data(
      widget, "map-event", G_CALLBACK(OnFirstMap), new Placement{window, window->GetPosition()},
      [](gpointer data, GClosure*) { delete static_cast<Placement*>(data); }, GConnectFlags(0));
#else
  (void)window;
#endif
}

}  // namespace

void pvCentreOnScreenKept(wxTopLevelWindow* window) {
  if (!window) return;
  window->Centre(wxBOTH);
  KeepPosition(window);
}

void pvPlaceOnScreenKept(wxTopLevelWindow* window, const wxPoint& position) {
  if (!window) return;
  window->Move(position);
  KeepPosition(window);
}
