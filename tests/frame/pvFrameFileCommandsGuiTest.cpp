/*
 * Runs the frame's commands for new folders, renaming, the settings file, the favourite and the
 * language on real files in a test directory. A test selects a path in the directory tree, runs a
 * command while scripted answers close its dialogs, and then compares the disk, the status text
 * and the tree's selection. The fixtures build on each other: the settings fixture adds a settings
 * path inside the test directory to the shown window and open tree it inherits. Dialog answers are
 * used up in the order given, so their order is part of what is tested.
 */
#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include "browse/pvGenericDirCtrl.h"
#include "browse/pvVirtualDirCtrl.h"
#include "dialogs/pvDialogExpectations.h"
#include "frame/pvFavoriteDialog.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"

namespace {

// Covers both kinds, so a negative check rules out a file as well as a folder of that name.
bool Exists(const wxString& path) {
  return wxFileName::FileExists(path) || wxFileName::DirExists(path);
}

}  // namespace

class pvFrameFileCommandsTest : public pvFrameCommandsTest {
 protected:
  // The tree's panel is opened here because the commands under test take their target from the
  // tree's selection.
  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    ShowFrame();
    frame->SetFilesystemPanel(true);
  }
  // Makes `path` the selection and reads it back, which catches a selection that landed elsewhere.
  // A failed ASSERT in here ends this helper only; the calling test goes on.
  void Select(const wxString& path) {
    // The tree lists what was there when it read the folder.
    frame->ReloadTreeAt(path, false);
    ASSERT_TRUE(frame->dirCtrl->ExpandPath(path));
    pvPumpEvents(20);
    ASSERT_EQ(pvUtf8(path), pvUtf8(frame->dirCtrl->GetPath()));
  }
  // Answers the name prompt of `id` with `answer` (Cancel when empty).
  void RunWithAnswer(int id, const wxString& answer, pvRoute route = pvRoute::action) {
    // The answer also picks the button: "" presses Cancel, while "   " is confirmed with OK and so
    // reaches the command's own check of the name.
    wxTEST_DIALOG(Run(id, route),
                  pvExpectTextEntry(answer, answer.empty() ? wxID_CANCEL : wxID_OK));
  }
};

TEST_F(pvFrameFileCommandsTest, NewDirectoryIsMadeInTheSelectedFolderOrBesideTheSelectedFile) {
  const wxString photo = dir.Join("a.png");
  ASSERT_TRUE(pvWritePicture(photo, 40, 30));
  Select(dir.Path());
  // Receives the text the prompt held when it opened, which is the suggested name.
  wxString offered;
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_NEW_DIRECTORY)),
                pvExpectTextEntry("Holiday", wxID_OK,
                                  "Please input directory name:", "New Directory", &offered));
  EXPECT_EQ("New Directory", pvUtf8(offered));
  EXPECT_TRUE(wxFileName::DirExists(dir.Join("Holiday")));
  EXPECT_EQ(pvUtf8(dir.Join("Holiday")), pvUtf8(frame->dirCtrl->GetPath()));

  Select(photo);
  // With a file selected, the new folder goes into the folder that holds the file. Blanks around
  // the name are trimmed: "  Beside  " becomes "Beside".
  RunWithAnswer(pvID_NEW_DIRECTORY, "  Beside  ", pvRoute::menu);
  EXPECT_TRUE(wxFileName::DirExists(dir.Join("Beside")));
  EXPECT_FALSE(wxFileName::DirExists(photo + "/Beside"));
  EXPECT_EQ(pvUtf8(dir.Join("Beside")), pvUtf8(frame->dirCtrl->GetPath()));
}

TEST_F(pvFrameFileCommandsTest, NewDirectoryRefusesBadNamesAndExistingFolders) {
  const wxString inner = dir.MakeDir("inner");
  Select(inner);
  wxDir before(dir.Path());
  // Two dots are refused anywhere in the name, so "x..y" fails although it leads nowhere else. The
  // message repeats the name as typed: three blanks give "Invalid name: " followed by three
  // blanks.
  for (const char* name : {"a/b", "..", "../escape", "x..y", "   ", "."}) {
    SCOPED_TRACE(name);
    ClearStatus();
    RunWithAnswer(pvID_NEW_DIRECTORY, name);
    EXPECT_EQ(std::string("Invalid name: ") + name, Status());
  }
  EXPECT_FALSE(Exists(dir.Join("escape")));
  EXPECT_FALSE(Exists(inner + "/a"));
  EXPECT_FALSE(Exists(inner + "/x..y"));

  const wxString existing = dir.MakeDir("inner/Existing");
  ClearStatus();
  // The refused names left the selection on `inner`, so this asks for inner/Existing.
  RunWithAnswer(pvID_NEW_DIRECTORY, "Existing");
  EXPECT_EQ("Already exists: " + pvUtf8(existing), Status());

  // A file of that name cannot become a folder.
  ASSERT_TRUE(pvWriteFile(inner + "/taken", "x"));
  RunWithAnswer(pvID_NEW_DIRECTORY, "taken");
  EXPECT_EQ("Cannot mkdir: " + pvUtf8(inner + "/taken"), Status());
  // The failed attempt must leave the file that is in the way with its content intact.
  EXPECT_EQ("x", pvReadFile(inner + "/taken"));

  // Cancel does nothing at all.
  ClearStatus();
  RunWithAnswer(pvID_NEW_DIRECTORY, "");
  EXPECT_EQ("", Status());
}

