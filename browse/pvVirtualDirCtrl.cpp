/*
 * Shows the contents of one archive as a tree and turns the selected item into a picture, a set of
 * thumbnails or a round of background loading. OpenArchive empties the tree, sets the archive's
 * URL and kind, lists it and adds an item for each node; GetItemLocation later joins that URL and
 * kind with an item's stored path. Selecting an item, by the user or by code here, arrives in
 * OnSelChanged, which passes a folder to the thumbnail panel when that is showing and anything
 * else to the picture view. The URL and kind must therefore be set before an item is selected.
 */
#include "browse/pvVirtualDirCtrl.h"

#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <memory>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvSidewaysScroll.h"
#include "engine/pvArchiveListing.h"
#include "engine/pvArchiveNaming.h"
#include "engine/pvArchiveReader.h"
#include "engine/pvArchiveTree.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "engine/pvPrefetchOrder.h"
#include "frame/pvFrame.h"
#include "view/pvSingleScrolled.h"

namespace {

// Indices in the toolkit's file icon table.
constexpr int kFolderIcon = 0;
constexpr int kFileIcon = 7;

// Null for an invalid item and for item data of another type, so callers need to test only the one
// pointer.
const wxDirItemData* DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  return item.IsOk() ? dynamic_cast<const wxDirItemData*>(tree.GetItemData(item)) : nullptr;
}

// What the status bar says after listing an archive that did not list
// cleanly; empty when it did.
wxString ListingText(const pvArchiveListing& listing, const wxString& name) {
  using Status = pvArchiveListing::Status;
  switch (listing.status) {
    case Status::Complete:
      return wxString();
    case Status::CannotOpen:
      return wxString::Format(_("Cannot read \"%s\"."), name);
    case Status::NotArchive:
      return wxString::Format(_("\"%s\" is not an archive that can be read."), name);
    case Status::Damaged: {
      wxString text = wxString::Format(
          _("The archive \"%s\" is damaged; only what lies before the damage is listed."), name);
      if (!listing.detail.empty()) text += " (" + wxString::FromUTF8(listing.detail.c_str()) + ")";
      return text;
    }
    case Status::TooMany:
      // The number comes from the entries kept, not from kMaxEntries, because the limit on name
      // bytes can end a listing sooner: 64 MiB over 1000000 entries is about 67 bytes a name.
      return wxString::Format(
          _("The archive \"%s\" holds too many entries; only the first %d are listed."), name,
          int(listing.entries.size()));
    case Status::Failed:
      return wxString::Format(
          _("The archive \"%s\" cannot be listed: reading it took too long or failed."), name);
  }
  return wxString();
}

}  // namespace

wxBEGIN_EVENT_TABLE(pvVirtualDirCtrl, wxTreeCtrl)
    EVT_TREE_SEL_CHANGED(wxID_ANY, pvVirtualDirCtrl::OnSelChanged) wxEND_EVENT_TABLE()

        pvVirtualDirCtrl::pvVirtualDirCtrl(wxWindow* parent, pvFrame* frame)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT),
      frame(frame) {
  // SetImageList, unlike AssignImageList, leaves the list with its owner; the toolkit's icon table
  // is shared with other controls.
  SetImageList(wxTheFileIconsTable->GetSmallImageList());
  pvKeepSidewaysScroll(this);
}

void pvVirtualDirCtrl::SetStatus(const wxString& text) {
  if (frame && frame->GetStatusBar()) frame->SetStatusText(text, 0);
}

void pvVirtualDirCtrl::OpenArchive(const wxString& path) {
  // Deleting items can send selection events; the flag makes OnSelChanged ignore them while the
  // tree is half gone.
  emptying = true;
  SetStatus(_("Deleting all items in Archive Panel..."));
  DeleteAllItems();
  SetStatus(wxString());
  emptying = false;
  archiveUrl.clear();
  kind = pvArchiveLocation::Plain;
  if (path.empty()) return;

  const wxString name = wxFileName(path).GetFullName();
  // The root is hidden and marked as a folder, so FirstMember looks through it instead of
  // returning it. The tree owns the item data and deletes it with the item.
  const wxTreeItemId root = AddRoot(name, -1, -1, new wxDirItemData(path, wxString(), true));
  archiveUrl = pvArchiveFileUrl(path);
  kind = pvArchiveKindOfName(path);

  SetStatus(_("Enumerating items in Archive Panel..."));
  pvArchiveListing listing;
  // The outcome is read from listing.status at the end; entries listed before a failure still go
  // into the tree.
  pvListArchive(path, kind, listing);
  pvArchiveTree tree;
  tree.Build(listing, kind, name, [](const wxString& label) { return IsSupportedFile(label); });
  std::vector<wxTreeItemId> ids;
  ids.reserve(tree.Nodes().size());
  for (const pvArchiveTree::Node& node : tree.Nodes()) {
    // ids runs parallel to the nodes, so a parent has to come before its children: a node with
    // parent 0 hangs under ids[0], one with a negative parent under the root.
    const wxTreeItemId parent = node.parent < 0 ? root : ids[size_t(node.parent)];
    ids.push_back(AppendItem(parent, node.label, node.folder ? kFolderIcon : kFileIcon, -1,
                             new wxDirItemData(node.path, node.label, node.folder)));
  }
  SetStatus(wxString());

  // An archive opens at its first picture; a plain file handed over by the
  // folder tree (all files shown) waits to be chosen.
  const wxTreeItemId first = kind != pvArchiveLocation::Plain ? FirstMember() : wxTreeItemId();
  if (first.IsOk()) {
    EnsureVisible(first);
    // The selection event this sends is what shows the picture.
    SelectItem(first);
  }
  // After the picture, which names itself in the status bar: what went
  // wrong stays in sight.
  const wxString failure = ListingText(listing, name);
  if (!failure.empty()) SetStatus(failure);
}

