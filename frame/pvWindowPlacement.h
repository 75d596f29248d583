#ifndef PV_FRAME_PVWINDOWPLACEMENT_H
#define PV_FRAME_PVWINDOWPLACEMENT_H

// Where a top-level window appears. A window manager places a new window
// by its own policy when it is mapped (openbox puts it at the top left) and
// GTK hands it no position to keep: a position given before the window is
// shown is lost. The position asked for is therefore given again once the
// window manager has mapped the window.

class wxTopLevelWindow;
class wxPoint;

/// Centres `window` on its screen now and again when it is first mapped,
/// unless it is then full screen or maximised, or has been moved meanwhile
/// by the program.
void pvCentreOnScreenKept(wxTopLevelWindow* window);

/// Moves `window` to `position` now and again when it is first mapped, on
/// the same terms.
void pvPlaceOnScreenKept(wxTopLevelWindow* window, const wxPoint& position);

#endif  // PV_FRAME_PVWINDOWPLACEMENT_H
