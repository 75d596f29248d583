#ifndef PV_FRAME_PVFAVORITEDIALOG_H
#define PV_FRAME_PVFAVORITEDIALOG_H

#include <wx/dialog.h>
#include <wx/string.h>

class pvPathPanel;

/// The "Favorite" option: explains what the favourite folder is, shows the
/// current one and offers a folder field (with a browse button) that starts
/// at `folder`. Modal, created on the stack; GUI thread only.
class pvFavoriteDialog : public wxDialog {
 public:
  pvFavoriteDialog(wxWindow* parent, const wxString& favorite, const wxString& folder);

  /// The folder in the field, as typed or browsed.
  wxString GetPath() const;
  /// Puts `path` into the field, as typing it would.
  void SetPath(const wxString& path);

 private:
  pvPathPanel* pathPanel = nullptr;
};

#endif