wxTreeItemId pvVirtualDirCtrl::FirstMember() const {
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return wxTreeItemId();
  // Depth first, in tree order.
  std::vector<wxTreeItemId> stack{root};
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    const wxDirItemData* data = DataOf(*this, item);
    if (data && !data->m_isDir) return item;
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
         child = GetNextChild(item, cookie))
      children.push_back(child);
    // Pushed in reverse because the stack is read from its back: children a, b, c go in as c, b,
    // a, and a is visited next, with all its descendants before b.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return wxTreeItemId();
}

wxString pvVirtualDirCtrl::GetItemLocation(bool absolute, bool filesOnly,
                                           const wxTreeItemId& item) const {
  const wxTreeItemId which = item.IsOk() ? item : GetSelection();
  const wxDirItemData* data = DataOf(*this, which);
  // The root stands for the archive itself and has no location inside it.
  if (!data || which == GetRootItem()) return wxString();
  if (filesOnly && data->m_isDir) return wxString();
  if (!absolute) return data->m_name;
  // Items of a tree filled without an archive carry their location itself.
  if (archiveUrl.empty()) return data->m_path;
  return pvArchiveMemberLocation(archiveUrl, kind, data->m_path);
}

wxArrayString* pvVirtualDirCtrl::ListMemberNames() {
  const wxTreeItemId selected = GetSelection();
  const wxDirItemData* data = DataOf(*this, selected);
  if (!data || !data->m_isDir) return nullptr;
  Expand(selected);
  // A folder without pictures gives an empty array; null is kept for a selection that is no
  // folder.
  auto* names = new wxArrayString;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(selected, cookie); child.IsOk();
       child = GetNextChild(selected, cookie)) {
    const wxDirItemData* childData = DataOf(*this, child);
    if (childData && !childData->m_isDir) names->Add(GetItemText(child));
  }
  return names;
}

bool pvVirtualDirCtrl::SelectMember(const wxString& label) {
  const wxTreeItemId selected = GetSelection();
  const wxDirItemData* data = DataOf(*this, selected);
  if (!data) return false;
  const wxTreeItemId folder = data->m_isDir ? selected : GetItemParent(selected);
  if (!folder.IsOk()) return false;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(folder, cookie); child.IsOk();
       child = GetNextChild(folder, cookie)) {
    // When several children share a label, the first in tree order is selected.
    if (GetItemText(child) == label) {
      SelectItem(child);
      return true;
    }
  }
  return false;
}

void pvVirtualDirCtrl::PrefetchNeighbours() {
  pvApp& app = wxGetApp();
  const wxTreeItemId selected = GetSelection();
  if (!app.loadThread || !selected.IsOk()) return;
  const wxTreeItemId parent = GetItemParent(selected);
  if (!parent.IsOk()) return;
  // Siblings in tree order; folders among them load nothing.
  std::vector<wxString> locations;
  int at = -1;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
       child = GetNextChild(parent, cookie)) {
    // Taken before the push, so it is the selected item's own index. Folders keep their place as
    // empty strings: for a folder, a.jpg and b.jpg with a.jpg selected, at is 1.
    if (child == selected) at = int(locations.size());
    locations.push_back(GetItemLocation(true, true, child));
  }
  const pvSettings& settings = app.settings;
  wxSize size(0, 0);
  if (!settings.loadCompletely && frame && frame->pictureView)
    size = frame->pictureView->GetClientSize();
  const int rotation = settings.fixedRotation ? settings.rotation : 0;
  for (int index : pvPrefetchOrder(at, int(locations.size()), settings.prefetchCounts)) {
    if (!locations[size_t(index)].empty())
      app.loadThread->Append(locations[size_t(index)], true, size.x, size.y, rotation);
  }
}

void pvVirtualDirCtrl::OnSelChanged(wxTreeEvent& event) {
  // Skipped before any return, so that other handlers see the event in every case.
  event.Skip();
  if (emptying || !frame) return;
  pvApp& app = wxGetApp();
  // An empty file location means that no picture is selected, normally because the item is a
  // folder.
  if (frame->thumbnailShown && GetItemLocation(true, true).empty()) {
    if (app.IsInterruptible()) {
      SetStatus(_("Please wait or interrupt current operation!"));
      return;
    }
    std::unique_ptr<wxArrayString> names(ListMemberNames());
    if (!names || !frame->thumbnailPanel) return;
    const wxString folder = GetItemLocation(true, false);
    wxArrayString locations;
    for (const wxString& label : *names) locations.Add(folder + "\\" + label);
    frame->thumbnailPanel->LoadThumbs(folder, locations);
    return;
  }
  if (frame->pictureView) frame->pictureView->ShowPicture(GetItemLocation(true, true), true, false);
  // Neighbours are queued only after the selected picture has been asked for.
  if (app.settings.prefetch) PrefetchNeighbours();
}
