#ifndef PV_FRAME_PVTASKBARICON_H
#define PV_FRAME_PVTASKBARICON_H

#include <wx/taskbar.h>

class pvFrame;

/// The notification-area icon that stands in for the hidden main window:
/// a double-click or "&Restore" shows the window again; its menu also offers
/// "&About" and "&Quit". Owned and deleted by the main window. GUI thread.
class pvTaskBarIcon : public wxTaskBarIcon {
 public:
  /// `frame` is the main window, not owned. No icon is shown until SetIcon.
  explicit pvTaskBarIcon(pvFrame* frame);

  /// Shows the main window and removes the icon.
  void Restore();

  /// The icon's menu: "&Restore", "&About" and "&Quit". The caller owns it
  /// (the toolkit deletes it after use).
  wxMenu* CreatePopupMenu() override;

 private:
  void OnDoubleClick(wxTaskBarIconEvent& event);
  void OnRestore(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);

  pvFrame* frame;

  wxDECLARE_EVENT_TABLE();
};

#endif
