#ifndef PV_FRAME_PVPATHPANEL_H
#define PV_FRAME_PVPATHPANEL_H

#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

/// A path field with a browse button, for dialogs that ask for a file or a
/// folder. GUI thread only.
class pvPathPanel : public wxPanel {
 public:
  /// `folderMode`: the button asks for a folder, else for a file.
  pvPathPanel(wxWindow* parent, bool folderMode, const wxString& text);

  wxString GetValue() const { return text->GetValue(); }
  void SetValue(const wxString& value) { text->SetValue(value); }

  wxTextCtrl* GetTextCtrl() const { return text; }

 private:
  void OnBrowse(wxCommandEvent& event);

  wxTextCtrl* text;
  wxBitmapButton* button;
  bool folderMode;

  wxDECLARE_EVENT_TABLE();
};

#endif
