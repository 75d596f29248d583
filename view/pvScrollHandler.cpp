#include "view/pvScrollHandler.h"

#include <wx/window.h>

#include "frame/pvCommandIds.h"
#include "view/pvViewHost.h"
#include "view/pvViewMath.h"

namespace {

// Every command of the popup menus, the view's and the trees'.
constexpr int kFirstMenuCommand = 5999;
constexpr int kLastMenuCommand = 6106;

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(pvScrollHandler, wxEvtHandler)
  EVT_KEY_DOWN(pvScrollHandler::OnKeyDown)
  EVT_CHAR(pvScrollHandler::OnChar)
  EVT_LEFT_DCLICK(pvScrollHandler::OnDoubleClick)
  EVT_MIDDLE_UP(pvScrollHandler::OnMiddleUp)
  EVT_MENU_RANGE(kFirstMenuCommand, kLastMenuCommand, pvScrollHandler::OnMenu)
wxEND_EVENT_TABLE()

pvScrollHandler::pvScrollHandler(pvViewHost* host, bool pageKeysStep)
    : host(host), pageKeysStep(pageKeysStep) {}
// clang-format on

void pvScrollHandler::Install(wxWindow* window, pvViewHost* host, bool pageKeysStep) {
  if (window) window->PushEventHandler(new pvScrollHandler(host, pageKeysStep));
}

void pvScrollHandler::Uninstall(wxWindow* window) {
  if (!window) return;
  for (wxEvtHandler* handler = window->GetEventHandler(); handler && handler != window;
       handler = handler->GetNextHandler()) {
    if (auto* mine = dynamic_cast<pvScrollHandler*>(handler)) {
      window->RemoveEventHandler(mine);
      delete mine;
      return;
    }
  }
}

bool pvScrollHandler::Send(int id) { return host && host->Action(id, wxString(), wxString()); }

void pvScrollHandler::OnKeyDown(wxKeyEvent& event) {
  // With a modifier these keys mean something else to the window (or to
  // nobody); only the plain keys are ours.
  const int id = event.HasAnyModifiers() ? 0 : pvPaneKeyCommand(event.GetKeyCode(), pageKeysStep);
  if (!id || !Send(id)) event.Skip();
}

void pvScrollHandler::OnChar(wxKeyEvent& event) {
  // Only a key that neither the window nor an accelerator took types a
  // character; Shift is how many keyboards type these, Ctrl and Alt are not.
  const bool plain = (event.GetModifiers() & ~wxMOD_SHIFT) == 0;
  const int id = plain ? pvPaneCharCommand(int(event.GetUnicodeKey())) : 0;
  if (!id || !Send(id)) event.Skip();
}

void pvScrollHandler::OnDoubleClick(wxMouseEvent& event) {
  if (!Send(pvID_FULL_SCREEN)) event.Skip();
}

void pvScrollHandler::OnMiddleUp(wxMouseEvent& event) {
  if (!Send(pvID_FULL_SCREEN)) event.Skip();
}

void pvScrollHandler::OnMenu(wxCommandEvent& event) {
  if (Send(event.GetId())) return;
  // The dispatcher has had it: the window may still handle it itself, but
  // the main window, which would send it to the dispatcher again, must not
  // see it a second time.
  event.StopPropagation();
  event.Skip();
}
