#ifndef PV_APP_PVCHECKLISTDIALOG_H
#define PV_APP_PVCHECKLISTDIALOG_H

#include <wx/arrstr.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/dynarray.h>
#include <wx/stattext.h>

/// A message above a list of check boxes with "All", "None" and "Inverse"
/// buttons, and OK/Cancel. Modal, created on the stack of the command that
/// uses it; GUI thread only.
class pvCheckListDialog : public wxDialog {
 public:
  /// Button ids of the row below the list.
  enum { ID_ALL = 6106, ID_NONE = 6107, ID_INVERSE = 6108 };

  /// `message`, `caption` and `items` are shown as given (callers translate
  /// them). No item starts checked.
  pvCheckListDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                    const wxArrayString& items);

  /// Checks the items at `indices`; indices that name no item are skipped.
  void SetChecked(const wxArrayInt& indices);

  /// Every checked item's index, in list order.
  wxArrayInt GetChecked() const;

  /// Whether item `index` is checked (false for an index that names no item).
  bool IsChecked(int index) const;

 private:
  void OnAll(wxCommandEvent& event);
  void OnNone(wxCommandEvent& event);
  void OnInverse(wxCommandEvent& event);

  wxCheckListBox* listBox = nullptr;
  wxStaticText* messageText = nullptr;
};

#endif
