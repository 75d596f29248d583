/*
 * Drives the rescale manager, its task editor and the main window's quit question through real
 * wxWidgets windows. Scheduling is tested with a manager whose workers block at a gate until the
 * test lets items through, so states can be checked without racing real work; the later tests use
 * the real manager, which writes pictures into temporary folders. Button presses are events handed
 * straight to the dialog, and modal dialogs are answered by wxTEST_DIALOG expectations. What a
 * worker reports reaches the grid through the event loop, so a test waits for it by pumping
 * events.
 */
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/pvFreeImage.h"
#include "engine/pvPathBytes.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "tasks/pvManagedTask.h"
#include "tasks/pvManagerDialog.h"
#include "tasks/pvQuitTasksDialog.h"
#include "tasks/pvRescaleMgrDialog.h"
#include "tasks/pvRescaleTask.h"
#include "tasks/pvRescaleTaskDialog.h"
#include "tasks/pvTaskHost.h"
#include "tasks/pvTaskThread.h"

namespace {

// A worker whose items wait until the test lets them through.
class GatedThread : public pvTaskThread {
 public:
  GatedThread(pvManagedTask& task, pvTaskEventSink* sink) : pvTaskThread(task, sink) {}
  // Adds to a running total rather than setting it: after Allow(4) items 0 to 3 pass, whether the
  // worker already waits or gets to the gate later.
  void Allow(int items) {
    std::lock_guard<std::mutex> hold(lock);
    allowed += items;
    changed.notify_all();
  }

 private:
  // Opens the gate for good. Without it a worker asked to end while blocked in HandleItem would
  // never leave the wait, and joining its thread would hang.
  void OnEndRequested() override {
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
    changed.notify_all();
  }
  // Does no work on the item; 0 counts it as done without failure, which is how a finished task
  // comes to show "4 / 0 / 4".
  int HandleItem(int index, bool*) override {
    std::unique_lock<std::mutex> hold(lock);
    // The predicate is checked before sleeping and after each wake-up, so an earlier Allow is not
    // missed and a spurious wake-up lets nothing through. With allowed at 2, items 0 and 1 pass
    // and item 2 blocks.
    changed.wait(hold, [&] { return allowed > index || ended; });
    return 0;
  }
  // Guarded by the lock like the total below, and never reset, so once it is set the remaining
  // items pass at once.
  bool ended = false;
  std::mutex lock;
  std::condition_variable changed;
  int allowed = 0;
};

// A manager whose tasks and workers the test makes.
class GatedManager : public pvManagerDialog {
 public:
  explicit GatedManager(wxWindow* parent, pvTaskHost* host = nullptr)
      : pvManagerDialog(parent, wxID_ANY, "Gated", host) {
    wxArrayInt none;
    // The 2 is the number of tasks that may run at once: of three tasks added, rows 0 and 1 run
    // and row 2 queues.
    InitGrid(2, none, none, wxArrayString());
  }
  // The cast holds because CreateTaskThread below makes nothing but GatedThread. Rows shift when
  // tasks are moved or removed, so look the worker up by its current row, and only for a task that
  // has one.
  GatedThread* Worker(int row) {
    return static_cast<GatedThread*>(GetTasks().At(size_t(row))->thread);
  }
  // Never lowered when a task is removed, so the source texts "task 0", "task 1" and so on stay
  // unique and a test can follow a task from row to row.
  int made = 0;
  wxString sourcePrefix = "task ";
  wxString destination = "/tmp";

