/*
 * Shows background tasks as grid rows and turns button clicks into calls on the task list. Row n
 * of the grid stands for task n of the list, so a change to one has to be followed by the same
 * change to the other. InitGrid must succeed first, as it makes the grid and binds the events.
 * Workers report through PostTaskEvent, which queues the report for OnTaskEvent on the GUI thread.
 * Handlers that may free a slot or reorder tasks call Schedule(0), and those that may take away
 * the last worker call QuitIfDone.
 */
#include "tasks/pvManagerDialog.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>

#include "tasks/pvGridCellProgressRender.h"
#include "tasks/pvManagedTask.h"
#include "tasks/pvQuitTasksDialog.h"
#include "tasks/pvTaskHost.h"
#include "tasks/pvTaskThread.h"

pvManagerDialog::pvManagerDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 pvTaskHost* host)
    : wxDialog(parent, id, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      host(host),
      title(title) {}

pvManagerDialog::~pvManagerDialog() = default;

bool pvManagerDialog::InitGrid(int maxConcurrent, const wxArrayInt& basePositions,
                               const wxArrayInt& extraPositions, const wxArrayString& labels) {
  // A second call fails as well, since grid is set by then. Every check comes before the first
  // assignment, so a refused call leaves the dialog as it was.
  if (!(basePositions.empty() || basePositions.size() == 4) ||
      extraPositions.size() != labels.size() || maxConcurrent <= 0 || grid)
    return false;
  if (basePositions.size() == 4) {
    sourceColumn = basePositions[0];
    destinationColumn = basePositions[1];
    progressColumn = basePositions[2];
    statusColumn = basePositions[3];
  }
  // With two extra columns this gives 6, so the positions have to be 0 to 5, each used once.
  columnCount = 4 + int(extraPositions.size());
  extraColumns = extraPositions;
  extraLabels = labels;
  tasks.Clear();
  // The list has just been emptied, so this starts nothing and only sets the limit, which the
  // later Schedule(0) calls keep.
  tasks.Schedule(maxConcurrent);

  mainSizer = new wxBoxSizer(wxVERTICAL);
  grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
  grid->CreateGrid(0, columnCount, wxGrid::wxGridSelectRows);
  SetColumnLabels();
  mainSizer->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
  BuildButtons();
  SetSizer(mainSizer);
  ApplyTitleAndSize();
  if (host) SetIcon(host->GetTaskIcon());

  grid->Bind(wxEVT_GRID_SELECT_CELL, &pvManagerDialog::OnSelectCell, this);
  grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &pvManagerDialog::OnCellDoubleClick, this);
  grid->GetGridWindow()->Bind(wxEVT_MOTION, &pvManagerDialog::OnGridMotion, this);
  // OnTaskEvent picks out the reports it handles from this id range. The buttons are bound by id
  // on the dialog itself, so BuildButtons can replace them without binding again.
  Bind(wxEVT_MENU, &pvManagerDialog::OnTaskEvent, this, 6102, 6105);
  Bind(wxEVT_BUTTON, &pvManagerDialog::OnMoveUp, this, kIdMoveUp);
  Bind(wxEVT_BUTTON, &pvManagerDialog::OnMoveDown, this, kIdMoveDown);
  Bind(wxEVT_BUTTON, &pvManagerDialog::OnNewTask, this, kIdNewTask);
  Bind(wxEVT_BUTTON, &pvManagerDialog::OnPauseResume, this, kIdPauseTask);
  Bind(wxEVT_BUTTON, &pvManagerDialog::OnCancelTask, this, kIdCancelTask);
  Bind(wxEVT_BUTTON, &pvManagerDialog::OnRemoveTask, this, kIdRemoveTask);
  // Closing only hides the window, so the tasks go on and their rows are kept.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
  return true;
}