TEST_F(pvFrameFileCommandsTest, RenameRenamesAndSelectsTheNewName) {
  const wxString a = dir.Join("a.png");
  ASSERT_TRUE(pvWritePicture(a, 40, 30));
  Select(a);
  wxString offered;
  wxTEST_DIALOG(
      EXPECT_TRUE(frame->Action(pvID_RENAME_FILE)),
      pvExpectTextEntry("b.png", wxID_OK, "Please input new name:", "Rename File", &offered));
  EXPECT_EQ("a.png", pvUtf8(offered));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(wxFileName::FileExists(dir.Join("b.png")));
  EXPECT_EQ("File has been renamed: " + pvUtf8(dir.Join("b.png")), Status());
  // The tree has to follow the file to its new name, or the next command would still aim at the
  // old path.
  EXPECT_EQ(pvUtf8(dir.Join("b.png")), pvUtf8(frame->dirCtrl->GetPath()));

  // Folders too, from the menu.
  const wxString folder = dir.MakeDir("old");
  Select(folder);
  RunWithAnswer(pvID_RENAME_FILE, "new", pvRoute::menu);
  EXPECT_TRUE(wxFileName::DirExists(dir.Join("new")));
  EXPECT_FALSE(Exists(folder));
}

TEST_F(pvFrameFileCommandsTest, RenameOntoAnExistingNameAsksAndNoKeepsBothFiles) {
  const wxString a = dir.Join("a.png"), c = dir.Join("c.png");
  ASSERT_TRUE(pvWriteFile(a, "A"));
  ASSERT_TRUE(pvWritePicture(c, 40, 30));
  const std::string cBytes = pvReadFile(c);
  // The two pictures differ in size, 20 by 10 against 40 by 30, so their bytes tell which one ends
  // up as c.png.
  ASSERT_TRUE(pvWritePicture(a, 20, 10));
  const std::string aBytes = pvReadFile(a);
  Select(a);

  wxString question;
  // Two dialogs in this order: the prompt for the name, then the question about the existing
  // c.png.
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_RENAME_FILE)), pvExpectTextEntry("c.png"),
                pvExpectMessageBox(wxID_NO, wxString(), "Rename File", &question));
  // The wording of the question is left open, but it must name the file that would be replaced.
  EXPECT_NE(std::string::npos, pvUtf8(question).find(pvUtf8(c))) << pvUtf8(question);
  EXPECT_EQ(aBytes, pvReadFile(a));
  EXPECT_EQ(cBytes, pvReadFile(c));
  EXPECT_EQ("Operation has been canceled.", Status());

  // After No, a.png is still selected, so the command can run again without another Select. This
  // time Yes puts a's bytes under c's name.
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_RENAME_FILE)), pvExpectTextEntry("c.png"),
                pvExpectMessageBox(wxID_YES));
  EXPECT_FALSE(Exists(a));
  EXPECT_EQ(aBytes, pvReadFile(c));
  EXPECT_EQ("File has been renamed: " + pvUtf8(c), Status());
}

