/*
 * Drives the thumbnail panel inside a real main window. A fixture builds the window and writes
 * pictures into a temporary folder; tests then call the panel directly or hand events to its
 * handlers, and pump the event loop until the filling has ended. Results are read from the list of
 * paths, the selection, the child buttons and the status bar. Filling runs on after the call that
 * starts it, so anything about the finished panel has to be checked after a wait.
 */
#include <wx/dnd.h>
#include <wx/filesys.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include <functional>
#include <string>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvThumbButton.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "view/pvSingleScrolled.h"

namespace {

// Gives each test a new window and new temporary folders. The panel exists from the start but is
// hidden, so tests that need it visible call SetThumbnailPanel(true) first.
class ThumbnailPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = pvTestMakeFrame();
    ASSERT_NE(frame, nullptr);
    panel = frame->thumbnailPanel;
    ASSERT_NE(panel, nullptr);
    frame->Show();
  }
  // Runs before the fixture's members are destroyed, so the window is gone before the temporary
  // folders it may be reading from.
  void TearDown() override { pvTestDestroyFrame(); }

  // Writes small pictures named `names` into the temp folder; returns their paths.
  std::vector<wxString> Pictures(const std::vector<std::string>& names) {
    std::vector<wxString> paths;
    for (const std::string& name : names) {
      const wxString path = dir.Join(name);
      // Names may contain folders such as "drop/sub/a.jpg"; the flag creates the missing parents
      // and accepts a folder that is already there.
      wxFileName::Mkdir(path.BeforeLast('/'), 0755, wxPATH_MKDIR_FULL);
      // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
      EXPECT_TRUE(pvWritePicture(path, 160, 120)) << name;
      paths.push_back(path);
    }
    return paths;
  }

  // Adds the paths and pumps events until the panel has finished. Returns false if the time runs
  // out, so callers wrap it in ASSERT_TRUE before looking at the panel.
  bool Fill(const wxArrayString& paths) {
    panel->AddThumbs(paths);
    return pvWaitUntil([this] { return !panel->IsFilling(); }, 30000);
  }

  // Finds a thumbnail by its window name, which is the full path or archive location. Gives null
  // when the panel has no such child, which the removal test relies on.
  pvThumbButton* Button(const wxString& key) {
    for (wxWindow* child : panel->GetChildren())
      if (child->GetName() == key) return wxDynamicCast(child, pvThumbButton);
    return nullptr;
  }

  // Sends a menu command straight to the panel without opening a menu; the handler has run when
  // this returns.
  void Menu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    panel->GetEventHandler()->ProcessEvent(event);
  }

  wxString Status() { return frame->GetStatusBar()->GetStatusText(0); }

  pvTempHome home;
  pvTempDir dir;
  pvFrame* frame = nullptr;
  pvMultipleScrolled* panel = nullptr;
};

wxArrayString Array(const std::vector<wxString>& items) {
  wxArrayString array;
  for (const wxString& item : items) array.push_back(item);
  return array;
}