 protected:
  // Builds the task from the fields above without opening an editor, so a test has to set them
  // before it presses New Task. The item text is never used as a path, since the gated worker
  // ignores it; the four items only give the total.
  pvManagedTask* NewTask() override {
    auto* task = new pvManagedTask;
    task->sourceText = wxString::Format("%s%d", sourcePrefix, made++);
    for (int i = 0; i < 4; ++i) task->items.push_back("x");
    task->destinationText = destination;
    return task;
  }
  // The manager passes itself as the sink, so the worker's reports come back to the grid that the
  // test reads.
  pvTaskThread* CreateTaskThread(pvManagedTask* task) override {
    return new GatedThread(*task, this);
  }
};

// Counts the requests to close instead of acting on them, so a test can tell no request, one
// request and a repeated one apart.
class Host : public pvTaskHost {
 public:
  wxString GetTaskSourceFolder() override { return source; }
  // Index 5 is what makes the filter column of a new task read "Lanczos".
  int GetTaskScaleFilter() const override { return 5; }
  wxIcon GetTaskIcon() const override { return wxIcon(); }
  void CloseAfterTasks() override { ++closes; }
  wxString source;
  int closes = 0;
};

// Gives wxSize(), 0 x 0, for a file that cannot be loaded, so a missing copy fails the size
// comparison instead of crashing the test.
wxSize PictureSize(const wxString& path) {
  const std::string bytes = pvPathBytes(path);
  FIBITMAP* dib = FreeImage_Load(FreeImage_GetFileType(bytes.c_str(), 0), bytes.c_str(), 0);
  if (!dib) return wxSize();
  const wxSize size(int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib)));
  FreeImage_Unload(dib);
  return size;
}

// The handler has run by the time this returns, including any modal dialog it opened. The event
// bypasses the button itself, so a disabled button does not stop it; whether it is enabled has to
// be checked separately.
void Press(wxDialog* dialog, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(dialog);
  dialog->ProcessWindowEvent(event);
}

class ManagerGuiTest : public testing::Test {
 protected:
  void SetUp() override { parent = new wxFrame(nullptr, wxID_ANY, "parent"); }
  // The manager is null when the test has already destroyed it. Deleting a top-level window is put
  // off until the event loop runs, so events are pumped to keep windows from living on into the
  // next test.
  void TearDown() override {
    if (manager) manager->Destroy();
    parent->Destroy();
    pvPumpEvents(10);
  }
  std::string Status(int row) {
    return manager->GetGrid()->GetCellValue(row, manager->GetStatusColumn()).ToStdString();
  }
  std::string Source(int row) { return manager->GetGrid()->GetCellValue(row, 0).ToStdString(); }
  // The task buttons act on the row of the grid cursor, so this has to come before the press.
  void Select(int row) { manager->GetGrid()->SetGridCursor(row, 0); }
  wxWindow* Button(int id) { return manager->FindWindow(id); }

  wxFrame* parent = nullptr;
  GatedManager* manager = nullptr;
};

