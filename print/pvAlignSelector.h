#ifndef PV_PRINT_PVALIGNSELECTOR_H
#define PV_PRINT_PVALIGNSELECTOR_H

#include <wx/dialog.h>

class wxStaticText;

/// Chooses where the printed picture sits within its area: nine buttons in
/// a 3 x 3 grid (alignment ids 6107 to 6115, row by row) and a label naming
/// the selection. GUI thread only.
class pvAlignSelector : public wxDialog {
 public:
  explicit pvAlignSelector(wxWindow* parent);

  int GetSelection() const { return selection; }
  /// Selects `alignment` (an id of pvPrintAlignment) and names it.
  void SetSelection(int alignment);

  /// On showing, the current selection's button is clicked (so the label
  /// names it) and takes the focus.
  bool Show(bool show = true) override;

  /// The label's text for `alignment`: its two translated words joined by
  /// "%s, %s"; empty for an unknown id.
  static wxString DescribeAlignment(int alignment);

  /// The label that names the selection.
  wxStaticText* GetSelectionLabel() const { return label; }

 private:
  void OnPositionButton(wxCommandEvent& event);

  int selection;
  wxStaticText* label = nullptr;
};

#endif