void pvManagerDialog::SetColumnLabels() {
  if (!grid) return;
  grid->SetColLabelValue(sourceColumn, _("Source"));
  grid->SetColLabelValue(destinationColumn, _("Destination"));
  grid->SetColLabelValue(progressColumn, _("Progress"));
  grid->SetColLabelValue(statusColumn, _("Status"));
  for (size_t i = 0; i < extraColumns.size(); ++i)
    grid->SetColLabelValue(extraColumns[i], extraLabels[i]);
  grid->SetRowLabelSize(0);
  grid->EnableEditing(false);
  wxFont font = grid->GetLabelFont();
  font.SetWeight(wxFONTWEIGHT_NORMAL);
  grid->SetLabelFont(font);
}

// On a rebuild the old buttons have to go first: New Task and Close are kept in no member and are
// found by id, which would be ambiguous once their successors exist. The caller still has to lay
// out the new row.
void pvManagerDialog::BuildButtons() {
  if (!mainSizer) return;
  if (buttonSizer) {
    mainSizer->Remove(buttonSizer);  // deletes the sizer, not its windows
    for (wxWindow* button :
         std::vector<wxWindow*>{upButton, downButton, pauseButton, cancelButton, removeButton})
      button->Destroy();
    for (int id : {int(kIdNewTask), int(wxID_CLOSE)})
      if (wxWindow* button = FindWindow(id)) button->Destroy();
  }
  buttonSizer = new wxBoxSizer(wxHORIZONTAL);
  const auto add = [this](wxWindow* button) { buttonSizer->Add(button, 0, wxLEFT | wxRIGHT, 5); };
  upButton =
      new wxBitmapButton(this, kIdMoveUp, wxArtProvider::GetBitmap(wxART_GO_UP, wxART_OTHER));
  downButton =
      new wxBitmapButton(this, kIdMoveDown, wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_OTHER));
  add(upButton);
  add(downButton);
  buttonSizer->AddStretchSpacer(1);
  add(new wxButton(this, kIdNewTask, _("&New Task")));
  pauseButton = new wxButton(this, kIdPauseTask, _("&Pause Task"));
  cancelButton = new wxButton(this, kIdCancelTask, _("&Cancel Task"));
  removeButton = new wxButton(this, kIdRemoveTask, _("&Remove Task"));
  add(pauseButton);
  add(cancelButton);
  add(removeButton);
  add(new wxButton(this, wxID_CLOSE));
  SetEscapeId(wxID_CLOSE);
  mainSizer->Add(buttonSizer, 0, wxEXPAND | wxALL, 5);
  UpdateButtonsForCursor();
}

void pvManagerDialog::ApplyTitleAndSize() {
  SetTitle(title);
  if (!mainSizer) return;
  Layout();
  Fit();
  SetSize(GetSize().GetWidth(), 300);
}

bool pvManagerDialog::Schedule(int limit) {
  std::vector<size_t> changed;
  const bool started = tasks.Schedule(limit, &changed);
  for (size_t row : changed) RefreshStatus(int(row));
  return started;
}

bool pvManagerDialog::ConfirmQuit() {
  bool running = false;
  for (size_t row = 0; row < tasks.Count(); ++row) running = running || tasks.HasThread(row);
  if (!running) return true;
  pvQuitTasksDialog ask(GetParent() ? GetParent() : this, title);
  const int answer = ask.ShowModal();
  if (answer == pvQuitTasksDialog::kIdStop) return true;
  if (answer != pvQuitTasksDialog::kIdWait) return false;
  waitingToQuit = true;
  // Tasks the user paused would never end.
  for (size_t row = 0; row < tasks.Count(); ++row)
    if (tasks.ShowsResume(row) && tasks.PauseResume(row) != pvTaskList::PauseResult::none)
      RefreshStatus(int(row));
  Schedule(0);
  UpdateButtonsForCursor();
  Show();
  Raise();
  return false;
}

// Runs after events that may take a worker away, and does nothing until no row has one. The flag
// is cleared before the call is queued, so CloseAfterTasks is asked for once per wait.
void pvManagerDialog::QuitIfDone() {
  if (!waitingToQuit) return;
  for (size_t row = 0; row < tasks.Count(); ++row)
    if (tasks.HasThread(row)) return;
  waitingToQuit = false;
  // After this event: closing the host destroys this dialog.
  if (host) CallAfter([this] { host->CloseAfterTasks(); });
}

