/*
 * Drives the main window through its panel, status bar, summary and locate commands and checks the
 * state it ends up in. The panel tests send a menu command or call a setter, then compare a
 * snapshot of flags, splitters and menu check marks with a written-out layout, so a change in one
 * that the others miss shows up. The later tests write small pictures into a test folder, locate
 * one, wait until the tree has finished exploring, and then compare what the tree, the view and
 * CurrentLocation report. That wait matters, because locating shows the picture before the tree
 * has caught up.
 */
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvLoadThread.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvStatusBar.h"
#include "pvFrameGuiTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

namespace {

// What the panel commands can change, to compare before and after.
struct Layout {
  // Three readings of the same panels: the frame's own flags, the real state of the splitters, and
  // the menu check marks. They may rightly differ: with archive mode on and the left pane hidden,
  // archive and leftSplit are true while filesystem and mainSplit are false.
  bool filesystem, archive, thumbnail;
  bool mainSplit, leftSplit, rightSplit;
  bool fsCheck, archiveCheck, thumbCheck;
  // A new field has to be added here, in the output operator, in Current() and in the brace lists
  // of the tests. Those lists are filled by position, and a value left off the end silently
  // becomes false.
  bool operator==(const Layout& o) const {
    return filesystem == o.filesystem && archive == o.archive && thumbnail == o.thumbnail &&
           mainSplit == o.mainSplit && leftSplit == o.leftSplit && rightSplit == o.rightSplit &&
           fsCheck == o.fsCheck && archiveCheck == o.archiveCheck && thumbCheck == o.thumbCheck;
  }
};

// Sits in the namespace of Layout so that the test framework finds it and prints readable values
// on a mismatch. With only the file tree shown it gives "flags 100 splits 100 checks 100".
std::ostream& operator<<(std::ostream& out, const Layout& l) {
  return out << "flags " << l.filesystem << l.archive << l.thumbnail << " splits " << l.mainSplit
             << l.leftSplit << l.rightSplit << " checks " << l.fsCheck << l.archiveCheck
             << l.thumbCheck;
}

}  // namespace

class pvFramePanelsTest : public pvFrameGuiTest {
 protected:
  // The values are matched to the Layout fields by position, so both orders must stay the same.
  // Toolbar buttons are not part of the snapshot; tests that care about them ask the toolbar
  // directly.
  Layout Current() {
    wxMenuBar* bar = frame->GetMenuBar();
    return {frame->filesystemShown,
            frame->archiveShown,
            frame->thumbnailShown,
            frame->mainSplitter->IsSplit(),
            frame->leftSplitter->IsSplit(),
            frame->rightSplitter->IsSplit(),
            bar->IsChecked(pvID_PANEL_FILESYSTEM),
            bar->IsChecked(pvID_PANEL_ARCHIVE),
            bar->IsChecked(pvID_PANEL_THUMBNAIL)};
  }
  // Gives the thumbnail panel something to show.
  void FillThumbnails() {
    // Only the paths are handed over; no picture files are written for them here. Tests count the
    // two paths and the one child window separately, to see that clearing removes both.
    frame->thumbnailPanel->AddThumbs(pvArray({dir.Join("a.jpg"), dir.Join("b.jpg")}));
    // The parent window owns the child and deletes it, so the pointer need not be kept.
    new wxPanel(frame->thumbnailPanel, wxID_ANY);
  }
};

