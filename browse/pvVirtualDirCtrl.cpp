#include "browse/pvVirtualDirCtrl.h"

#include <wx/dirctrl.h>

pvVirtualDirCtrl::pvVirtualDirCtrl(wxWindow* parent, pvFrame* frame)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT),
      frame(frame) {}

wxString pvVirtualDirCtrl::GetItemLocation(bool absolute, bool filesOnly) const {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk()) return wxString();
  // Members carry the same item data as the folder tree's entries: the
  // location as path, the label as name, and the folder flag.
  const auto* data = dynamic_cast<const wxDirItemData*>(GetItemData(item));
  if (!data || (filesOnly && data->m_isDir)) return wxString();
  return absolute ? data->m_path : data->m_name;
}
