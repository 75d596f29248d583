#ifndef PV_FRAME_PVMENUBUILDER_H
#define PV_FRAME_PVMENUBUILDER_H

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

/// Builds the main window's bars from the tables of pvMenuTable.h, with the
/// labels translated by the catalogue in force. GUI thread only.

/// A new menu bar holding the nine menus; the caller owns it. Every item is
/// enabled and unchecked.
wxMenuBar* pvCreateMainMenuBar();

/// Removes every tool of `toolBar` and adds the toolbar table's tools with
/// bitmaps of `bitmapSize` pixels; labels and tips are the plain texts of
/// the matching menu labels. The caller realises the toolbar. Without
/// `withIcons` every tool holds a transparent bitmap of the same size, so
/// the bar takes its final size without looking up a single theme icon;
/// pvSetToolBarIcons gives the tools their icons later.
void pvFillToolBar(wxToolBar* toolBar, int bitmapSize, bool withIcons = true);

/// Gives every table tool of `toolBar` its theme icon of `bitmapSize`
/// pixels, leaving the tools, their states and the bar's size as they are.
void pvSetToolBarIcons(wxToolBar* toolBar, int bitmapSize);

/// What a tool of `toolBar` really takes beside its bitmap and how wide a
/// separator is, in pixels, as the desktop's theme lays them out. False
/// (with both left alone) while the toolbar holds no tool of either kind.
bool pvMeasureToolBar(wxToolBar* toolBar, int* toolExtra, int* separation);

/// Measures as pvMeasureToolBar does on a probe — the table's first plain
/// and first toggle tool at `bitmapSize` and a separator — instead of the
/// whole table, then leaves `toolBar` empty. False when nothing could be
/// measured. `withIcons` as for pvFillToolBar.
bool pvProbeToolBar(wxToolBar* toolBar, int bitmapSize, int* toolExtra, int* separation,
                    bool withIcons = true);

/// Sets every tool's label and tip again from the catalogue in force.
void pvRetranslateToolBar(wxToolBar* toolBar);

/// The window's accelerator table: those that no menu label carries, then
/// those of the menu labels, translated by the catalogue in force. The
/// toolkit consults this table before the focused window sees a key, so the
/// menu's accelerators reach the window even from a child that takes
/// characters (the picture view, the trees); the menu bar alone would never
/// see them.
wxAcceleratorTable pvCreateAccelerators();

#endif
