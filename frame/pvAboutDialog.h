#ifndef PV_FRAME_PVABOUTDIALOG_H
#define PV_FRAME_PVABOUTDIALOG_H

#include <wx/dialog.h>

/// The About dialog: credits, the program version, the versions of the
/// toolkit and the image library in use and, when the catalogue in force
/// names one, its translator. Modal; GUI thread.
class pvAboutDialog : public wxDialog {
 public:
  explicit pvAboutDialog(wxWindow* parent);

  /// The line naming the catalogue's translator ("de_DE: Jane Roe"); empty
  /// when the language in force has no catalogue or it names nobody.
  static wxString TranslatorLine();
};

#endif
