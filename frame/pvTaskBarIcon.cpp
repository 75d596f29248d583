/*
 * Turns clicks and menu picks on the notification-area icon into calls on the main window. A
 * double-click and the restore entry both end in Restore, while the about and quit entries leave
 * the icon alone.
 */
#include "frame/pvTaskBarIcon.h"

#include <wx/menu.h>

#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"

// clang-format off
wxBEGIN_EVENT_TABLE(pvTaskBarIcon, wxTaskBarIcon)
  EVT_TASKBAR_LEFT_DCLICK(pvTaskBarIcon::OnDoubleClick)
  EVT_MENU(pvID_RESTORE, pvTaskBarIcon::OnRestore)
  EVT_MENU(pvID_ABOUT, pvTaskBarIcon::OnAbout)
  EVT_MENU(pvID_QUIT, pvTaskBarIcon::OnQuit)
wxEND_EVENT_TABLE()
    // clang-format on

    pvTaskBarIcon::pvTaskBarIcon(pvFrame* frame)
    : frame(frame) {}

wxMenu* pvTaskBarIcon::CreatePopupMenu() {
  auto* menu = new wxMenu;
  menu->Append(pvID_RESTORE, _("&Restore"));
  menu->Append(pvID_ABOUT, _("&About"));
  menu->Append(pvID_QUIT, _("&Quit\tCtrl+Q"));
  return menu;
}

void pvTaskBarIcon::Restore() {
  if (frame) {
    frame->Show();
    // A window can be shown and still be minimised, so Show alone would not bring it back.
    if (frame->IsIconized()) frame->Iconize(false);
    frame->Raise();
  }
  RemoveIcon();
}

void pvTaskBarIcon::OnDoubleClick(wxTaskBarIconEvent&) { Restore(); }

void pvTaskBarIcon::OnRestore(wxCommandEvent&) { Restore(); }

void pvTaskBarIcon::OnAbout(wxCommandEvent&) {
  if (frame) frame->ShowAbout();
}

void pvTaskBarIcon::OnQuit(wxCommandEvent&) {
  // Without force, the frame's close handler may still veto the quit.
  if (frame) frame->Close(false);
}