TEST_F(pvFramePanelsTest, WindowTreeAndInitialState) {
  EXPECT_EQ("frame", frame->GetName());
  EXPECT_EQ("Pictova", frame->GetTitle());
  EXPECT_TRUE(frame->frameIcon.IsOk());
  EXPECT_EQ(frame, frame->mainSplitter->GetParent());
  EXPECT_EQ(frame->mainSplitter, frame->leftSplitter->GetParent());
  EXPECT_EQ(frame->mainSplitter, frame->rightSplitter->GetParent());
  EXPECT_EQ(frame->leftSplitter, frame->dirCtrl->GetParent());
  EXPECT_EQ(frame->leftSplitter, frame->archiveCtrl->GetParent());
  EXPECT_EQ(frame->rightSplitter, frame->pictureView->GetParent());
  EXPECT_EQ(frame->rightSplitter, frame->thumbnailPanel->GetParent());
  // The three splitters share one name, so a lookup by name could not tell them apart; the parent
  // checks above do.
  for (wxSplitterWindow* s : {frame->mainSplitter, frame->leftSplitter, frame->rightSplitter}) {
    EXPECT_EQ("splitter", s->GetName());
    EXPECT_TRUE(s->HasFlag(wxSP_PERMIT_UNSPLIT));
  }
  EXPECT_EQ(frame->statusBar, frame->GetStatusBar());
  EXPECT_TRUE(frame->trayIcon);
  EXPECT_TRUE(frame->rescaleManager);
  EXPECT_TRUE(frame->webAlbumManager);
  EXPECT_TRUE(frame->pictureView->GetDropTarget());
  EXPECT_TRUE(frame->thumbnailPanel->GetDropTarget());

  // Only the picture view is left: the three panels start hidden.
  EXPECT_EQ((Layout{false, false, false, false, false, false, false, false, false}), Current());
  EXPECT_FALSE(frame->statusBarShown);
  EXPECT_FALSE(frame->summaryShown);
  EXPECT_FALSE(frame->slideShowRunning);
  EXPECT_FALSE(frame->slideShowPaused);
  EXPECT_FALSE(frame->navigatingHistory);
  EXPECT_FALSE(frame->clipboardCut);
  EXPECT_TRUE(frame->clipboardFiles.empty());
  EXPECT_TRUE(frame->lastDestination.empty());
  EXPECT_TRUE(frame->slideShowFolders.empty());
  // The folder index starts at 0 even with no folders, while the history indexes below use -1 for
  // no entry.
  EXPECT_EQ(0, frame->slideShowFolderIndex);
  EXPECT_TRUE(frame->history.Entries().empty());
  EXPECT_EQ(-1, frame->history.Index());
  EXPECT_EQ(-1, frame->history.BranchPoint());
  EXPECT_TRUE(frame->history.Branch().empty());
  EXPECT_EQ(-1, frame->history.BranchIndex());
}

TEST_F(pvFramePanelsTest, PageSetupDefaults) {
  const wxPageSetupDialogData& page = frame->pageSetupData;
  EXPECT_EQ(wxPAPER_A4, page.GetPaperId());
  EXPECT_EQ(wxPoint(10, 10), page.GetMarginTopLeft());
  EXPECT_EQ(wxPoint(10, 10), page.GetMarginBottomRight());
  EXPECT_TRUE(page.GetDefaultMinMargins());
  // The cast allows the call through the const reference; the print data is only read.
  const wxPrintData& print = const_cast<wxPageSetupDialogData&>(page).GetPrintData();
  EXPECT_EQ(wxPRINTBIN_DEFAULT, print.GetBin());
  EXPECT_TRUE(print.GetColour());
  EXPECT_EQ(wxPRINT_QUALITY_HIGH, print.GetQuality());
}

TEST_F(pvFramePanelsTest, PanelCommandsToggleAndShowAgainAtTheInitialSize) {
  ShowFrame();
  SendMenu(pvID_PANEL_FILESYSTEM);
  EXPECT_EQ((Layout{true, false, false, true, false, false, true, false, false}), Current());
  EXPECT_EQ(frame->leftSplitter, frame->mainSplitter->GetWindow1());
  // The sash position counts from the left edge, so this is also the width given to the left pane.
  EXPECT_EQ(250, frame->mainSplitter->GetSashPosition());
  EXPECT_TRUE(frame->GetToolBar()->GetToolState(pvID_PANEL_FILESYSTEM));

  SendMenu(pvID_PANEL_THUMBNAIL);
  EXPECT_EQ((Layout{true, false, true, true, false, true, true, false, true}), Current());
  EXPECT_EQ(frame->thumbnailPanel, frame->rightSplitter->GetWindow2());
  // Lets pending size events run, so that the height read next and the sash position belong to the
  // same layout.
  pvPumpEvents(50);
  const int viewHeight = frame->rightSplitter->GetClientSize().GetHeight();
  // This sash counts from the top, so the thumbnail panel gets the bottom 200 pixels: with a
  // client height of 700 the sash stands at 500.
  EXPECT_EQ(viewHeight - 200, frame->rightSplitter->GetSashPosition());

  // Moved by the user, then hidden and shown: back at 250 pixels.
  frame->mainSplitter->SetSashPosition(400);
  SendMenu(pvID_PANEL_FILESYSTEM);
  EXPECT_FALSE(frame->mainSplitter->IsSplit());
  EXPECT_FALSE(frame->GetToolBar()->GetToolState(pvID_PANEL_FILESYSTEM));
  SendMenu(pvID_PANEL_FILESYSTEM);
  EXPECT_EQ(250, frame->mainSplitter->GetSashPosition());

  SendMenu(pvID_PANEL_THUMBNAIL);
  SendMenu(pvID_PANEL_FILESYSTEM);
  EXPECT_EQ((Layout{false, false, false, false, false, false, false, false, false}), Current());
}

