#ifndef PV_FRAME_PVSCROLLEDDROPTARGET_H
#define PV_FRAME_PVSCROLLEDDROPTARGET_H

#include <wx/dnd.h>

class pvFrame;

/// The file drop target of the picture view and the thumbnail panel. It
/// only posts the dropped names to the main window (pvEVT_FILES_DROPPED),
/// which handles them after the drag has ended.
class pvScrolledDropTarget : public wxFileDropTarget {
 public:
  /// `frame` is the main window, not owned; when null the drop goes to the
  /// application's main window.
  explicit pvScrolledDropTarget(pvFrame* frame);

  /// Called by the toolkit on the GUI thread during the drop. Always true
  /// (the source's proposal stands); does nothing while the program quits.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

 private:
  pvFrame* frame;
};

#endif
