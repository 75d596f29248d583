#ifndef PV_FRAME_PVTREENAVIGATION_H
#define PV_FRAME_PVTREENAVIGATION_H

#include <wx/treectrl.h>

/// True for an item of a browsing tree that stands for a file: its data is
/// the toolkit's directory item data (the archive tree's items carry data
/// derived from it) with the folder flag off. Items without such data (the
/// hidden root) count as folders.
bool pvTreeItemIsFile(const wxTreeCtrl& tree, const wxTreeItemId& item);

/// Where a navigation command (previous/next/first/last in directory, move
/// up/down/left/right in tree) takes the selection of `tree`, or an invalid
/// id when it goes nowhere. Moving left and right expand or collapse the
/// selected item on the way, as the cursor keys of a tree do. Folders come
/// before files in both trees, so the directory commands never step onto a
/// folder. GUI thread only.
wxTreeItemId pvTreeMoveTarget(wxTreeCtrl& tree, int commandId);

#endif