TEST_F(pvFramePanelsTest, ArchiveModeShowsTheLeftPaneWhichHidesWithoutLeavingIt) {
  // Nothing is shown yet, so this one call has to bring up the left pane as well as split it for
  // the archive tree.
  frame->SetArchivePanel(true);
  EXPECT_EQ((Layout{true, true, false, true, true, false, true, true, false}), Current());
  EXPECT_EQ(frame->archiveCtrl, frame->leftSplitter->GetWindow2());
  // The directory tree's filter goes with archive mode: index 1 while it is on, 0 again once it is
  // off.
  EXPECT_EQ(1, frame->dirCtrl->GetFilterIndex());
  EXPECT_TRUE(frame->GetToolBar()->GetToolState(pvID_PANEL_ARCHIVE));

  // Hiding the left pane hides the archive tree with it; archive mode stays.
  frame->SetFilesystemPanel(false);
  EXPECT_EQ((Layout{false, true, false, false, true, false, false, true, false}), Current());
  frame->SetFilesystemPanel(true);
  EXPECT_EQ((Layout{true, true, false, true, true, false, true, true, false}), Current());

  // Leaving archive mode removes only the lower half of the left pane; the directory tree stays
  // visible.
  frame->SetArchivePanel(false);
  EXPECT_EQ((Layout{true, false, false, true, false, false, true, false, false}), Current());
  EXPECT_EQ(0, frame->dirCtrl->GetFilterIndex());
}

