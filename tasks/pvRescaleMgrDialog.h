#ifndef PV_TASKS_PVRESCALEMGRDIALOG_H
#define PV_TASKS_PVRESCALEMGRDIALOG_H

#include "tasks/pvManagerDialog.h"

/// The batch rescale manager: its tasks write resized copies of a folder's
/// pictures. Columns: Source, Destination, Size, Format, Filter, Progress,
/// Status.
class pvRescaleMgrDialog : public pvManagerDialog {
 public:
  pvRescaleMgrDialog(wxWindow* parent, wxWindowID id, pvTaskHost* host, int maxConcurrent);

  /// The title and extra column labels in the language in force.
  void RebuildTexts();

 protected:
  pvManagedTask* NewTask() override;
  pvTaskThread* CreateTaskThread(pvManagedTask* task) override;
  wxString GetColumnText(const pvManagedTask* task, int column) const override;
  wxString GetErrorText(int errorType) const override;

 private:
  /// The texts the dialog was last built with.
  wxString builtFor;
};

#endif
