/*
 * Works out which tree item a navigation command leads to and leaves selecting it to the caller.
 * The in-directory commands walk along siblings and accept only files, while up and down follow
 * the visible order through expanded branches. Left and right are the commands that also change
 * the tree, by collapsing or expanding the selected item.
 */
#include "frame/pvTreeNavigation.h"

#include <wx/dirctrl.h>

#include "frame/pvCommandIds.h"

bool pvTreeItemIsFile(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return false;
  // The cast gives null for missing data as well as for data of another type, so both count as not
  // a file.
  const auto* data = dynamic_cast<const wxDirItemData*>(tree.GetItemData(item));
  return data && !data->m_isDir;
}

namespace {

// The outermost file reached by walking from `sel` while the items are files.
wxTreeItemId LastFileTowards(const wxTreeCtrl& tree, const wxTreeItemId& sel, bool forward) {
  // With a folder selected, first and last in directory go nowhere. A file without file neighbours
  // is its own target.
  if (!pvTreeItemIsFile(tree, sel)) return wxTreeItemId();
  wxTreeItemId target = sel;
  for (;;) {
    const wxTreeItemId next = forward ? tree.GetNextSibling(target) : tree.GetPrevSibling(target);
    if (!pvTreeItemIsFile(tree, next)) return target;
    target = next;
  }
}

// The item just above `sel` in the visible order; `sel` itself at the top.
wxTreeItemId ItemAbove(const wxTreeCtrl& tree, const wxTreeItemId& sel) {
  wxTreeItemId target = tree.GetPrevSibling(sel);
  if (!target.IsOk()) {
    const wxTreeItemId parent = tree.GetItemParent(sel);
    // The topmost item below the root stays where it is, since the root must not be selected.
    return parent.IsOk() && parent != tree.GetRootItem() ? parent : sel;
  }
  // The visible line above is the deepest last child: if A is expanded down to its last child B,
  // and B to C, the result is C. The count guards against an expanded item without children.
  while (tree.IsExpanded(target) && tree.GetChildrenCount(target, false) > 0)
    target = tree.GetLastChild(target);
  return target;
}

// The item just below `sel` in the visible order; nothing at the end of a
// top-level section.
wxTreeItemId ItemBelow(const wxTreeCtrl& tree, const wxTreeItemId& sel) {
  if (tree.IsExpanded(sel)) {
    wxTreeItemIdValue cookie;
    const wxTreeItemId child = tree.GetFirstChild(sel, cookie);
    if (child.IsOk()) return child;
  }
  wxTreeItemId next = tree.GetNextSibling(sel);
  if (next.IsOk()) return next;
  const wxTreeItemId root = tree.GetRootItem();
  wxTreeItemId parent = tree.GetItemParent(sel);
  // A top-level item with no child to enter and no sibling after it yields itself, unlike the
  // climb below, which ends in an invalid id.
  if (!parent.IsOk() || parent == root) return sel;
  for (;;) {
    next = tree.GetNextSibling(parent);
    if (next.IsOk()) return next;
    const wxTreeItemId grand = tree.GetItemParent(parent);
    if (!grand.IsOk() || grand == root) return wxTreeItemId();
    parent = grand;
  }
}

wxTreeItemId NotRoot(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  return item.IsOk() && item != tree.GetRootItem() ? item : wxTreeItemId();
}

wxTreeItemId FileOnly(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  return pvTreeItemIsFile(tree, item) ? item : wxTreeItemId();
}

}  // namespace

wxTreeItemId pvTreeMoveTarget(wxTreeCtrl& tree, int commandId) {
  const wxTreeItemId sel = tree.GetSelection();
  if (!sel.IsOk()) return wxTreeItemId();
  switch (commandId) {
    case pvID_PREV_IN_DIR:
      return FileOnly(tree, tree.GetPrevSibling(sel));
    case pvID_NEXT_IN_DIR:
      return FileOnly(tree, tree.GetNextSibling(sel));
    case pvID_FIRST_IN_DIR:
      return LastFileTowards(tree, sel, false);
    case pvID_LAST_IN_DIR:
      return LastFileTowards(tree, sel, true);
    case pvID_MOVE_UP:
      return ItemAbove(tree, sel);
    case pvID_MOVE_DOWN:
      return ItemBelow(tree, sel);
    case pvID_MOVE_LEFT:
      // An expanded item is only collapsed and stays selected; it takes a second command to reach
      // the parent.
      if (tree.IsExpanded(sel)) {
        tree.Collapse(sel);
        return NotRoot(tree, sel);
      }
      return NotRoot(tree, tree.GetItemParent(sel));
    case pvID_MOVE_RIGHT:
      if (!tree.IsExpanded(sel)) {
        // The first command only expands, and the next one enters the first child. An item with
        // nothing to expand keeps the selection.
        tree.Expand(sel);
        return NotRoot(tree, sel);
      }
      {
        wxTreeItemIdValue cookie;
        return NotRoot(tree, tree.GetFirstChild(sel, cookie));
      }
    default:
      return wxTreeItemId();
  }
}
