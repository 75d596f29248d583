#include "browse/pvThumbButton.h"

#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/utils.h>

#include "browse/pvMultipleScrolled.h"
#include "browse/pvThumbnailHost.h"

namespace {

// A grey card with a cross: the picture is there but cannot be shown.
wxBitmap PlaceholderBitmap() {
  const int width = pvMultipleScrolled::kThumbBox;
  const int height = pvMultipleScrolled::kThumbBox * 3 / 4;
  wxBitmap bitmap(width, height, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(224, 224, 224)));
  dc.Clear();
  dc.SetPen(wxPen(wxColour(160, 40, 40), 3));
  dc.DrawLine(width / 2 - 15, height / 2 - 15, width / 2 + 15, height / 2 + 15);
  dc.DrawLine(width / 2 + 15, height / 2 - 15, width / 2 - 15, height / 2 + 15);
  dc.SetPen(wxPen(wxColour(128, 128, 128), 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, 0, width, height);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

wxBEGIN_EVENT_TABLE(pvThumbButton, wxBitmapButton) EVT_BUTTON(wxID_ANY, pvThumbButton::OnClick)
    EVT_MOUSEWHEEL(pvThumbButton::OnWheel) EVT_KEY_DOWN(pvThumbButton::OnKeyDown)
        EVT_ENTER_WINDOW(pvThumbButton::OnEnter) EVT_LEAVE_WINDOW(pvThumbButton::OnLeave)
            EVT_CONTEXT_MENU(pvThumbButton::OnContextMenu)
                EVT_MENU(pvMultipleScrolled::kIdRemoveIt, pvThumbButton::OnRemove)
                    wxEND_EVENT_TABLE()

                        pvThumbButton::pvThumbButton(pvMultipleScrolled* panel,
                                                     const wxString& location,
                                                     const wxString& label, const wxImage& image)
    : wxBitmapButton(panel, wxID_ANY, image.IsOk() ? wxBitmap(image) : PlaceholderBitmap(),
                     wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, location),
      isArchiveMember(!label.empty()),
      failed(!image.IsOk()),
      panel(panel) {
  SetMinSize(GetBestSize());
  wxString tip = isArchiveMember ? label : location.AfterLast('/');
  if (failed) tip += "\n" + _("This picture cannot be read.");
  SetToolTip(tip);
}

pvThumbButton::~pvThumbButton() { delete contextMenu; }

void pvThumbButton::BuildContextMenu() {
  delete contextMenu;
  contextMenu = nullptr;
}

void pvThumbButton::MakeContextMenu() {
  contextMenu = new wxMenu;
  contextMenu->Append(pvMultipleScrolled::kIdRemoveIt, _("&Remove It"));
}

void pvThumbButton::OnClick(wxCommandEvent&) {
  const wxString key = GetName();
  if (panel->host) panel->host->ShowThumbPicture(key, isArchiveMember);
  panel->SelectThumb(key, wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_SHIFT));
  enteredWithButtonDown = false;
}

void pvThumbButton::OnWheel(wxMouseEvent& event) { event.Skip(); }

void pvThumbButton::OnKeyDown(wxKeyEvent& event) { event.Skip(); }

void pvThumbButton::OnEnter(wxMouseEvent& event) {
  if (wxGetMouseState().LeftIsDown()) enteredWithButtonDown = true;
  event.Skip();
}

void pvThumbButton::OnLeave(wxMouseEvent& event) {
  if (wxGetMouseState().LeftIsDown() && !enteredWithButtonDown) panel->StartSelectionDrag();
  enteredWithButtonDown = false;
  event.Skip();
}

void pvThumbButton::OnContextMenu(wxContextMenuEvent&) {
  // Made on each use: it then always speaks the language in force, and a
  // folder of photos does not build hundreds of menus nobody opens.
  BuildContextMenu();
  MakeContextMenu();
  PopupMenu(contextMenu);
}

void pvThumbButton::OnRemove(wxCommandEvent&) {
  // The button goes away with its thumbnail; that waits until the menu has
  // returned to the event loop.
  const wxString key = GetName();
  pvMultipleScrolled* owner = panel;
  owner->CallAfter([owner, key] {
    owner->RemoveThumb(key);
    owner->Refresh();
  });
}