// Nothing is let through the gate until near the end, so running tasks stay running and the states
// change only through the buttons pressed here.
TEST_F(ManagerGuiTest, TheGridFollowsAddPauseResumeReorderCancelAndRemove) {
  manager = new GatedManager(parent);
  manager->Show();
  for (int i = 0; i < 3; ++i) Press(manager, pvManagerDialog::kIdNewTask);
  ASSERT_EQ(3, manager->GetGrid()->GetNumberRows());
  EXPECT_EQ("Running", Status(0));
  EXPECT_EQ("Running", Status(1));
  EXPECT_EQ("Queuing", Status(2));
  // The numbers are items handled, items failed and items in total; a real task with one broken
  // picture out of three ends at "3 / 1 / 3" further down.
  EXPECT_EQ("0 / 0 / 4", manager->GetGrid()->GetCellValue(2, manager->GetProgressColumn()));

  Select(0);
  EXPECT_FALSE(Button(pvManagerDialog::kIdRemoveTask)->IsEnabled()) << "it has a worker";
  EXPECT_TRUE(Button(pvManagerDialog::kIdCancelTask)->IsEnabled());
  // The top row has no row above it to change places with.
  EXPECT_FALSE(Button(pvManagerDialog::kIdMoveUp)->IsEnabled());

  // The third has not started: pausing holds it, pressing again queues it.
  Select(2);
  Press(manager, pvManagerDialog::kIdPauseTask);
  EXPECT_EQ("Paused", Status(2));
  EXPECT_EQ("&Resume Task", manager->GetPauseButton()->GetLabel());
  Press(manager, pvManagerDialog::kIdPauseTask);
  EXPECT_EQ("Queuing", Status(2));
  EXPECT_EQ("&Pause Task", manager->GetPauseButton()->GetLabel());

  // Pausing a running task lets the waiting one run.
  Select(1);
  Press(manager, pvManagerDialog::kIdPauseTask);
  EXPECT_EQ("Paused", Status(1));
  EXPECT_EQ("Running", Status(2));
  // Resuming asks for a third slot where there are two. Slots are given from the top row down, so
  // row 2 goes back to the queue although it was already running.
  Press(manager, pvManagerDialog::kIdPauseTask);
  EXPECT_EQ("Running", Status(1)) << "the upper row has precedence";
  EXPECT_EQ("Queuing", Status(2));

  // Moved above the others it takes a slot from the lowest running one.
  Select(1);
  Press(manager, pvManagerDialog::kIdMoveUp);
  EXPECT_EQ("task 1", Source(0));
  EXPECT_EQ("task 0", Source(1));
  // The cursor moves along with the task, so another press would still act on the same one.
  EXPECT_EQ(0, manager->GetGrid()->GetGridCursorRow());
  // Tasks 0 and 1 both had a slot before the move, so here only their order changes and not the
  // states by row.
  EXPECT_EQ("Running", Status(0));
  EXPECT_EQ("Running", Status(1));
  EXPECT_EQ("Queuing", Status(2));

  // Cancel keeps the row; remove then takes it away.
  Select(1);
  Press(manager, pvManagerDialog::kIdCancelTask);
  EXPECT_EQ("Cancelled", Status(1));
  // No events are pumped after the press, so cancelling has to make the row removable before its
  // handler returns.
  EXPECT_TRUE(Button(pvManagerDialog::kIdRemoveTask)->IsEnabled());
  EXPECT_EQ("Running", Status(2)) << "its slot went to the waiting task";
  Press(manager, pvManagerDialog::kIdRemoveTask);
  ASSERT_EQ(2, manager->GetGrid()->GetNumberRows());
  EXPECT_EQ("task 1", Source(0));
  EXPECT_EQ("task 2", Source(1));

  // A worker that finishes shows "Completed" through its report.
  manager->Worker(1)->Allow(4);
  EXPECT_TRUE(pvWaitUntil([&] { return Status(1) == "Completed"; }));
  EXPECT_EQ("4 / 0 / 4", manager->GetGrid()->GetCellValue(1, manager->GetProgressColumn()));

  // Lowering the limit queues a running task; Close hides the dialog.
  Press(manager, pvManagerDialog::kIdNewTask);
  // The completed task in row 1 holds no slot, so the new one starts at once beside row 0.
  EXPECT_EQ("Running", Status(2));
  // With a single slot the upper of the two running rows keeps it.
  manager->Schedule(1);
  EXPECT_EQ("Running", Status(0));
  EXPECT_EQ("Queuing", Status(2));
  Press(manager, wxID_CLOSE);
  EXPECT_FALSE(manager->IsShown());
  EXPECT_EQ("Running", Status(0)) << "hiding changes nothing for the tasks";
}

TEST_F(ManagerGuiTest, PathsAreShownInFullAndAsTooltips) {
  manager = new GatedManager(parent);
  // Both texts have to be set before the press below, because NewTask copies them into the task.
  manager->sourcePrefix = "/home/someone/Pictures/Holidays 2024/Brittany/Day ";
  manager->destination = "/home/someone/Pictures/Holidays 2024/Brittany 1024 x 768";
  manager->Show();
  Press(manager, pvManagerDialog::kIdNewTask);
  ASSERT_EQ(1, manager->GetGrid()->GetNumberRows());
  wxGrid* grid = manager->GetGrid();
  // The cells are drawn in a child window of the grid; the mouse event must go to that window, and
  // the tooltip is read from it.
  wxWindow* cells = grid->GetGridWindow();
  wxClientDC dc(cells);
  // The text has to be measured in the font of the cell, or its width could not be compared with
  // the column's.
  dc.SetFont(grid->GetCellFont(0, 0));
  const wxString texts[] = {manager->sourcePrefix + "0", manager->destination};
  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(texts[column], grid->GetCellValue(0, column));
    EXPECT_GE(grid->GetColSize(column), dc.GetTextExtent(texts[column]).GetWidth());
    // The mouse over the cell shows the whole path.
    const wxRect rect = grid->CellToRect(0, column);
    wxMouseEvent motion(wxEVT_MOTION);
    // CellToRect gives unscrolled grid coordinates while a mouse event carries window ones. The 3
    // pixels move the point from the corner into the cell.
    motion.SetPosition(grid->CalcScrolledPosition(rect.GetPosition()) + wxPoint(3, 3));
    motion.SetEventObject(cells);
    cells->ProcessWindowEvent(motion);
    EXPECT_EQ(texts[column], cells->GetToolTipText());
  }
}

