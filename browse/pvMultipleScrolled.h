#ifndef PV_BROWSE_PVMULTIPLESCROLLED_H
#define PV_BROWSE_PVMULTIPLESCROLLED_H

#include <wx/arrstr.h>
#include <wx/scrolwin.h>

class pvFrame;

/// The thumbnail panel in the lower right pane, under the picture view: one
/// thumbnail per picture in a grid. GUI thread only.
class pvMultipleScrolled : public wxScrolledWindow {
 public:
  /// `frame` is the main window, not owned. Installs a file drop target.
  pvMultipleScrolled(wxWindow* parent, pvFrame* frame);

  /// Adds the pictures at `paths` that the panel does not show yet, after
  /// those it shows, in the given order.
  void AddThumbs(const wxArrayString& paths);

  /// Removes every thumbnail ("&Clear All"); the selection stays.
  void ClearAll();

  pvFrame* frame;
  /// Path or archive location of every thumbnail, in grid order.
  wxArrayString thumbPaths;
  /// Keys of the selected thumbnails.
  wxArrayString selection;
};

#endif