// Runs ShowPanels from a hidden left pane. When the tree is asked for, the archive argument does
// not switch the mode on: {true, true} from normal mode gives the tree alone. {false, true} turns
// archive mode on and shows the left pane with it.
TEST_F(pvFramePanelsTest, ShowPanelsTable) {
  struct Case {
    bool withTree, withArchive;
    bool archiveBefore;
    Layout expected;
  };
  const Case cases[] = {
      {true, false, false, {true, false, false, true, false, false, true, false, false}},
      {true, true, false, {true, false, false, true, false, false, true, false, false}},
      {false, false, false, {false, false, false, false, false, false, false, false, false}},
      {false, true, false, {true, true, false, true, true, false, true, true, false}},
      // The left pane alone keeps archive mode as it was.
      {true, false, true, {true, true, false, true, true, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.withTree << c.withArchive << c.archiveBefore);
    // The mode is set first because switching it on also shows the left pane; hiding that pane
    // afterwards gives the cases the same start. One frame serves the whole table, so this also
    // undoes what the case before left behind.
    frame->SetArchivePanel(c.archiveBefore);
    frame->SetFilesystemPanel(false);
    frame->ShowPanels(c.withTree, c.withArchive);
    EXPECT_EQ(c.expected, Current());
  }
}

TEST_F(pvFramePanelsTest, ArchiveSwitchClearsShownThumbnailsOnly) {
  FillThumbnails();
  frame->SetArchivePanel(true);  // thumbnails hidden: kept
  EXPECT_EQ(2u, frame->thumbnailPanel->thumbPaths.size());
  EXPECT_EQ(1u, frame->thumbnailPanel->GetChildren().size());

  frame->SetThumbnailPanel(true);
  frame->thumbnailPanel->selection.push_back(dir.Join("a.jpg"));
  frame->SetArchivePanel(false);
  EXPECT_TRUE(frame->thumbnailPanel->thumbPaths.empty());
  EXPECT_TRUE(frame->thumbnailPanel->GetChildren().empty());
  EXPECT_EQ(1u, frame->thumbnailPanel->selection.size());  // "Clear All" keeps it
  EXPECT_TRUE(frame->thumbnailShown);

  FillThumbnails();
  // The same clearing has to happen when the menu command switches the mode, here from off to on.
  SendMenu(pvID_PANEL_ARCHIVE);
  EXPECT_TRUE(frame->archiveShown);
  EXPECT_TRUE(frame->thumbnailPanel->thumbPaths.empty());
}

TEST_F(pvFramePanelsTest, PanelCommandsChangeNothingInFullScreen) {
  ShowFrame();
  frame->SetFilesystemPanel(true);
  FillThumbnails();
  frame->ShowFullScreen(true);
  ASSERT_TRUE(frame->IsFullScreen());
  // Taken after entering full screen, so that whatever the switch itself changes is not blamed on
  // the commands.
  const Layout before = Current();
  for (int id : {pvID_PANEL_FILESYSTEM, pvID_PANEL_ARCHIVE, pvID_PANEL_THUMBNAIL}) {
    SCOPED_TRACE(id);
    SendMenu(id);
    EXPECT_EQ(before, Current());
  }
  // The setters are called directly as well, each with a value that differs from the one set
  // before full screen, because the guard must hold for callers other than the menu.
  frame->SetFilesystemPanel(false);
  frame->SetArchivePanel(true);
  frame->SetThumbnailPanel(true);
  frame->ShowPanels(false, true);
  EXPECT_EQ(before, Current());
  // The paths and the filter are not in the snapshot; checking them shows that the archive switch
  // was not half carried out.
  EXPECT_EQ(2u, frame->thumbnailPanel->thumbPaths.size());
  EXPECT_EQ(0, frame->dirCtrl->GetFilterIndex());
}

TEST_F(pvFramePanelsTest, StatusBarCommandWorksOnlyInFullScreen) {
  ShowFrame();
  wxMenu* popup = frame->pictureView->contextMenu;
  // The check mark can be read only if the popup has the item, and it is added only when absent to
  // avoid two items with one id.
  if (!popup->FindItem(pvID_FULLSCREEN_STATUS_BAR))
    popup->AppendCheckItem(pvID_FULLSCREEN_STATUS_BAR, "Status &Bar\tCtrl+B");
  SendMenu(pvID_FULLSCREEN_STATUS_BAR);
  // In a normal window the flag is false although the bar is visible, so the flag alone does not
  // tell whether the bar is on screen.
  EXPECT_FALSE(frame->statusBarShown);
  EXPECT_TRUE(frame->statusBar->IsShown());

  frame->ShowFullScreen(true);
  // Starts from a hidden bar, so that the first command must show it and the second must hide it
  // again.
  frame->SetStatusBarShown(false);
  EXPECT_FALSE(frame->statusBar->IsShown());
  SendMenu(pvID_FULLSCREEN_STATUS_BAR);
  EXPECT_TRUE(frame->statusBarShown);
  EXPECT_TRUE(frame->statusBar->IsShown());
  EXPECT_TRUE(popup->IsChecked(pvID_FULLSCREEN_STATUS_BAR));
  SendMenu(pvID_FULLSCREEN_STATUS_BAR);
  EXPECT_FALSE(frame->statusBarShown);
  EXPECT_FALSE(frame->statusBar->IsShown());
  EXPECT_FALSE(popup->IsChecked(pvID_FULLSCREEN_STATUS_BAR));
  frame->ShowFullScreen(false);
  frame->SetStatusBarShown(true);
}

TEST_F(pvFramePanelsTest, DisabledMenuCommandsDoNotRun) {
  frame->EnableCommand(pvID_PANEL_THUMBNAIL, false);
  SendMenu(pvID_PANEL_THUMBNAIL);
  EXPECT_FALSE(frame->thumbnailShown);
  // Sending the same command once more after enabling it proves that the disabling alone held it
  // back.
  frame->EnableCommand(pvID_PANEL_THUMBNAIL, true);
  SendMenu(pvID_PANEL_THUMBNAIL);
  EXPECT_TRUE(frame->thumbnailShown);
}

TEST_F(pvFramePanelsTest, SummaryCommandTogglesFlagAndChecks) {
  ShowFrame();
  SendMenu(pvID_SUMMARY);
  EXPECT_TRUE(frame->summaryShown);
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(pvID_SUMMARY));
  SendMenu(pvID_SUMMARY);
  EXPECT_FALSE(frame->summaryShown);
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(pvID_SUMMARY));
}

