#ifndef PV_FRAME_PVWALLPAPERLAYOUTDIALOG_H
#define PV_FRAME_PVWALLPAPERLAYOUTDIALOG_H

#include <wx/choicdlg.h>

/// Asks how the wallpaper is laid out: the layouts of pvDesktopBackground in
/// its order ("Center", "Tile", "Stretch", "Scale to Fit", "Scale to
/// Extend"), the list tall enough to show every one of them at once, as the
/// theme draws its rows. GUI thread only.
class pvWallpaperLayoutDialog : public wxSingleChoiceDialog {
 public:
  pvWallpaperLayoutDialog(wxWindow* parent, const wxString& caption);
};

#endif