TEST_F(pvFrameFileCommandsTest, RenameRefusesPathsAndDotsAndReportsFailures) {
  const wxString a = dir.Join("a.png");
  ASSERT_TRUE(pvWritePicture(a, 40, 30));
  Select(a);
  for (const char* name : {"sub/b.png", "../b.png", ".", "..", "  "}) {
    SCOPED_TRACE(name);
    ClearStatus();
    // A refused name leaves the selection on a.png, so each pass through the loop starts from the
    // same state.
    RunWithAnswer(pvID_RENAME_FILE, name);
    EXPECT_EQ(std::string("Invalid name: ") + name, Status());
    EXPECT_TRUE(wxFileName::FileExists(a));
  }
  // Taken literally, "../b.png" would have put the file just outside the test directory.
  EXPECT_FALSE(Exists(dir.Path() + "/../b.png"));

  // The same name, and Cancel, do nothing.
  ClearStatus();
  // The status is cleared once for both runs, so neither the unchanged name nor Cancel may leave a
  // message.
  RunWithAnswer(pvID_RENAME_FILE, "a.png");
  RunWithAnswer(pvID_RENAME_FILE, "");
  EXPECT_EQ("", Status());
  EXPECT_TRUE(wxFileName::FileExists(a));

  // A file cannot replace a folder, even when the user agrees: nothing is lost.
  const wxString folder = dir.MakeDir("folder");
  ASSERT_TRUE(pvWriteFile(folder + "/inside.png", "I"));
  Select(a);
  // The question is asked for a folder in the way too. The refusal comes only after Yes, from the
  // move itself, and its message names the target.
  wxTEST_DIALOG(frame->Action(pvID_RENAME_FILE), pvExpectTextEntry("folder"),
                pvExpectMessageBox(wxID_YES));
  EXPECT_EQ("Cannot move: " + pvUtf8(folder), Status());
  EXPECT_TRUE(wxFileName::FileExists(a));
  EXPECT_EQ("I", pvReadFile(folder + "/inside.png"));
}

TEST_F(pvFrameFileCommandsTest, RenameRefusesTheTopLevelPlaces) {
  Select("/");
  wxTreeCtrl* tree = frame->dirCtrl->GetTreeCtrl();
  // Checks the precondition: the item for "/" hangs directly below the tree's root item, which
  // makes it a top-level place.
  ASSERT_EQ(tree->GetRootItem(), tree->GetItemParent(tree->GetSelection()));
  // No prompt is expected, so the refusal has to come before a name is asked for. Action returns
  // true all the same: it does not report whether the rename succeeded.
  EXPECT_TRUE(frame->Action(pvID_RENAME_FILE));
  EXPECT_EQ("Cannot rename: /", Status());
}

// ---------------------------------------------------------------------------
// Settings file and the favourite

class pvFrameSettingsFileTest : public pvFrameFileCommandsTest {
 protected:
  void SetUp() override {
    pvFrameFileCommandsTest::SetUp();
    // Only the path is set here. The file does not exist until a test has it written, and it then
    // lands inside the test directory.
    wxGetApp().settings.settingsPath = dir.Join("config/pictova.ini");
  }
  // Runs the favourite editor and answers it with `folder`.
  void EditFavorite(const wxString& folder, const wxString& caption = wxString(),
                    wxString* seenCaption = nullptr) {
    auto answer = [&](pvFavoriteDialog* dialog) {
      EXPECT_EQ("Favorite", pvUtf8(dialog->GetTitle()));
      EXPECT_EQ(frame, dialog->GetParent());
      dialog->SetPath(folder);
      return int(wxID_OK);
    };
    // Without a caption the favourite dialog must be the only one, as a further box would be
    // unexpected. With a caption, the announcement box must follow it.
    if (caption.empty()) {
      wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SET_FAVORITE)),
                    pvExpectDialog<pvFavoriteDialog>(answer));
    } else {
      wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SET_FAVORITE)),
                    pvExpectDialog<pvFavoriteDialog>(answer),
                    pvExpectMessageBox(wxID_OK,
                                       "Config file is generated successfully. It will be "
                                       "imported automatically on startup.",
                                       caption, nullptr, seenCaption));
    }
  }
};

TEST_F(pvFrameSettingsFileTest, GenerateConfigCreatesTheFileAndAnnouncesItOnce) {
  pvApp& app = wxGetApp();
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_GENERATE_CONFIG)),
                pvExpectMessageBox(wxID_OK,
                                   "Config file is generated successfully. It will be imported "
                                   "automatically on startup.",
                                   "Generate Config File"));
  EXPECT_TRUE(app.configPresent);
  EXPECT_TRUE(wxFileName::FileExists(app.settings.settingsPath));
  // The menu entry is disabled once the file exists, yet the same command still runs through
  // Action below.
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(pvID_GENERATE_CONFIG));

  // Once it exists it is written silently (an unexpected box fails).
  app.settings.slideShowInterval = 9;
  EXPECT_TRUE(frame->Action(pvID_GENERATE_CONFIG));
  // The changed interval is a marker: finding "Interval=9" proves that the second run wrote the
  // file again from the current settings.
  EXPECT_NE(std::string::npos, pvReadFile(app.settings.settingsPath).find("Interval=9"));
}