TEST_F(ThumbnailPanelTest, ADroppedFolderAddsItsPicturesRecursivelyAndOnlyOnce) {
  const std::vector<wxString> pictures =
      Pictures({"drop/b.png", "drop/sub/a.jpg", "drop/sub/deeper/c.bmp", "drop/z.jpg"});
  // Neither this file nor the one without an extension is a picture, so the folder scan has to
  // pass over both.
  ASSERT_TRUE(pvWriteFile(dir.Join("drop/notes.txt"), "text"));
  ASSERT_TRUE(pvWriteFile(dir.Join("drop/sub/readme"), "text"));
  ASSERT_FALSE(frame->thumbnailShown);

  // Dropped on the panel: the main window opens it and adds the pictures.
  wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(panel->GetDropTarget());
  ASSERT_NE(target, nullptr);
  // Calls the drop target as a real drop would, but with only the folder in the list.
  target->OnDropFiles(0, 0, Array({dir.Join("drop")}));
  ASSERT_TRUE(
      pvWaitUntil([this] { return panel->thumbPaths.size() == 4 && !panel->IsFilling(); }, 30000));
  EXPECT_TRUE(frame->thumbnailShown);
  const wxArrayString expected = Array({dir.Join("drop/b.png"), dir.Join("drop/sub/a.jpg"),
                                        dir.Join("drop/sub/deeper/c.bmp"), dir.Join("drop/z.jpg")});
  // The order counts too: subfolders are walked in place, so sub/a.jpg and sub/deeper/c.bmp come
  // between b.png and z.jpg.
  EXPECT_EQ(panel->thumbPaths, expected);
  EXPECT_EQ(panel->GetChildren().size(), 4u);
  pvThumbButton* first = Button(expected[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->failed);
  EXPECT_EQ(first->GetToolTipText(), "b.png");
  // The filling leaves no line of its own; the status bar may show the
  // dropped folder's first picture, located at the same time.
  const wxString status = Status();
  EXPECT_TRUE(status.empty() || status.StartsWith(dir.Join("drop"))) << status;
  // Once filled, the panel must have withdrawn its claim on the interrupt command.
  EXPECT_FALSE(wxGetApp().IsInterruptible());

  // The same folder and pictures again, plus one new: only the new one comes.
  const std::vector<wxString> more = Pictures({"new.jpg"});
  // The folder brings four known paths, pictures[3] is one of them again, and more[0] is given
  // twice: the panel goes from four to five.
  ASSERT_TRUE(Fill(Array({dir.Join("drop"), pictures[3], more[0], more[0]})));
  ASSERT_EQ(panel->thumbPaths.size(), 5u);
  EXPECT_EQ(panel->thumbPaths[4], more[0]);
  EXPECT_EQ(panel->GetChildren().size(), 5u);
}

TEST_F(ThumbnailPanelTest, ClicksSelectWithControlAndShift) {
  frame->SetThumbnailPanel(true);
  const std::vector<wxString> p = Pictures({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"});
  ASSERT_TRUE(Fill(Array(p)));
  ASSERT_EQ(panel->thumbPaths.size(), 6u);

  // A real click on the fifth thumbnail shows its picture and selects it.
  panel->selection.clear();
  pvThumbButton* fifth = Button(p[4]);
  ASSERT_NE(fifth, nullptr);
  // The handler is reached by the button's id and event object, so both are set as a real click
  // would set them.
  wxCommandEvent click(wxEVT_BUTTON, fifth->GetId());
  click.SetEventObject(fifth);
  fifth->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(panel->selection, Array({p[4]}));
  EXPECT_TRUE(pvWaitUntil([&] { return frame->pictureView->GetLocation() == p[4]; }));

  // The steps build on each other: each starts from the selection the one before left, and the
  // first from the fifth picture clicked above. They cannot be reordered or run alone.
  const struct {
    const char* what;
    // An index into p, not a key code.
    int key;
    bool control, shift;
    // Indexes into p in the order the selection must have. The first entry acts as the anchor for
    // the next shift-click, and duplicates count.
    std::vector<int> expected;
  } steps[] = {
      {"shift-click the second: range from the lower end, the second first",
       1,
       false,
       true,
       {1, 2, 3, 4}},
      {"control-click a selected one unselects it", 3, true, false, {1, 2, 4}},
      {"control-click another adds it as anchor", 5, true, false, {5, 1, 2, 4}},
      {"control-shift-click adds the range, clicked one becomes anchor",
       3,
       true,
       true,
       {3, 5, 1, 2, 4, 4, 5}},
      {"a plain click selects only it", 0, false, false, {0}},
      {"shift-click from the anchor", 2, false, true, {0, 1, 2}},
  };
  // In the fourth step, for example, the selection is {5, 1, 2, 4} and 3 is clicked. 3 goes to the
  // front, the old entries stay, and the rest of the range from 3 to the anchor 5 is appended,
  // which lists 4 and 5 a second time.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    panel->SelectThumb(p[step.key], step.control, step.shift);
    wxArrayString expected;
    for (int i : step.expected) expected.push_back(p[i]);
    EXPECT_EQ(panel->selection, expected);
  }
  // The last step left 0, 1 and 2 selected, so the first button must have the selected look and
  // the sixth the normal one.
  EXPECT_EQ(Button(p[0])->GetWindowStyleFlag() & wxBORDER_NONE, long(wxBORDER_NONE));
  EXPECT_EQ(Button(p[5])->GetWindowStyleFlag() & wxBU_AUTODRAW, long(wxBU_AUTODRAW));

  // The panel's menu: inverse, none, inverse of nothing, all.
  Menu(pvMultipleScrolled::kIdSelectInverse);
  // The complement of 0, 1 and 2 among six thumbnails, in panel order.
  EXPECT_EQ(panel->selection, Array({p[3], p[4], p[5]}));
  Menu(pvMultipleScrolled::kIdSelectNone);
  EXPECT_TRUE(panel->selection.empty());
  Menu(pvMultipleScrolled::kIdSelectInverse);
  // With nothing selected the inverse is the whole panel, the same result as Select All.
  EXPECT_EQ(panel->selection, panel->thumbPaths);
  Menu(pvMultipleScrolled::kIdSelectNone);
  Menu(pvMultipleScrolled::kIdSelectAll);
  EXPECT_EQ(panel->selection, panel->thumbPaths);
}

// A thumbnail acts as a push button: pressed and released over it (or
// Space, Return) clicks it; released elsewhere it does nothing.
TEST_F(ThumbnailPanelTest, APressReleasedOverTheThumbnailOrTheKeyboardClicksIt) {
  frame->SetThumbnailPanel(true);
  const std::vector<wxString> p = Pictures({"1.jpg", "2.jpg"});
  ASSERT_TRUE(Fill(Array(p)));
  pvThumbButton* button = Button(p[1]);
  ASSERT_NE(button, nullptr);
  const wxSize size = button->GetClientSize();
  ASSERT_GT(size.x, button->GetBitmap().GetWidth());
  // Hands the button a mouse event at a position in its own client coordinates; the real pointer
  // is not moved.
  auto mouse = [&](wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  };
  auto key = [&](int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    // The key code is set on the event's public member, since the constructor takes only the event
    // type.
    event.m_keyCode = code;
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  };
  const struct {
    const char* what;
    std::function<void()> act;
    bool clicks;
  } cases[] = {
      {"released over it",
       [&] {
         mouse(wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
         mouse(wxEVT_LEFT_UP, size.x / 2 + 3, size.y / 2);
       },
       true},
      {"released outside",
       [&] {
         mouse(wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
         // Twenty pixels beyond the right edge, so the release falls outside although the press
         // was inside.
         mouse(wxEVT_LEFT_UP, size.x + 20, size.y / 2);
       },
       false},
      {"released without a press", [&] { mouse(wxEVT_LEFT_UP, 5, 5); }, false},
      {"Space", [&] { key(WXK_SPACE); }, true},
      {"Return", [&] { key(WXK_RETURN); }, true},
      {"another key", [&] { key('A'); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears both the list and the look of the buttons before each case; a selection left from the
    // case before would hide a click that did nothing.
    panel->selection.clear();
    panel->UpdateSelectionLook();
    c.act();
    EXPECT_EQ(panel->selection, c.clicks ? Array({p[1]}) : wxArrayString());
    EXPECT_EQ(button->IsSelected(), c.clicks);
  }
}

TEST_F(ThumbnailPanelTest, RemovingAndClearingKeepTheSelection) {
  frame->SetThumbnailPanel(true);
  const std::vector<wxString> p = Pictures({"1.jpg", "2.jpg", "3.jpg"});
  ASSERT_TRUE(Fill(Array(p)));
  panel->SelectThumb(p[1], false, false);

  // "Remove It" on the second thumbnail's own menu.
  pvThumbButton* second = Button(p[1]);
  ASSERT_NE(second, nullptr);
  wxCommandEvent remove(wxEVT_MENU, pvMultipleScrolled::kIdRemoveIt);
  // Goes to the button and not to the panel, because the command concerns the thumbnail whose menu
  // was opened.
  second->GetEventHandler()->ProcessEvent(remove);
  // Waits because the button is still handling its own event here, so its removal may be completed
  // later.
  ASSERT_TRUE(pvWaitUntil([&] { return panel->thumbPaths.size() == 2; }));
  EXPECT_EQ(panel->thumbPaths, Array({p[0], p[2]}));
  EXPECT_EQ(Button(p[1]), nullptr);
  // The selection is a list of paths of its own: removing a thumbnail leaves its path selected and
  // the file on disk.
  EXPECT_EQ(panel->selection, Array({p[1]}));
  EXPECT_TRUE(wxFileName::FileExists(p[1]));

  // An empty or unknown path matches no thumbnail and must change nothing.
  panel->RemoveThumb("");
  panel->RemoveThumb(dir.Join("none.jpg"));
  EXPECT_EQ(panel->thumbPaths.size(), 2u);

  // Removed thumbnails can come back.
  ASSERT_TRUE(Fill(Array({p[1]})));
  // A thumbnail that comes back is appended at the end and does not regain its old place.
  EXPECT_EQ(panel->thumbPaths, Array({p[0], p[2], p[1]}));

  Menu(pvMultipleScrolled::kIdClearAll);
  EXPECT_TRUE(panel->thumbPaths.empty());
  EXPECT_TRUE(panel->GetChildren().empty());
  // Clear All empties the panel, yet the selected path survives as it did after the single
  // removal.
  EXPECT_EQ(panel->selection, Array({p[1]}));
}

TEST_F(ThumbnailPanelTest, TheDraggedListHoldsTheSelectedFiles) {
  frame->SetThumbnailPanel(true);
  const std::vector<wxString> p = Pictures({"1.jpg", "2.jpg", "3.jpg"});
  ASSERT_TRUE(Fill(Array(p)));
  panel->SelectThumb(p[2], false, false);
  // The control-click puts p[0] in front of p[2], and the dragged files follow that selection
  // order.
  panel->SelectThumb(p[0], true, false);
  EXPECT_EQ(panel->SelectionDragFiles(), Array({p[0], p[2]}));
  // Archive members and vanished files have nothing to give.
  panel->selection.push_back(wxFileSystem::FileNameToURL(dir.Join("a.zip")) + "#zip:x.jpg");
  panel->selection.push_back(dir.Join("gone.jpg"));
  EXPECT_EQ(panel->SelectionDragFiles(), Array({p[0], p[2]}));
  panel->selection.clear();
  EXPECT_TRUE(panel->SelectionDragFiles().empty());
}

TEST_F(ThumbnailPanelTest, F12HidesAndShowsThePanel) {
  ASSERT_FALSE(frame->thumbnailShown);
  for (bool shown : {true, false, true}) {
    // Sends the menu command itself, so the key binding is not part of this test.
    wxCommandEvent f12(wxEVT_MENU, pvID_PANEL_THUMBNAIL);
    frame->GetEventHandler()->ProcessEvent(f12);
    EXPECT_EQ(frame->thumbnailShown, shown);
    // The flag, the splitter and the menu's check mark must agree after each switch; starting from
    // hidden, three commands give shown, hidden, shown.
    EXPECT_EQ(frame->rightSplitter->IsSplit(), shown);
    EXPECT_EQ(frame->GetMenuBar()->IsChecked(pvID_PANEL_THUMBNAIL), shown);
  }
}

TEST_F(ThumbnailPanelTest, InterruptStopsTheFillingAndKeepsWhatWasMade) {
  frame->SetThumbnailPanel(true);
  std::vector<std::string> names;
  // Counting from 100 keeps the names the same length, so their alphabetical order is also the
  // numeric one.
  for (int i = 0; i < 40; ++i) names.push_back("many/" + std::to_string(100 + i) + ".jpg");
  Pictures(names);
  panel->AddThumbs(Array({dir.Join("many")}));
  // No events are pumped between the start and the interrupt, which keeps the filling from ending
  // first.
  ASSERT_TRUE(panel->IsFilling());
  EXPECT_TRUE(wxGetApp().IsInterruptible());
  EXPECT_EQ(Status(), "Loading thumbs in selected directory...");
  ASSERT_TRUE(frame->Action(pvID_INTERRUPT));
  ASSERT_TRUE(pvWaitUntil([this] { return !panel->IsFilling(); }));
  EXPECT_EQ(Status(), "Interrupted by user.");
  EXPECT_LT(panel->thumbPaths.size(), 40u);
  // Stopping halfway must not leave a path without its button or a button without its path.
  EXPECT_EQ(panel->GetChildren().size(), panel->thumbPaths.size());
  // The request has to be cleared once it has been obeyed, or it would stop the next filling too.
  EXPECT_FALSE(wxGetApp().IsInterruptRequested());
  EXPECT_FALSE(wxGetApp().IsInterruptible());
  // Nothing more arrives afterwards, and the rest can still be added.
  const size_t kept = panel->thumbPaths.size();
  // Pumps events for a while so that a result still on its way from a worker would show up here.
  pvPumpEvents(300);
  EXPECT_EQ(panel->thumbPaths.size(), kept);
  // Adding the whole folder again skips the thumbnails that were kept, so the total comes to 40
  // and not more.
  ASSERT_TRUE(Fill(Array({dir.Join("many")})));
  EXPECT_EQ(panel->thumbPaths.size(), 40u);
  EXPECT_EQ(Status(), "");
}

TEST_F(ThumbnailPanelTest, ClosingTheWindowWhileFillingLeavesNothingBehind) {
  frame->SetThumbnailPanel(true);
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("many/" + std::to_string(100 + i) + ".jpg");
  Pictures(names);
  panel->AddThumbs(Array({dir.Join("many")}));
  ASSERT_TRUE(panel->IsFilling());
  // Destroys the window in the middle of the filling. From here the frame and panel pointers are
  // stale until both are set again below, so nothing may use them in between.
  pvTestDestroyFrame();
  // Stored in the member; TearDown then destroys this second window.
  frame = pvTestMakeFrame();
  ASSERT_NE(frame, nullptr);
  panel = frame->thumbnailPanel;
  // The next window's panel fills as usual.
  frame->SetThumbnailPanel(true);
  ASSERT_TRUE(Fill(Array({dir.Join("many/100.jpg")})));
  EXPECT_EQ(panel->thumbPaths.size(), 1u);
  // A freshly made thumbnail that did not fail shows that loading still works after the first
  // window was torn down early.
  EXPECT_FALSE(Button(dir.Join("many/100.jpg"))->failed);
}

TEST_F(ThumbnailPanelTest, BrokenPicturesGetAPlaceholderAndOneStatusLine) {
  frame->SetThumbnailPanel(true);
  const std::vector<wxString> good = Pictures({"good.jpg"});
  const wxString broken1 = dir.Join("broken1.jpg");
  const wxString broken2 = dir.Join("broken2.png");
  ASSERT_TRUE(pvWriteFile(broken1, "this is no picture"));
  // Starts with the PNG signature but has no valid chunks, so it gets past a check of the first
  // bytes and fails in decoding, unlike the plain text above.
  ASSERT_TRUE(pvWriteFile(broken2, std::string("\x89PNG\r\n\x1a\n garbage", 17)));
  // No message box may come up: the dialog hook would fail the test.
  ASSERT_TRUE(Fill(Array({broken1, good[0], broken2})));
  // Failed pictures are kept in the panel like good ones, so all three paths are listed.
  ASSERT_EQ(panel->thumbPaths.size(), 3u);
  EXPECT_TRUE(Button(broken1)->failed);
  EXPECT_FALSE(Button(good[0])->failed);
  EXPECT_TRUE(Button(broken2)->failed);
  EXPECT_TRUE(Button(broken1)->GetToolTipText().Contains("cannot be read"));
  // Both failures are summed up in one line once the filling is over, instead of one message for
  // each.
  EXPECT_EQ(Status(), "2 pictures could not be read; their thumbnails are left blank.");
}

TEST_F(ThumbnailPanelTest, ArchiveFoldersLoadOnceUntilAnotherIsChosen) {
  frame->SetThumbnailPanel(true);
  const std::vector<wxString> p = Pictures({"1.jpg", "2.jpg"});
  const wxString zip = dir.Join("pics.zip");
  ASSERT_TRUE(pvWriteZip(zip, {{"d/1.jpg", pvReadFile(p[0])}, {"d/2.jpg", pvReadFile(p[1])}}));
  // The location of a folder inside the archive, ending in a single backslash. The members are
  // addressed with that backslash although the zip entries are stored with a slash.
  const wxString prefix = wxFileSystem::FileNameToURL(zip) + "#zip:d\\";
  const wxArrayString members = Array({prefix + "1.jpg", prefix + "2.jpg"});
  // Puts an ordinary picture in first, to show below that loading a folder replaces the content
  // where AddThumbs appends.
  ASSERT_TRUE(Fill(Array({p[0]})));

  panel->LoadThumbs(prefix, members);
  ASSERT_TRUE(pvWaitUntil([this] { return !panel->IsFilling(); }, 30000));
  EXPECT_EQ(panel->thumbPaths, members);
  pvThumbButton* first = Button(members[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isArchiveMember);
  EXPECT_FALSE(first->failed);
  // The name in the tooltip begins after the backslash, so the archive's own path is left out.
  EXPECT_EQ(first->GetToolTipText(), "1.jpg");

  // The same folder again loads nothing, even after Clear All.
  panel->ClearAll();
  panel->LoadThumbs(prefix, members);
  EXPECT_FALSE(panel->IsFilling());
  EXPECT_TRUE(panel->thumbPaths.empty());
  // Choosing another folder, even one without pictures, replaces the remembered one; the archive
  // folder then counts as new and is loaded again.
  panel->LoadThumbs("other", wxArrayString());
  panel->LoadThumbs(prefix, members);
  ASSERT_TRUE(pvWaitUntil([this] { return !panel->IsFilling(); }, 30000));
  EXPECT_EQ(panel->thumbPaths, members);
}

}  // namespace