// Each round has a manager of its own with task 0 running and task 1 paused, and gives one of the
// three answers. Only Stop lets the caller quit at once; Wait refuses for now and asks the host to
// close later.
TEST_F(ManagerGuiTest, QuittingWhileTasksRunAsksWhetherToWaitStopThemOrStay) {
  struct Case {
    int answer;
    bool quits;
  };
  for (const Case& c : {Case{wxID_CANCEL, false}, Case{pvQuitTasksDialog::kIdStop, true},
                        Case{pvQuitTasksDialog::kIdWait, false}}) {
    SCOPED_TRACE(c.answer);
    Host host;
    manager = new GatedManager(parent, &host);
    EXPECT_TRUE(manager->ConfirmQuit()) << "nothing to ask while no task runs";
    Press(manager, pvManagerDialog::kIdNewTask);
    Press(manager, pvManagerDialog::kIdNewTask);
    Select(1);
    Press(manager, pvManagerDialog::kIdPauseTask);
    ASSERT_EQ("Paused", Status(1));
    // Starts as the opposite of the expected result, so the check below also fails when
    // ConfirmQuit assigned nothing.
    bool quits = !c.quits;
    wxTEST_DIALOG(quits = manager->ConfirmQuit(),
                  wxExpectDismissableModal<pvQuitTasksDialog>(c.answer));
    EXPECT_EQ(c.quits, quits);
    const bool waits = c.answer == pvQuitTasksDialog::kIdWait;
    EXPECT_EQ(waits, manager->IsWaitingToQuit());
    if (waits) {
      EXPECT_TRUE(manager->IsShown()) << "the tasks waited for are in view";
      EXPECT_EQ("Running", Status(1)) << "a paused task would never end";
      manager->Worker(0)->Allow(4);
      EXPECT_TRUE(pvWaitUntil([&] { return Status(0) == "Completed"; }));
      pvPumpEvents(50);
      // The pumping before this gives a premature request time to arrive while row 1 is still held
      // at its gate.
      EXPECT_EQ(0, host.closes) << "one task is still at work";
      manager->Worker(1)->Allow(4);
      EXPECT_TRUE(pvWaitUntil([&] { return host.closes == 1; }));
      EXPECT_EQ("Completed", Status(1));
    } else {
      // Neither Cancel nor Stop resumes the paused task, and the host is not called: with Stop the
      // caller learns from the return value that it may go on.
      EXPECT_EQ("Paused", Status(1));
      EXPECT_EQ(0, host.closes);
    }
    // The host is local to this round and the manager points to it, so the manager has to be
    // deleted, by the pumping below, before the round ends. Clearing the pointer keeps TearDown
    // from destroying it again.
    manager->Destroy();
    manager = nullptr;
    pvPumpEvents(10);
  }
}

// Fills the editor as a user would and presses OK.
class FillEditor : public wxExpectModalBase<pvRescaleTaskDialog, FillEditor> {
 protected:
  // Runs instead of the modal loop; the returned id is what ShowModal() gives the code that opened
  // the editor, so the fields must be filled before returning.
  int OnInvoked(pvRescaleTaskDialog* editor) const override {
    editor->GetSizeBox()->SetValue("320 x 240");
    editor->GetFormatBox()->SetValue("PNG");
    EXPECT_TRUE(editor->GetExactSizeButton()->GetValue()) << "the exact size by default";
    editor->GetKeepProportionsButton()->SetValue(true);
    return wxID_OK;
  }
};

