#ifndef PV_VIEW_PVSCROLLHANDLER_H
#define PV_VIEW_PVSCROLLHANDLER_H

#include <wx/event.h>

class pvViewHost;
class wxWindow;

/// The input the main window's panes share (the folder tree's tree control,
/// the archive tree, the picture view and the thumbnail panel): pushed onto
/// each of them, it sees their events before their own tables and sends the
/// keypad's zoom keys, Escape, a left double click, a middle click and the
/// commands of their popup menus to the dispatcher; on the trees also Page Up
/// and Page Down, which step through the folder. The View menu's zoom
/// characters ("+", "-", "*", "/", "\\") that no accelerator took, because
/// the keyboard types them with Shift, are sent as those commands too. Whatever the dispatcher
/// does not take goes on to the window. GUI thread only.
class pvScrollHandler : public wxEvtHandler {
 public:
  /// `host` is the main window, not owned; it outlives the handler. With
  /// `pageKeysStep` Page Up and Page Down step through the folder.
  pvScrollHandler(pvViewHost* host, bool pageKeysStep);

  /// Pushes a new handler onto `window`.
  static void Install(wxWindow* window, pvViewHost* host, bool pageKeysStep = false);
  /// Takes the handler Install pushed off `window` again, wherever it now
  /// sits among the window's handlers, and deletes it. Nothing without one.
  static void Uninstall(wxWindow* window);

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnMiddleUp(wxMouseEvent& event);
  void OnMenu(wxCommandEvent& event);
  // Sends `id` to the dispatcher; true when it was taken.
  bool Send(int id);

  pvViewHost* host;
  bool pageKeysStep;

  wxDECLARE_EVENT_TABLE();
};

#endif