TEST_F(pvFramePanelsTest, CurrentLocationFollowsTreeArchiveModeAndExploreRequests) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png");
  ASSERT_TRUE(pvWritePicture(a, 40, 30));
  ASSERT_TRUE(pvWritePicture(b, 40, 30));
  const wxString empty = dir.MakeDir("empty");
  // Nothing has been located yet, so there is no picture to report.
  EXPECT_EQ("", frame->CurrentLocation(true, true));

  ASSERT_TRUE(frame->Action(pvID_LOCATE, a));
  EXPECT_EQ(a, frame->pictureView->GetLocation());
  // Asked before and after the wait, since the answer must be the same while the tree is still
  // exploring.
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  WaitForExplore();
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  EXPECT_EQ(a, frame->CurrentLocation(false, false));

  // A folder: its first picture; then the folder itself is the selected item.
  ASSERT_TRUE(frame->Action(pvID_LOCATE, dir.Path()));
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  WaitForExplore();
  frame->dirCtrl->SetPath(dir.Path());
  // With a folder selected the arguments matter: (true, true) gives an empty string, (false,
  // false) the folder's path. For a picture both give its path, as above.
  EXPECT_EQ("", frame->CurrentLocation(true, true));
  EXPECT_EQ(dir.Path(), frame->CurrentLocation(false, false));

  // While an explore request is worked off: the picture the view shows.
  wxGetApp().suppressShow = true;
  // The tree still has the folder selected, which gave an empty string a moment ago; the answer
  // now comes from the view instead. The switch belongs to the application object, so it is turned
  // off again before the next step.
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  wxGetApp().suppressShow = false;

  // Archive mode: the archive tree's selection (none).
  frame->dirCtrl->SetPath(b);
  // The directory tree has b selected, yet the result is empty, because archive mode asks the
  // other tree.
  frame->SetArchivePanel(true);
  EXPECT_EQ("", frame->CurrentLocation(true, true));
  frame->SetArchivePanel(false);
  frame->dirCtrl->SetPath(b);
  EXPECT_EQ(b, frame->CurrentLocation(true, true));

  EXPECT_FALSE(frame->Action(pvID_LOCATE, ""));
  // A folder without pictures fails just as an empty path does.
  EXPECT_FALSE(frame->Action(pvID_LOCATE, empty));
}

TEST_F(pvFramePanelsTest, LoadFinishedShowsOnlyTheSelectedPicture) {
  const wxString a = dir.Join("a.png"), b = dir.Join("b.png");
  ASSERT_TRUE(pvWritePicture(a, 40, 30));
  ASSERT_TRUE(pvWritePicture(b, 60, 50));
  ASSERT_TRUE(frame->Action(pvID_LOCATE, a));
  WaitForExplore();
  ASSERT_EQ(a, frame->CurrentLocation(true, true));

  // Queues the event as the end of a load would arrive, then pumps so that it is handled before
  // the checks. The queue keeps its own copy, so the local event may go out of scope.
  const auto post = [&](const wxString& path) {
    wxCommandEvent event(pvEVT_LOAD_FINISHED);
    event.SetString(path);
    frame->GetEventHandler()->AddPendingEvent(event);
    pvPumpEvents(50);
  };
  // Another picture, the same in another case or with a trailing blank, or
  // a longer path: ignored.
  for (const wxString& other : {b, dir.Join("A.png"), a + " ", a + "x", wxString()}) {
    SCOPED_TRACE(pvUtf8(other));
    // An unchanged pointer shows that the bitmap was not replaced, which the location alone could
    // not tell.
    FIBITMAP* before = frame->pictureView->GetBitmap();
    post(other);
    EXPECT_EQ(a, frame->pictureView->GetLocation());
    EXPECT_EQ(before, frame->pictureView->GetBitmap());
  }
  // The selected picture is shown again, from the loader's result.
  FIBITMAP* before = frame->pictureView->GetBitmap();
  post(a);
  EXPECT_EQ(a, frame->pictureView->GetLocation());
  // Only the pointer values are compared; the old bitmap must not be read here, as it may have
  // been freed.
  EXPECT_NE(before, frame->pictureView->GetBitmap());
}

TEST_F(pvFramePanelsTest, ReloadTreeAtSelectsANewFileAndKeepsThumbnailFlag) {
  const wxString a = dir.Join("a.png");
  ASSERT_TRUE(pvWritePicture(a, 40, 30));
  ASSERT_TRUE(frame->Action(pvID_LOCATE, a));
  WaitForExplore();
  // Written after the tree was explored, so the reload has to read the folder again to find it.
  const wxString added = dir.Join("c.png");
  ASSERT_TRUE(pvWritePicture(added, 40, 30));

  frame->SetThumbnailPanel(true);
  frame->ReloadTreeAt(added, false);
  EXPECT_TRUE(frame->thumbnailShown);
  // With thumbnails shown the tree expands to the folder only.
  EXPECT_EQ(dir.Path(), frame->dirCtrl->GetPath());

  frame->SetThumbnailPanel(false);
  frame->ReloadTreeAt(added, false);
  EXPECT_EQ(added, frame->dirCtrl->GetFilePath());

  const wxString later = dir.Join("d.png");
  // Another new file, so that the call with true cannot pass on what the reload before it had
  // already found.
  ASSERT_TRUE(pvWritePicture(later, 40, 30));
  frame->ReloadTreeAt(later, true);
  EXPECT_EQ(later, frame->dirCtrl->GetFilePath());
}