TEST(RescaleManagerGui, ANewTaskFromTheEditorWritesTheCopies) {
  pvTempDir dir;
  Host host;
  host.source = dir.MakeDir("photos");
  ASSERT_TRUE(pvWritePicture(host.source + "/a.jpg", 1200, 800));
  ASSERT_TRUE(pvWritePicture(host.source + "/b.jpg", 900, 1200));
  ASSERT_TRUE(pvWriteFile(host.source + "/c.jpg", "broken"));
  auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
  auto* manager = new pvRescaleMgrDialog(parent, 6057, &host, 2);
  EXPECT_EQ("Rescale Manager", manager->GetTitle());
  wxTEST_DIALOG(Press(manager, pvManagerDialog::kIdNewTask), FillEditor());
  ASSERT_EQ(1, manager->GetGrid()->GetNumberRows());
  wxGrid* grid = manager->GetGrid();
  EXPECT_EQ("within 320 x 240", grid->GetCellValue(0, 2));
  EXPECT_EQ("PNG", grid->GetCellValue(0, 3));
  EXPECT_EQ("Lanczos", grid->GetCellValue(0, 4));
  EXPECT_TRUE(pvWaitUntil([&] { return grid->GetCellValue(0, 6) == "Incomplete"; }, 30000))
      << grid->GetCellValue(0, 6);
  EXPECT_EQ("3 / 1 / 3", grid->GetCellValue(0, 5));
  // The folder is still named after the size the editor started with: text put into the size box
  // directly gives 320 x 240 copies but does not rename the proposed destination.
  const wxString out = host.source + " 640 x 480";
  EXPECT_TRUE(wxFileExists(out + "/a.png"));
  EXPECT_TRUE(wxFileExists(out + "/b.png"));
  // 1200 x 800 is limited by the width: 800 * 320 / 1200 = 213.3, so 213.
  EXPECT_EQ(wxSize(320, 213), PictureSize(out + "/a.png")) << "3:2 kept";
  // For the upright 900 x 1200 the size is turned to 240 x 320, which its 3:4 shape fills exactly.
  EXPECT_EQ(wxSize(240, 320), PictureSize(out + "/b.png"));
  // Double-clicking shows why it is incomplete.
  wxString seen;
  const auto doubleClick = [&] {
    wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, 0, 0);
    // An opener that does nothing keeps the double click from opening a folder outside the test.
    manager->SetTaskOpener([](const wxString&) {});
    grid->ProcessWindowEvent(event);
  };
  wxTEST_DIALOG(doubleClick(),
                pvExpectMessageBox(wxID_OK, "Some files cannot be rescaled.", "Incomplete"));
  manager->Destroy();
  parent->Destroy();
  pvPumpEvents(10);
}

class EditorGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    source = dir.MakeDir("src");
    ASSERT_TRUE(pvWritePicture(source + "/a.jpg", 64, 48));
    // The picture is written first because the constructor fills the file list. Filter index 2 is
    // the one shown as "Bilinear".
    editor =
        new pvRescaleTaskDialog(nullptr, wxID_ANY, "New Task", source, wxString(), 2, wxIcon());
  }
  void TearDown() override { editor->Destroy(); }
  // OK as the user presses it: true when the dialog would close.
  bool PressOk() { return editor->Validate(); }

  pvTempDir dir;
  wxString source;
  pvRescaleTaskDialog* editor = nullptr;
};

TEST_F(EditorGuiTest, StartsWithEveryPictureCheckedAndASizedDestination) {
  EXPECT_EQ(1u, editor->GetFileList()->GetCount());
  EXPECT_TRUE(editor->GetFileList()->IsChecked(0));
  EXPECT_EQ("640 x 480", editor->GetSizeBox()->GetValue());
  EXPECT_EQ("JPG", editor->GetFormatBox()->GetValue());
  EXPECT_EQ("Bilinear", editor->GetFilterBox()->GetValue());
  EXPECT_EQ(source + " 640 x 480", editor->GetDestinationField()->GetValue());
  // Size choices move an untouched destination, never a typed one.
  editor->ChooseSize(4);
  // Entry 4 of the size list is 1024 x 768; entry 3, chosen below, is 800 x 600.
  EXPECT_EQ(source + " 1024 x 768", editor->GetDestinationField()->GetValue());
  EXPECT_FALSE(editor->IsDestinationEdited());
  editor->GetDestinationField()->SetValue(dir.Join("mine"));
  EXPECT_TRUE(editor->IsDestinationEdited());
  editor->ChooseSize(3);
  EXPECT_EQ(dir.Join("mine"), editor->GetDestinationField()->GetValue());
  EXPECT_TRUE(PressOk());
  // Returns a new task that belongs to the caller, who deletes it.
  pvRescaleTask* task = editor->BuildTask();
  EXPECT_EQ(800, task->width);
  EXPECT_EQ(600, task->height);
  EXPECT_EQ(2, task->filter);
  EXPECT_EQ(dir.Join("mine"), task->destinationText);
  ASSERT_EQ(1u, task->items.size());
  delete task;
}

