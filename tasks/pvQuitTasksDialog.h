#ifndef PV_TASKS_PVQUITTASKSDIALOG_H
#define PV_TASKS_PVQUITTASKSDIALOG_H

#include <wx/dialog.h>
#include <wx/string.h>

/// The question asked when the program is to quit while tasks still run:
/// wait for them and quit afterwards, stop them and quit now, or not quit.
/// ShowModal returns kIdWait, kIdStop or wxID_CANCEL. GUI thread only.
class pvQuitTasksDialog : public wxDialog {
 public:
  enum { kIdWait = 6130, kIdStop = 6131 };

  /// `manager` names the tasks' manager ("Rescale Manager").
  pvQuitTasksDialog(wxWindow* parent, const wxString& manager);

  wxString GetMessage() const { return message; }

 private:
  wxString message;
};

#endif
