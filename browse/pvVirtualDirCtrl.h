#ifndef PV_BROWSE_PVVIRTUALDIRCTRL_H
#define PV_BROWSE_PVVIRTUALDIRCTRL_H

#include <wx/string.h>
#include <wx/treectrl.h>

class pvFrame;

/// The archive tree in the lower left pane: the pictures inside the archive
/// selected in the file-system tree, as a folder hierarchy. Shown only in
/// archive mode. GUI thread only.
class pvVirtualDirCtrl : public wxTreeCtrl {
 public:
  /// `frame` is the main window, not owned.
  pvVirtualDirCtrl(wxWindow* parent, pvFrame* frame);

  /// The selected item's location inside the open archive (`absolute`) or
  /// its label; empty without a selection, and for a folder when
  /// `filesOnly`.
  wxString GetItemLocation(bool absolute, bool filesOnly) const;

  pvFrame* frame;
  /// The open archive as a file URL; empty until an archive is opened.
  wxString archiveUrl;
};

#endif
