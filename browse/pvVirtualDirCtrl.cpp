#include "browse/pvVirtualDirCtrl.h"

pvVirtualDirCtrl::pvVirtualDirCtrl(wxWindow* parent, pvFrame* frame)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT),
      frame(frame) {}

wxString pvVirtualDirCtrl::GetItemLocation(bool, bool) const {
  // No archive can be opened yet, so there is never an item to name.
  return wxString();
}
