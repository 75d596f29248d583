#ifndef PV_FRAME_PVLOWERPANE_H
#define PV_FRAME_PVLOWERPANE_H

class wxSplitterWindow;

/// Keeps the lower pane of the horizontally split `splitter` `height`
/// pixels tall (counted as a negative sash position is) while the splitter
/// grows and shrinks, until the user drags the sash, whose place is kept
/// from then on. A window manager sizes a new window in steps, one of them
/// nothing at all: a splitter left to itself then keeps a lower pane of no
/// height. Binds to the splitter's events; GUI thread only.
void pvKeepLowerPane(wxSplitterWindow* splitter, int height);

#endif