bool pvManagerDialog::Destroy() {
  // The workers report to this dialog, so they have to be gone before the window is. Reports still
  // queued then find no task with their serial and are dropped in OnTaskEvent.
  tasks.Clear();
  if (grid && grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
  return wxDialog::Destroy();
}

// QueueEvent may be called from any thread and takes ownership of the event, hence the heap
// allocation without a delete. The serial travels in place of the row, because rows can move or
// vanish before the event is handled.
void pvManagerDialog::PostTaskEvent(int id, long serial) {
  auto* event = new wxCommandEvent(wxEVT_MENU, id);
  event->SetExtraLong(serial);
  GetEventHandler()->QueueEvent(event);
}

wxString pvManagerDialog::GetColumnText(const pvManagedTask*, int) const { return wxString(); }

wxString pvManagerDialog::GetErrorText(int errorType) const {
  switch (errorType) {
    case pvManagedTask::kNoSpace:
      return _("Not enough space on destination.");
    case pvManagedTask::kNotWritable:
      return _("Destination is not writable.");
    case pvManagedTask::kUnreadable:
      return _("Some files cannot be read.");
    default:
      return _("Failed to write on destination.");
  }
}

// A row is added only once the list has accepted both task and worker, which keeps rows and tasks
// matched. After a refused Add the task pointer is not used again here.
void pvManagerDialog::OnNewTask(wxCommandEvent&) {
  pvManagedTask* task = NewTask();
  if (!task) return;
  if (!tasks.Add(task, CreateTaskThread(task))) {
    wxMessageBox(_("failed to create thread"), _("Message"), wxOK | wxCENTRE, this);
    return;
  }
  AddTaskRow(task);
  Schedule(0);
}

void pvManagerDialog::OnPauseResume(wxCommandEvent&) {
  const int row = CursorRow();
  if (row < 0) return;
  const pvTaskList::PauseResult result = tasks.PauseResume(size_t(row));
  if (result == pvTaskList::PauseResult::none) return;
  UpdateTaskButtons(true, result == pvTaskList::PauseResult::paused);
  RefreshStatus(row);
  Schedule(0);
}

void pvManagerDialog::OnCancelTask(wxCommandEvent&) {
  const int row = CursorRow();
  if (row < 0 || !tasks.Cancel(size_t(row))) return;
  FillRow(row);
  UpdateButtonsForCursor();
  Schedule(0);
  // Cancelling can take away the last worker, so a wait to quit may end here as well as in
  // OnTaskEvent.
  QuitIfDone();
}

void pvManagerDialog::OnRemoveTask(wxCommandEvent&) {
  const int row = CursorRow();
  if (row < 0 || !tasks.Remove(size_t(row))) return;
  grid->DeleteRows(row, 1);
  // The cursor goes to the row that moved up into the gap, or else to the new last one: removing
  // row 2 of rows 0 to 2 leaves two rows, and min(2, 1) selects row 1.
  if (grid->GetNumberRows() > 0) SelectRow(std::min(row, grid->GetNumberRows() - 1));
  UpdateButtonsForCursor();
}

// The list moves the task first, then both rows are filled again from it. From row 3, rows 2 and 3
// are refilled and the cursor follows its task to row 2.
void pvManagerDialog::OnMoveUp(wxCommandEvent&) {
  const int row = CursorRow();
  if (row <= 0 || !tasks.MoveUp(size_t(row))) return;
  grid->BeginBatch();
  FillRow(row - 1);
  FillRow(row);
  grid->EndBatch();
  SelectRow(row - 1);
  Schedule(0);
}

void pvManagerDialog::OnMoveDown(wxCommandEvent&) {
  const int row = CursorRow();
  if (row < 0 || !tasks.MoveDown(size_t(row))) return;
  grid->BeginBatch();
  FillRow(row);
  FillRow(row + 1);
  grid->EndBatch();
  SelectRow(row + 1);
  Schedule(0);
}

void pvManagerDialog::OnSelectCell(wxGridEvent& event) {
  // wxGrid sends this event before the cursor moves, so CursorRow() would still give the old row;
  // the new one comes from the event.
  const int row = event.GetRow();
  const int last = grid->GetNumberRows() - 1;
  UpdateMoveButtons(row != 0, row != last || row == 0);
  UpdateTaskButtons(tasks.HasThread(size_t(row)), tasks.ShowsResume(size_t(row)));
  event.Skip();
}

void pvManagerDialog::OnCellDoubleClick(wxGridEvent& event) {
  const pvManagedTask* task = tasks.At(size_t(event.GetRow()));
  event.Skip();
  if (!task) return;
  // A set opener gets every target, even an empty one. Without it, web addresses go to the
  // browser, other text to the desktop's application, and an empty target is ignored.
  if (openTarget)
    openTarget(task->openTarget);
  else if (task->openTarget.StartsWith("http://") || task->openTarget.StartsWith("https://"))
    wxLaunchDefaultBrowser(task->openTarget);
  else if (!task->openTarget.empty())
    wxLaunchDefaultApplication(task->openTarget);
  const wxString status = grid->GetCellValue(event.GetRow(), statusColumn);
  if (status == _("Failed") || status == _("Incomplete"))
    wxMessageBox(GetErrorText(task->errorType.load()), status, wxOK | wxCENTRE, this);
}

// Finds the row by serial at the moment of handling and ignores a serial that no longer has one.
// Progress rewrites a single cell; a finish refills the row and lets the scheduler fill the freed
// slot.
void pvManagerDialog::OnTaskEvent(wxCommandEvent& event) {
  const long serial = event.GetExtraLong();
  if (event.GetId() == pvTaskEventSink::kProgress) {
    const int row = tasks.Find(serial);
    if (row >= 0) grid->SetCellValue(row, progressColumn, tasks.At(size_t(row))->GetProgressText());
    return;
  }
  if (event.GetId() != pvTaskEventSink::kFinished) return;
  // The worker's last act was this report: joining it here hands the task
  // back to this thread alone.
  const int row = tasks.Finish(serial);
  if (row < 0) return;
  grid->BeginBatch();
  FillRow(row);
  grid->EndBatch();
  // The buttons describe the cursor's task only, so another task's finish must not touch them.
  if (row == CursorRow()) UpdateTaskButtons(false, false);
  Schedule(0);
  QuitIfDone();
}

void pvManagerDialog::AddTaskRow(const pvManagedTask*) {
  grid->BeginBatch();
  grid->AppendRows(1);
  FillRow(grid->GetNumberRows() - 1);
  FitPathColumns();
  grid->EndBatch();
  // A dialog narrower than its columns shows them in full when the screen
  // has room.
  int columns = 0;
  for (int column = 0; column < grid->GetNumberCols(); ++column)
    columns += grid->GetColSize(column);
  // What the dialog has beyond the grid's client area is added to what the grid needs. Columns of
  // 700, labels of 0, a scroll bar of 15, a dialog of 500 and a client width of 480 give 735. On a
  // screen 800 wide the cap is 720, which is then used.
  const int wanted = columns + grid->GetRowLabelSize() +
                     wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + GetSize().GetWidth() -
                     grid->GetClientSize().GetWidth();
  const int display = wxDisplay::GetFromWindow(this);
  const int most =
      wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea().GetWidth() * 9 /
      10;
  if (GetSize().GetWidth() < wanted) SetSize(std::min(wanted, most), GetSize().GetHeight());
}

void pvManagerDialog::FitPathColumns() {
  // Paths are what tells tasks apart: the grid's default width showed
  // twelve characters of them.
  for (int column : {sourceColumn, destinationColumn}) {
    // False keeps the fitted width from becoming the column's minimum, so the user can still
    // narrow it.
    grid->AutoSizeColumn(column, false);
    if (grid->GetColSize(column) < grid->GetDefaultColSize())
      grid->SetColSize(column, grid->GetDefaultColSize());
  }
}

void pvManagerDialog::OnGridMotion(wxMouseEvent& event) {
  event.Skip();
  wxWindow* window = grid->GetGridWindow();
  // The mouse position is relative to the visible part, while XYToCell counts from the grid's
  // origin, so the scroll offset has to be added. Outside the cells it gives -1, which leaves the
  // tip empty.
  const wxGridCellCoords cell = grid->XYToCell(grid->CalcUnscrolledPosition(event.GetPosition()));
  wxString tip;
  if (cell.GetRow() >= 0 && (cell.GetCol() == sourceColumn || cell.GetCol() == destinationColumn))
    tip = grid->GetCellValue(cell);
  if (tip == window->GetToolTipText()) return;
  if (tip.empty())
    window->UnsetToolTip();
  else
    window->SetToolTip(tip);
}

void pvManagerDialog::FillRow(int row) {
  const pvManagedTask* task = tasks.At(size_t(row));
  if (!task) return;
  grid->SetCellValue(row, sourceColumn, task->sourceText);
  grid->SetCellAlignment(row, sourceColumn, wxALIGN_LEFT, wxALIGN_CENTRE);
  grid->SetCellValue(row, destinationColumn, task->destinationText);
  grid->SetCellAlignment(row, destinationColumn, wxALIGN_LEFT, wxALIGN_CENTRE);
  grid->SetCellValue(row, progressColumn, task->GetProgressText());
  grid->SetCellRenderer(row, progressColumn, new pvGridCellProgressRender(statusColumn));
  grid->SetCellValue(row, statusColumn, task->GetStatusText());
  grid->SetCellAlignment(row, statusColumn, wxALIGN_CENTRE, wxALIGN_CENTRE);
  for (int column : extraColumns) {
    grid->SetCellValue(row, column, GetColumnText(task, column));
    grid->SetCellAlignment(row, column, wxALIGN_CENTRE, wxALIGN_CENTRE);
  }
}

void pvManagerDialog::RefreshStatus(int row) {
  const pvManagedTask* task = tasks.At(size_t(row));
  if (task) grid->SetCellValue(row, statusColumn, task->GetStatusText());
}

void pvManagerDialog::SelectRow(int row) {
  grid->SetGridCursor(row, 0);
  grid->SelectRow(row);
  UpdateButtonsForCursor();
}

int pvManagerDialog::CursorRow() const {
  if (!grid || grid->GetNumberRows() == 0) return -1;
  const int row = grid->GetGridCursorRow();
  return row >= 0 && row < grid->GetNumberRows() ? row : -1;
}

void pvManagerDialog::UpdateMoveButtons(bool up, bool down) {
  if (upButton) upButton->Enable(up);
  if (downButton) downButton->Enable(down);
}

void pvManagerDialog::UpdateTaskButtons(bool hasThread, bool showResume) {
  // BuildButtons makes these three buttons together, so testing one is enough. Pausing and
  // cancelling need a worker, and removing needs the task to have none.
  if (!pauseButton) return;
  pauseButton->Enable(hasThread);
  cancelButton->Enable(hasThread);
  removeButton->Enable(!hasThread);
  pauseButton->SetLabel(showResume ? _("&Resume Task") : _("&Pause Task"));
}

void pvManagerDialog::UpdateButtonsForCursor() {
  const int row = CursorRow();
  if (row < 0) {
    UpdateMoveButtons(false, false);
    UpdateTaskButtons(false, false);
    return;
  }
  // Of three rows, row 0 can only go down, row 1 either way and row 2 only up. A lone row is first
  // and last at once, so both arrows are off.
  UpdateMoveButtons(row != 0, row != grid->GetNumberRows() - 1);
  UpdateTaskButtons(tasks.HasThread(size_t(row)), tasks.ShowsResume(size_t(row)));
}
