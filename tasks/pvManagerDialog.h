#ifndef PV_TASKS_PVMANAGERDIALOG_H
#define PV_TASKS_PVMANAGERDIALOG_H

// The modeless dialog of a task manager: a grid with one row per task, the
// buttons that add, pause, resume, cancel, move and remove tasks, and the
// glue between the workers' reports and the grid. The rules live in
// pvTaskList; this class shows them. A derived manager supplies the task
// editor, the worker and its extra columns. GUI thread only, apart from
// PostTaskEvent.

#include <wx/arrstr.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dynarray.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <functional>
#include <vector>

#include "tasks/pvTaskEventSink.h"
#include "tasks/pvTaskList.h"

class pvManagedTask;
class pvTaskHost;
class pvTaskThread;

class pvManagerDialog : public wxDialog, public pvTaskEventSink {
 public:
  enum {
    kIdMoveUp = 5120,
    kIdMoveDown = 5121,
    kIdNewTask = 6098,
    kIdPauseTask = 6099,
    kIdCancelTask = 6100,
    kIdRemoveTask = 6101,
  };

  pvManagerDialog(wxWindow* parent, wxWindowID id, const wxString& title, pvTaskHost* host);
  ~pvManagerDialog() override;

  /// Builds the grid and the buttons; false (nothing built) when the base
  /// positions are neither empty nor four, the extra arrays differ in
  /// length or the limit is not above 0.
  bool InitGrid(int maxConcurrent, const wxArrayInt& basePositions,
                const wxArrayInt& extraPositions, const wxArrayString& extraLabels);
  /// The column labels in the language in force.
  void SetColumnLabels();
  /// The button row, made anew (after a change of language too).
  void BuildButtons();
  /// The title, and a size fitted to the content with a height of 300.
  void ApplyTitleAndSize();
  /// Runs the scheduler; `limit` > 0 becomes the running limit.
  bool Schedule(int limit);

  /// The main window is to close: true when it may, at once when no task
  /// has a worker. Otherwise asks (pvQuitTasksDialog): "stop them" gives
  /// true (the workers end with the dialog); "wait" resumes the tasks the
  /// user paused, shows the manager and gives false, and the host's
  /// CloseAfterTasks follows once the last worker has ended; cancel gives
  /// false.
  bool ConfirmQuit();
  /// Whether the host is closed once the tasks are done.
  bool IsWaitingToQuit() const { return waitingToQuit; }

  /// Ends every worker, waiting for each, deletes the tasks, then the dialog.
  bool Destroy() override;

  /// From a worker's thread: queued for the main thread.
  void PostTaskEvent(int id, long serial) override;

  const pvTaskList& GetTasks() const { return tasks; }
  wxGrid* GetGrid() const { return grid; }
  int GetStatusColumn() const { return statusColumn; }
  int GetProgressColumn() const { return progressColumn; }
  wxButton* GetPauseButton() const { return pauseButton; }
  /// What opens a task's folder or web address on a double-click (by
  /// default the desktop's application for it); tests replace it.
  void SetTaskOpener(std::function<void(const wxString&)> opener) { openTarget = opener; }

 protected:
  /// The task editor: a new, filled task or null when the user cancels.
  virtual pvManagedTask* NewTask() { return nullptr; }
  /// A worker bound to `task` and this dialog, not yet created in the system.
  virtual pvTaskThread* CreateTaskThread(pvManagedTask* task) = 0;
  /// The text of an extra column.
  virtual wxString GetColumnText(const pvManagedTask* task, int column) const;
  /// What an error kind means, translated.
  virtual wxString GetErrorText(int errorType) const;

  pvTaskHost* host;
  wxString title;

 private:
  void OnNewTask(wxCommandEvent& event);
  void OnPauseResume(wxCommandEvent& event);
  void OnCancelTask(wxCommandEvent& event);
  void OnRemoveTask(wxCommandEvent& event);
  void OnMoveUp(wxCommandEvent& event);
  void OnMoveDown(wxCommandEvent& event);
  void OnSelectCell(wxGridEvent& event);
  void OnCellDoubleClick(wxGridEvent& event);
  void OnTaskEvent(wxCommandEvent& event);

  void AddTaskRow(const pvManagedTask* task);
  /// The source and destination columns wide enough for their paths (and
  /// the dialog widened to show them, within the screen).
  void FitPathColumns();
  /// Shows the whole path of the source or destination cell under the
  /// mouse as the grid's tooltip.
  void OnGridMotion(wxMouseEvent& event);
  /// Every cell of `row` from its task.
  void FillRow(int row);
  void RefreshStatus(int row);
  void SelectRow(int row);
  /// The cursor's row; -1 when the grid has none.
  int CursorRow() const;
  void UpdateMoveButtons(bool up, bool down);
  void UpdateTaskButtons(bool hasThread, bool showResume);
  /// The buttons for the cursor's row.
  void UpdateButtonsForCursor();
  /// Closes the host when waiting to quit and no task has a worker.
  void QuitIfDone();

  pvTaskList tasks;
  std::function<void(const wxString&)> openTarget;
  int columnCount = 4;
  int sourceColumn = 0, destinationColumn = 1, progressColumn = 2, statusColumn = 3;
  wxArrayInt extraColumns;
  wxArrayString extraLabels;
  wxGrid* grid = nullptr;
  wxBoxSizer* mainSizer = nullptr;
  wxBoxSizer* buttonSizer = nullptr;
  wxBitmapButton* upButton = nullptr;
  wxBitmapButton* downButton = nullptr;
  wxButton* pauseButton = nullptr;
  wxButton* cancelButton = nullptr;
  wxButton* removeButton = nullptr;
  bool waitingToQuit = false;
};

#endif
