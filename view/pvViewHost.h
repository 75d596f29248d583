#ifndef PV_VIEW_PVVIEWHOST_H
#define PV_VIEW_PVVIEWHOST_H

#include <wx/string.h>

/// What the picture view's input handling needs of the main window: its
/// command dispatcher and where it stands. The main window implements it;
/// GUI thread only.
class pvViewHost {
 public:
  /// Runs command `id` (pvCommandId) with its optional texts; false when
  /// the id is no command or the command did nothing.
  virtual bool Action(int id, const wxString& text1, const wxString& text2) = 0;
  /// Whether the main window is in full screen.
  virtual bool IsFullScreen() const = 0;
  /// The location the commands act on (see pvFrame::CurrentLocation).
  virtual wxString CurrentLocation(bool location, bool wantFile) const = 0;

 protected:
  ~pvViewHost() = default;
};

#endif
