#ifndef PV_APP_PVENTRYEDITORDIALOG_H
#define PV_APP_PVENTRYEDITORDIALOG_H

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "app/pvEntryList.h"

/// An editor for a list of records of three texts (the external tools'
/// name, program and arguments): the list of first texts on the left, the
/// three fields of one record on the right, the second being a file path with
/// a browse button. It edits copies of the columns; after OK the caller reads
/// them back with GetColumn1..3. Modal, created on the stack; GUI thread only.
class pvEntryEditorDialog : public wxDialog {
 public:
  /// Ids of the list and of the browse button beside the path field.
  enum { ID_LIST = 5030, ID_BROWSE = 5000 };

  /// `label1`..`label3` are catalogue keys (translated here); `caption` is
  /// shown as given. The columns are copied (see pvEntryList for columns of
  /// unequal length).
  pvEntryEditorDialog(wxWindow* parent, const wxString& caption, const wxString& label1,
                      const wxString& label2, const wxString& label3, const wxArrayString& column1,
                      const wxArrayString& column2, const wxArrayString& column3);

  const wxArrayString& GetColumn1() const { return entries.GetColumn1(); }
  const wxArrayString& GetColumn2() const { return entries.GetColumn2(); }
  const wxArrayString& GetColumn3() const { return entries.GetColumn3(); }

 private:
  wxWindow* CreatePathField(wxWindow* parent);

  void OnSelect(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnAdd(wxCommandEvent& event);
  void OnReplace(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);

  wxListBox* listBox = nullptr;
  wxTextCtrl* field1 = nullptr;
  wxTextCtrl* field2 = nullptr;
  wxTextCtrl* field3 = nullptr;
  pvEntryList entries;
};

#endif
