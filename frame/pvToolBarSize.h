#ifndef PV_FRAME_PVTOOLBARSIZE_H
#define PV_FRAME_PVTOOLBARSIZE_H

/// Width the toolbar needs for tools of candidate size `n`: 28 tool widths of
/// n + toolExtra and 9 separators of `separation` pixels.
int pvToolBarWidthFor(int n, int toolExtra, int separation);

/// The tool bitmap size (16, 18, ... 30) for a window `clientWidth` pixels
/// wide: the largest that lets the toolbar fit, 16 when even the smallest
/// does not. `toolExtra` is a tool's width minus its bitmap's (10 when 0 is
/// given), `separation` the separator width (7 when 0 is given).
/// Needs no display.
int pvChooseToolBitmapSize(int clientWidth, int toolExtra, int separation);

#endif