TEST_F(pvFrameSettingsFileTest, GenerateConfigThatCannotWriteSaysWhere) {
  pvApp& app = wxGetApp();
  // A plain file standing where the folder should be blocks the path for every user, root
  // included, which a read-only folder would not.
  const wxString blocker = dir.Join("blocker");
  ASSERT_TRUE(pvWriteFile(blocker, "not a folder"));
  app.settings.settingsPath = blocker + "/pictova.ini";
  EXPECT_TRUE(frame->Action(pvID_GENERATE_CONFIG));
  EXPECT_EQ("Failed to generate config file. Please check working directory: " + pvUtf8(blocker),
            Status());
  // A failed write must leave both the flag and the menu entry as they were, so that the command
  // can be tried again.
  EXPECT_FALSE(app.configPresent);
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_GENERATE_CONFIG));
}

TEST_F(pvFrameSettingsFileTest, FavoriteWithoutASettingsFileCreatesItAndAnnouncesItOnce) {
  pvApp& app = wxGetApp();
  const wxString first = dir.MakeDir("first"), second = dir.MakeDir("second");
  EditFavorite(first, "Generate Config File");
  EXPECT_EQ(pvUtf8(first), pvUtf8(app.settings.favorite));
  EXPECT_TRUE(app.configPresent);
  EXPECT_NE(std::string::npos,
            pvReadFile(app.settings.settingsPath).find("Favorite=" + pvUtf8(first)));

  // No caption is passed this time, so a second announcement would fail the test.
  EditFavorite(second);
  EXPECT_EQ(pvUtf8(second), pvUtf8(app.settings.favorite));
  EXPECT_NE(std::string::npos,
            pvReadFile(app.settings.settingsPath).find("Favorite=" + pvUtf8(second)));
}

TEST_F(pvFrameSettingsFileTest, FavoriteWithASettingsFileWritesItSilently) {
  pvApp& app = wxGetApp();
  ASSERT_TRUE(SaveSettings(app.settings));
  // The file was written without going through the frame's command, so the flag is set by hand to
  // match what is on disk.
  app.configPresent = true;
  const wxString folder = dir.MakeDir("fav");
  EditFavorite(folder);
  EXPECT_NE(std::string::npos,
            pvReadFile(app.settings.settingsPath).find("Favorite=" + pvUtf8(folder)));

  // Cancel changes nothing.
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SET_FAVORITE)),
                pvExpectDialog<pvFavoriteDialog>([](pvFavoriteDialog* dialog) {
                  // The path is changed before Cancel is returned, so the check below proves that
                  // the edit is thrown away.
                  dialog->SetPath("/elsewhere");
                  return int(wxID_CANCEL);
                }));
  EXPECT_EQ(pvUtf8(folder), pvUtf8(app.settings.favorite));
}

TEST_F(pvFrameSettingsFileTest, FavoriteDialogOffersTheCurrentFolderAndIsLaidOut) {
  wxGetApp().settings.favorite = "/some/where";
  const wxString inner = dir.MakeDir("inner");
  Select(inner);
  // Built directly instead of through Action, so that it can be looked at while open. The tree's
  // folder fills the path field, while the stored favourite appears only in the "Current:" text.
  pvFavoriteDialog dialog(frame, wxGetApp().settings.favorite,
                          frame->dirCtrl->GetCurrentDirectory());
  EXPECT_EQ(pvUtf8(inner), pvUtf8(dialog.GetPath()));
  EXPECT_NE(std::string::npos, pvUtf8(pvStaticTexts(&dialog)).find("Current: /some/where"));
  dialog.Show();
  // The layout needs a moment of event handling to settle before the controls can be measured for
  // clipping.
  pvPumpEvents(50);
  pvExpectNothingClipped(&dialog);
}

TEST_F(pvFrameFileCommandsTest, LanguageCancelledKeepsArchiveMode) {
  frame->SetArchivePanel(true);
  ASSERT_TRUE(frame->leftSplitter->IsSplit());
  wxTEST_DIALOG(
      EXPECT_TRUE(frame->Action(pvID_LANGUAGE)),
      pvExpectDialog<wxSingleChoiceDialog>([](wxSingleChoiceDialog*) { return int(wxID_CANCEL); }));
  // The flag, the split and the tree's filter index are checked together, since a cancelled
  // language change must leave each of them alone.
  EXPECT_TRUE(frame->archiveShown);
  EXPECT_TRUE(frame->leftSplitter->IsSplit());
  EXPECT_EQ(1, frame->dirCtrl->GetFilterIndex());
  frame->SetArchivePanel(false);
}
