#ifndef PV_FRAME_PVWINDOWSTATE_H
#define PV_FRAME_PVWINDOWSTATE_H

// The main window as the settings remember it from one run to the next: its
// normal geometry, whether it was maximised, the panes shown and the folder
// open. GUI thread.

class pvFrame;
class wxTopLevelWindow;
struct pvSettings;

/// Sizes `window` as the settings say and, with `place`, puts it where it
/// was (centred when that is not known or no longer on a screen), kept there
/// when the window manager maps it; maximises it when it ended so. Call
/// before the window is shown. Without `place` (a start in full screen) the
/// window is placed when it leaves full screen.
void pvApplyWindowGeometry(wxTopLevelWindow* window, const pvSettings& settings, bool place);

/// Shows the panes the settings name (archive mode brings the folder tree).
void pvApplyWindowPanels(pvFrame* frame, const pvSettings& settings);

/// From now on keeps the settings' window size and position current while
/// `window` is in its normal state (neither maximised, iconised nor in full
/// screen), so that a window that ends maximised still returns to its normal
/// geometry. `settings` must outlive the window.
void pvKeepWindowGeometry(wxTopLevelWindow* window, pvSettings* settings);

/// Takes the window's state into the settings as it closes: the geometry
/// (when normal), whether it is maximised, the panes and the open folder.
void pvCaptureWindowState(const pvFrame& frame, pvSettings* settings);

#endif  // PV_FRAME_PVWINDOWSTATE_H
