#ifndef PV_APP_PVPOSITIONDIALOG_H
#define PV_APP_PVPOSITIONDIALOG_H

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/slider.h>

/// Two sliders, "Left" and "Top", that choose two numbers from 0 to given
/// maxima (a position on the picture view, or a custom picture size).
/// Modal, created on the stack; GUI thread only.
class pvPositionDialog : public wxDialog {
 public:
  /// `title` is shown as given. Negative maxima count as 0; the initial
  /// values are kept within 0 and their maximum.
  pvPositionDialog(wxWindow* parent, const wxString& title, int maxLeft, int maxTop,
                   int initialLeft, int initialTop);

  /// (left, top): the slider positions stored by OK, or the initial values
  /// when the dialog was cancelled.
  wxPoint GetChosenPosition() const { return wxPoint(left, top); }

 private:
  int left;
  int top;
  wxSlider* leftSlider = nullptr;
  wxSlider* topSlider = nullptr;
};

#endif
