#ifndef PV_WEBALBUM_PVPICASAWEBMGRDIALOG_H
#define PV_WEBALBUM_PVPICASAWEBMGRDIALOG_H

#include "tasks/pvManagerDialog.h"
#include "webalbum/pvPicasaWebRules.h"

/// The web album manager: its tasks upload local pictures into an album,
/// download an album's photos or delete them. Columns: Action, Login,
/// Source, Destination, Progress, Status. It remembers the task editor's
/// last entries (password and token included) for the run, in memory only.
class pvPicasaWebMgrDialog : public pvManagerDialog {
 public:
  pvPicasaWebMgrDialog(wxWindow* parent, wxWindowID id, pvTaskHost* host, int maxConcurrent);

  /// The title and extra column labels in the language in force.
  void RebuildTexts();

  const pvPicasaWebValues& GetValues() const { return values; }

 protected:
  pvManagedTask* NewTask() override;
  pvTaskThread* CreateTaskThread(pvManagedTask* task) override;
  wxString GetColumnText(const pvManagedTask* task, int column) const override;

 private:
  pvPicasaWebValues values;
  /// The texts the dialog was last built with.
  wxString builtFor;
};

#endif
