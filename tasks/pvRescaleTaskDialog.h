#ifndef PV_TASKS_PVRESCALETASKDIALOG_H
#define PV_TASKS_PVRESCALETASKDIALOG_H

#include <wx/arrstr.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

class pvRescaleTask;

/// The editor of one batch rescale: the source folder and its pictures to
/// check, the size (exact, or within it with proportions kept), format and
/// filter of the copies, the destination folder
/// and what to do with names that exist. OK is refused, with a message,
/// while no picture is checked, the destination is not an absolute path, or
/// the size, format or filter cannot be used. Modal; GUI thread only.
class pvRescaleTaskDialog : public wxDialog {
 public:
  pvRescaleTaskDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxString& source, const wxString& destination, int filter,
                      const wxIcon& icon);

  /// A new task from the fields (after OK); the caller owns it.
  pvRescaleTask* BuildTask() const;

  /// Lists the pictures below `folder` again, every one checked, and moves
  /// the destination along unless the user chose one.
  void SetSource(const wxString& folder);
  /// True when OK may close the dialog; says why not otherwise (and asks
  /// when the destination is the source).
  bool Validate() override;
  /// The size choice's event, as if the user chose entry `index`.
  void ChooseSize(int index);

  wxTextCtrl* GetSourceField() const { return sourceField; }
  wxCheckListBox* GetFileList() const { return fileList; }
  wxComboBox* GetSizeBox() const { return sizeBox; }
  /// The copies' size exactly (the default) or within it, proportions kept.
  wxRadioButton* GetExactSizeButton() const { return exactButton; }
  wxRadioButton* GetKeepProportionsButton() const { return proportionsButton; }
  wxComboBox* GetFormatBox() const { return formatBox; }
  wxComboBox* GetFilterBox() const { return filterBox; }
  wxTextCtrl* GetDestinationField() const { return destinationField; }
  wxRadioBox* GetWhenExistsBox() const { return whenExistsBox; }
  bool IsDestinationEdited() const { return destinationEdited; }

 private:
  void ListFiles(const wxString& folder);
  void OnChooseSource(wxCommandEvent& event);
  void OnChooseDestination(wxCommandEvent& event);
  void OnSizeChoice(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  wxString Caption() const;

  wxTextCtrl* sourceField = nullptr;
  wxCheckListBox* fileList = nullptr;
  wxArrayString files;
  wxComboBox* sizeBox = nullptr;
  wxRadioButton* exactButton = nullptr;
  wxRadioButton* proportionsButton = nullptr;
  wxComboBox* formatBox = nullptr;
  wxComboBox* filterBox = nullptr;
  wxTextCtrl* destinationField = nullptr;
  wxRadioBox* whenExistsBox = nullptr;
  bool destinationEdited = false;
  int lastSizeIndex = 2;
};

#endif