TEST_F(EditorGuiTest, CopiesInADestinationInsideTheSourceAreNotRescaled) {
  // An earlier task wrote its copies into a folder inside the source.
  const wxString copies = source + "/640 x 480";
  ASSERT_TRUE(wxFileName::Mkdir(copies));
  ASSERT_TRUE(pvWritePicture(copies + "/a.jpg", 64, 48));
  // The source is listed on construction, so an editor that knows the new copy has to be made;
  // TearDown then destroys this one.
  editor->Destroy();
  editor = new pvRescaleTaskDialog(nullptr, wxID_ANY, "New Task", source, wxString(), 2, wxIcon());
  const wxString byDefault = editor->GetDestinationField()->GetValue();
  EXPECT_FALSE(byDefault.StartsWith(source + "/")) << "the default lies outside the source";
  struct Case {
    wxString destination, items;
  };
  // With the default destination the older copy is a picture like any other. When the destination
  // is the folder holding it, with or without a trailing slash, only the source's own picture is
  // left.
  const Case cases[] = {
      {byDefault, copies + "/a.jpg," + source + "/a.jpg"},
      {copies, source + "/a.jpg"},
      {copies + "/", source + "/a.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    editor->GetDestinationField()->SetValue(c.destination);
    pvRescaleTask* task = editor->BuildTask();
    task->items.Sort();
    EXPECT_EQ(c.items, wxJoin(task->items, ','));
    delete task;
  }
}

// What the source button does once the user picked a folder.
TEST_F(EditorGuiTest, AnotherSourceIsCheckedAndTakesTheProposedDestinationAlong) {
  const wxString other = dir.MakeDir("other");
  ASSERT_TRUE(pvWritePicture(other + "/b.jpg", 64, 48));
  ASSERT_TRUE(pvWritePicture(other + "/c.png", 48, 64));
  editor->ChooseSize(4);
  struct Case {
    wxString source;
    wxString typed;  // what the user typed as destination first; empty: nothing
    wxString destination;
    unsigned pictures;
  };
  // The cases run on one editor and build on each other: the third types a destination, and the
  // fourth keeps it although it types nothing itself.
  const Case cases[] = {
      {other, wxString(), other + " 1024 x 768", 2},
      {source, wxString(), source + " 1024 x 768", 1},
      {other, dir.Join("mine"), dir.Join("mine"), 2},
      {source, wxString(), dir.Join("mine"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.typed);
    if (!c.typed.empty()) editor->GetDestinationField()->SetValue(c.typed);
    editor->SetSource(c.source);
    ASSERT_EQ(c.pictures, editor->GetFileList()->GetCount());
    for (unsigned i = 0; i < c.pictures; ++i) EXPECT_TRUE(editor->GetFileList()->IsChecked(i));
    EXPECT_EQ(c.destination, editor->GetDestinationField()->GetValue());
  }
  EXPECT_TRUE(PressOk());
  pvRescaleTask* task = editor->BuildTask();
  EXPECT_EQ(source + "/a.jpg", wxJoin(task->items, ','));
  EXPECT_EQ(dir.Join("mine"), task->destinationText);
  delete task;
}

TEST_F(EditorGuiTest, RefusesWhatATaskCannotRunWith) {
  struct Case {
    const char* size;
    const char* format;
    const char* filter;
    const char* message;
  };
  const Case cases[] = {
      {"big", "JPG", "Bilinear", "The size \"big\" is not a width and a height such as 640 x 480."},
      {"640 x 0", "JPG", "Bilinear",
       "The size \"640 x 0\" is not a width and a height such as 640 x 480."},
      {"640 x 480", "PCX", "Bilinear", "Pictures cannot be written in the format \"PCX\"."},
      {"640 x 480", "JPG", "Sharpest", "\"Sharpest\" is not one of the filters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    editor->GetSizeBox()->SetValue(c.size);
    editor->GetFormatBox()->SetValue(c.format);
    editor->GetFilterBox()->SetValue(c.filter);
    bool closes = true;
    wxTEST_DIALOG(closes = PressOk(), pvExpectMessageBox(wxID_OK, c.message, "New Task"));
    EXPECT_FALSE(closes);
  }
  // The last case left a bad filter behind; with these fields valid again the destination is the
  // only thing left to refuse.
  editor->GetSizeBox()->SetValue("640 x 480");
  editor->GetFormatBox()->SetValue("JPG");
  editor->GetFilterBox()->SetValue("Lanczos");
  editor->GetDestinationField()->SetValue("relative/out");
  bool closes = true;
  wxTEST_DIALOG(closes = PressOk(),
                pvExpectMessageBox(wxID_OK, "Destination is invalid!\nrelative/out", "New Task"));
  EXPECT_FALSE(closes);
  editor->GetDestinationField()->SetValue(source);
  wxTEST_DIALOG(
      closes = PressOk(),
      pvExpectMessageBox(wxID_NO, "Destination is source!\nDo you want to continue?", "Confirm"));
  EXPECT_FALSE(closes);
  // The destination is still the source here, yet only the missing selection is reported, so that
  // check has to come before the question about the destination.
  for (unsigned i = 0; i < editor->GetFileList()->GetCount(); ++i)
    editor->GetFileList()->Check(i, false);
  wxTEST_DIALOG(closes = PressOk(),
                pvExpectMessageBox(wxID_OK, "Please select a picture.", "New Task"));
  EXPECT_FALSE(closes);
}

// Fills the editor with a source of the test's and presses OK.
class ChooseSource : public wxExpectModalBase<pvRescaleTaskDialog, ChooseSource> {
 public:
  explicit ChooseSource(const wxString& folder) : folder(folder) {}

 protected:
  int OnInvoked(pvRescaleTaskDialog* editor) const override {
    editor->SetSource(folder);
    return wxID_OK;
  }

 private:
  wxString folder;
};

TEST(FrameRescaleManager, ClosingTheWindowWhileATaskRunsAsksFirst) {
  pvTempDir dir;
  const wxString photos = dir.MakeDir("photos");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    ASSERT_TRUE(pvWritePicture(photos + "/" + name, 1200, 800));
  pvFrame* frame = pvTestMakeFrame();
  auto* manager = static_cast<pvManagerDialog*>(frame->rescaleManager);
  // The frame owns a manager from the start, before the command that shows it was used.
  ASSERT_TRUE(manager);
  wxTEST_DIALOG(Press(manager, pvManagerDialog::kIdNewTask), ChooseSource(photos));
  ASSERT_EQ(1, manager->GetGrid()->GetNumberRows());
  bool closed = true;
  // Close(false) lets the handler veto, and a veto makes it return false. The question comes only
  // while a task runs, so no events are pumped between starting the task and closing.
  wxTEST_DIALOG(closed = frame->Close(false),
                wxExpectDismissableModal<pvQuitTasksDialog>(wxID_CANCEL));
  EXPECT_FALSE(closed) << "the user stays";
  EXPECT_EQ(manager, frame->rescaleManager);
  EXPECT_FALSE(frame->IsBeingDeleted());
  pvTestDestroyFrame();
}

TEST(FrameRescaleManager, TheCommandShowsTheManager) {
  pvFrame* frame = pvTestMakeFrame();
  EXPECT_TRUE(frame->Action(pvID_RESCALE_MANAGER));
  wxWindow* manager = wxWindow::FindWindowById(pvID_RESCALE_MANAGER, frame);
  // Without a parent the search covers all top-level windows, in case the manager is not found
  // below the frame.
  if (!manager) manager = wxWindow::FindWindowById(pvID_RESCALE_MANAGER);
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->IsShown());
  pvTestDestroyFrame();
}

}  // namespace
