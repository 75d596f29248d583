#include "browse/pvThumbButton.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <map>
#include <tuple>

#include "browse/pvMultipleScrolled.h"
#include "browse/pvThumbnailHost.h"

namespace {

// Room between the picture and the button's edge, as the desktop's buttons
// leave around an image.
constexpr int kMargin = 5;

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

// The desktop's push-button frame for one size and state, drawn once and
// reused: asking the theme to draw it costs more than the rest of a
// thumbnail's painting, and a panel holds hundreds of same-sized buttons.
struct FrameKey {
  int width, height, flags;
  bool operator<(const FrameKey& o) const {
    return std::tie(width, height, flags) < std::tie(o.width, o.height, o.flags);
  }
};
std::map<FrameKey, wxBitmap>& FrameCache() {
  static std::map<FrameKey, wxBitmap> frames;
  return frames;
}

const wxBitmap& ButtonFrame(wxWindow* button, const wxSize& size, int flags,
                            const wxColour& background) {
  std::map<FrameKey, wxBitmap>& frames = FrameCache();
  // Widths vary with the pictures' proportions; a panel of odd sizes must
  // not grow the cache without end.
  if (frames.size() > 64) frames.clear();
  wxBitmap& frame = frames[FrameKey{size.x, size.y, flags}];
  if (!frame.IsOk()) {
    frame.Create(size.x, size.y, 24);
    wxMemoryDC dc(frame);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    wxRendererNative::Get().DrawPushButton(button, dc, wxRect(size), flags);
    dc.SelectObject(wxNullBitmap);
  }
  return frame;
}

}  // namespace

wxIMPLEMENT_CLASS(pvThumbButton, wxWindow);

// clang-format off
wxBEGIN_EVENT_TABLE(pvThumbButton, wxWindow)
  EVT_PAINT(pvThumbButton::OnPaint)
  EVT_BUTTON(wxID_ANY, pvThumbButton::OnClick)
  EVT_LEFT_DOWN(pvThumbButton::OnLeftDown)
  EVT_LEFT_DCLICK(pvThumbButton::OnLeftDown)
  EVT_LEFT_UP(pvThumbButton::OnLeftUp)
  EVT_MOUSEWHEEL(pvThumbButton::OnWheel)
  EVT_KEY_DOWN(pvThumbButton::OnKeyDown)
  EVT_ENTER_WINDOW(pvThumbButton::OnEnter)
  EVT_LEAVE_WINDOW(pvThumbButton::OnLeave)
  EVT_SET_FOCUS(pvThumbButton::OnFocus)
  EVT_KILL_FOCUS(pvThumbButton::OnFocus)
  EVT_SYS_COLOUR_CHANGED(pvThumbButton::OnColoursChanged)
  EVT_CONTEXT_MENU(pvThumbButton::OnContextMenu)
  EVT_MENU(pvMultipleScrolled::kIdRemoveIt, pvThumbButton::OnRemove)
wxEND_EVENT_TABLE()
    // clang-format on

    pvThumbButton::pvThumbButton(pvMultipleScrolled* panel, const wxString& location,
                                 const wxString& label, const wxImage& image)
    : isArchiveMember(!label.empty()),
      failed(!image.IsOk()),
      panel(panel),
      bitmap(image.IsOk() ? wxBitmap(image) : PlaceholderBitmap()) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxBU_AUTODRAW,
         location);
  // The border flag only marks the look (see SetSelected); the window itself
  // never has a toolkit border.
  SetWindowStyleFlag(wxBU_AUTODRAW);
  SetMinSize(GetBestSize());
  wxString tip = isArchiveMember ? label : location.AfterLast('/');
  if (failed) tip += "\n" + _("This picture cannot be read.");
  SetToolTip(tip);
}

pvThumbButton::~pvThumbButton() { delete contextMenu; }

wxSize pvThumbButton::DoGetBestSize() const {
  return wxSize(bitmap.GetWidth() + 2 * kMargin, bitmap.GetHeight() + 2 * kMargin);
}

void pvThumbButton::SetSelected(bool selectedNow) {
  if (selectedNow == selected) return;
  selected = selectedNow;
  const long style = (GetWindowStyleFlag() & ~(wxBORDER_MASK | wxBU_AUTODRAW)) |
                     (selected ? wxBORDER_NONE : wxBU_AUTODRAW);
  SetWindowStyleFlag(style);
  Refresh();
}

void pvThumbButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect all(GetClientSize());
  const bool down = pressed && hovered;
  if (selected) {
    // Flat on the selection colour, as a button without relief would be.
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.Clear();
  } else {
    int flags = 0;
    if (hovered) flags |= wxCONTROL_CURRENT;
    if (down) flags |= wxCONTROL_PRESSED;
    if (HasFocus()) flags |= wxCONTROL_FOCUSED;
    dc.DrawBitmap(ButtonFrame(this, all.GetSize(), flags, GetParent()->GetBackgroundColour()), 0,
                  0);
  }
  const int shift = down ? 1 : 0;
  dc.DrawBitmap(bitmap, (all.width - bitmap.GetWidth()) / 2 + shift,
                (all.height - bitmap.GetHeight()) / 2 + shift, true);
}

void pvThumbButton::BuildContextMenu() {
  delete contextMenu;
  contextMenu = nullptr;
}

void pvThumbButton::MakeContextMenu() {
  contextMenu = new wxMenu;
  contextMenu->Append(pvMultipleScrolled::kIdRemoveIt, _("&Remove It"));
}

void pvThumbButton::Click() {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  GetEventHandler()->ProcessEvent(click);
}

void pvThumbButton::OnClick(wxCommandEvent&) {
  const wxString key = GetName();
  if (panel->host) panel->host->ShowThumbPicture(key, isArchiveMember);
  panel->SelectThumb(key, wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_SHIFT));
  enteredWithButtonDown = false;
}

void pvThumbButton::OnLeftDown(wxMouseEvent& event) {
  // Like a push button: pressed here, clicked when released over it.
  pressed = true;
  hovered = true;
  if (!HasFocus()) SetFocus();
  Refresh();
  event.Skip();
}

void pvThumbButton::OnLeftUp(wxMouseEvent& event) {
  const bool wasPressed = pressed;
  pressed = false;
  Refresh();
  if (wasPressed && wxRect(GetClientSize()).Contains(event.GetPosition())) Click();
  event.Skip();
}

void pvThumbButton::OnWheel(wxMouseEvent& event) { event.Skip(); }

void pvThumbButton::OnKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (!event.HasAnyModifiers()) {
        Click();
        return;
      }
      break;
    default:
      break;
  }
  event.Skip();
}

void pvThumbButton::OnEnter(wxMouseEvent& event) {
  hovered = true;
  if (wxGetMouseState().LeftIsDown())
    enteredWithButtonDown = true;
  else
    pressed = false;
  Refresh();
  event.Skip();
}

void pvThumbButton::OnLeave(wxMouseEvent& event) {
  hovered = false;
  Refresh();
  if (wxGetMouseState().LeftIsDown() && !enteredWithButtonDown) {
    // The drag takes the release: this press ends without a click.
    pressed = false;
    panel->StartSelectionDrag();
  }
  enteredWithButtonDown = false;
  event.Skip();
}

void pvThumbButton::OnFocus(wxFocusEvent& event) {
  Refresh();
  event.Skip();
}

void pvThumbButton::OnColoursChanged(wxSysColourChangedEvent& event) {
  // A new theme draws its buttons differently.
  FrameCache().clear();
  Refresh();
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
