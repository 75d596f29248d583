#ifndef PV_BROWSE_PVSIDEWAYSSCROLL_H
#define PV_BROWSE_PVSIDEWAYSSCROLL_H

class wxTreeCtrl;

/// Keeps `tree` where it is sideways whenever its selection changes (a
/// click, a key, a command, a locate): a tree scrolled towards the end of a
/// long label cuts every other label at the left, and the pane is narrow.
/// Up and down, the tree still scrolls to the selection. Binds to the
/// tree's selection events; nothing to undo. GUI thread only.
void pvKeepSidewaysScroll(wxTreeCtrl* tree);

#endif
