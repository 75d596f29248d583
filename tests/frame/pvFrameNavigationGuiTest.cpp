// Moving between pictures: the directory and tree commands on any tree, the
// navigation history, revealing a located picture, and the slide show.

#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/treectrl.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvVirtualDirCtrl.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvTreeNavigation.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"
#include "support/pvStandInService.h"
#include "view/pvSingleScrolled.h"

namespace {

// A tree laid out as the browsing trees are: a hidden root, top-level
// sections, folders before files. Items are named by their labels.
class NamedTree {
 public:
  explicit NamedTree(wxWindow* parent)
      : tree(new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 300),
                            wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT)) {
    root = tree->AddRoot("root");
  }
  ~NamedTree() { tree->Destroy(); }

  wxTreeItemId Folder(const wxTreeItemId& parent, const wxString& name) {
    return Add(parent, name, true);
  }
  wxTreeItemId File(const wxTreeItemId& parent, const wxString& name) {
    return Add(parent, name, false);
  }
  std::string Selected() const {
    const wxTreeItemId sel = tree->GetSelection();
    return sel.IsOk() ? std::string(tree->GetItemText(sel).utf8_str()) : std::string("-");
  }

  wxTreeCtrl* tree;
  wxTreeItemId root;

 private:
  wxTreeItemId Add(const wxTreeItemId& parent, const wxString& name, bool folder) {
    return tree->AppendItem(parent, name, -1, -1, new wxDirItemData("/x/" + name, name, folder));
  }
};

}  // namespace

class pvFrameNavigationTest : public pvFrameCommandsTest {
 protected:
  wxTreeCtrl* Tree() { return frame->dirCtrl->GetTreeCtrl(); }
  std::string Selected() { return pvUtf8(frame->dirCtrl->GetPath()); }
  std::string Shown() { return pvUtf8(frame->pictureView->GetLocation()); }
  // Writes small pictures named `names` into `folder` (created when needed).
  std::vector<wxString> Pictures(const wxString& folder, std::initializer_list<const char*> names) {
    if (!wxDirExists(folder)) wxMkdir(folder);
    std::vector<wxString> paths;
    for (const char* name : names) {
      paths.push_back(folder + "/" + name);
      EXPECT_TRUE(pvWritePicture(paths.back(), 64, 48));
    }
    return paths;
  }
  std::vector<std::string> History() {
    std::vector<std::string> out;
    for (const wxString& e : frame->history.Entries()) out.push_back(pvUtf8(e));
    return out;
  }
};

// ---------------------------------------------------------------------------
// Moving in a tree

TEST_F(pvFrameNavigationTest, EachMoveOnAPlainTreeFollowsTheVisibleOrder) {
  ShowFrame();
  NamedTree t(frame);
  const wxTreeItemId top = t.Folder(t.root, "top");
  const wxTreeItemId sub = t.Folder(top, "sub");
  t.File(sub, "s1");
  t.File(sub, "s2");
  t.Folder(top, "empty");
  t.File(top, "a");
  t.File(top, "b");
  t.File(top, "c");
  const wxTreeItemId other = t.Folder(t.root, "other");
  t.File(other, "o1");
  t.tree->Expand(top);
  t.tree->Expand(sub);

  struct Case {
    const char* from;
    int id;
    bool moved;
    const char* to;
  };
  const Case cases[] = {
      {"b", pvID_PREV_IN_DIR, true, "a"},
      {"b", pvID_NEXT_IN_DIR, true, "c"},
      // Next on the last file goes nowhere: how a show sees the end.
      {"c", pvID_NEXT_IN_DIR, false, "c"},
      // Previous never steps onto a folder.
      {"a", pvID_PREV_IN_DIR, false, "a"},
      {"c", pvID_FIRST_IN_DIR, true, "a"},
      {"a", pvID_LAST_IN_DIR, true, "c"},
      {"a", pvID_FIRST_IN_DIR, true, "a"},
      {"sub", pvID_FIRST_IN_DIR, false, "sub"},
      {"sub", pvID_NEXT_IN_DIR, false, "sub"},
      // Up goes to the item just above: into an expanded folder's last child.
      {"empty", pvID_MOVE_UP, true, "s2"},
      {"s1", pvID_MOVE_UP, true, "sub"},
      // The first top-level item is selected again.
      {"top", pvID_MOVE_UP, true, "top"},
      {"sub", pvID_MOVE_DOWN, true, "s1"},
      {"s2", pvID_MOVE_DOWN, true, "empty"},
      // Climbing out of a section onto the next section.
      {"c", pvID_MOVE_DOWN, true, "other"},
      // The last item below the last section: nothing.
      {"o1", pvID_MOVE_DOWN, false, "o1"},
      {"s1", pvID_MOVE_LEFT, true, "sub"},
      {"a", pvID_MOVE_RIGHT, true, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.id);
    // Find the item by label.
    wxTreeItemId from;
    std::vector<wxTreeItemId> stack{t.root};
    while (!stack.empty() && !from.IsOk()) {
      const wxTreeItemId item = stack.back();
      stack.pop_back();
      if (t.tree->GetItemText(item) == c.from) from = item;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId ch = t.tree->GetFirstChild(item, cookie); ch.IsOk();
           ch = t.tree->GetNextChild(item, cookie))
        stack.push_back(ch);
    }
    ASSERT_TRUE(from.IsOk());
    t.tree->SelectItem(from);
    EXPECT_EQ(c.moved, frame->MoveInTree(t.tree, c.id));
    EXPECT_EQ(c.to, t.Selected());
    if (c.moved) {
      EXPECT_TRUE(t.tree->IsVisible(t.tree->GetSelection()));
    }
  }

  // Left collapses an expanded folder and stays; on a collapsed top-level
  // item it goes nowhere. Right expands, then goes to the first child.
  t.tree->SelectItem(sub);
  ASSERT_TRUE(t.tree->IsExpanded(sub));
  EXPECT_TRUE(frame->MoveInTree(t.tree, pvID_MOVE_LEFT));
  EXPECT_FALSE(t.tree->IsExpanded(sub));
  EXPECT_EQ("sub", t.Selected());
  EXPECT_TRUE(frame->MoveInTree(t.tree, pvID_MOVE_RIGHT));
  EXPECT_TRUE(t.tree->IsExpanded(sub));
  EXPECT_EQ("sub", t.Selected());
  EXPECT_TRUE(frame->MoveInTree(t.tree, pvID_MOVE_RIGHT));
  EXPECT_EQ("s1", t.Selected());
  t.tree->Collapse(other);
  t.tree->SelectItem(other);
  EXPECT_FALSE(frame->MoveInTree(t.tree, pvID_MOVE_LEFT));
  EXPECT_EQ("other", t.Selected());
}

TEST_F(pvFrameNavigationTest, DirectoryCommandsStepThroughTheFolderFromEveryRoute) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "b.png", "c.png"});
  dir.MakeDir("sub");
  ShowPicture(p[1]);

  EXPECT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  EXPECT_EQ(pvUtf8(p[2]), Selected());
  EXPECT_EQ(pvUtf8(p[2]), Shown());
  EXPECT_FALSE(frame->Action(pvID_NEXT_IN_DIR));
  EXPECT_EQ(pvUtf8(p[2]), Shown());
  Run(pvID_FIRST_IN_DIR, pvRoute::menu);
  EXPECT_EQ(pvUtf8(p[0]), Shown());
  EXPECT_FALSE(frame->Action(pvID_PREV_IN_DIR));
  EXPECT_EQ(pvUtf8(p[0]), Selected());
  Run(pvID_LAST_IN_DIR, pvRoute::menu);
  EXPECT_EQ(pvUtf8(p[2]), Shown());
  Run(pvID_PREV_IN_DIR, pvRoute::tool);
  EXPECT_EQ(pvUtf8(p[1]), Shown());
  Run(pvID_NEXT_IN_DIR, pvRoute::tool);
  EXPECT_EQ(pvUtf8(p[2]), Shown());
  // The tree keeps the selection in sight.
  EXPECT_TRUE(Tree()->IsVisible(Tree()->GetSelection()));
}

TEST_F(pvFrameNavigationTest, LocatingAPictureShowsItFirstAndRevealsItInTheTreeAfter) {
  // Enough files that the picture lies far below the first screen of the tree.
  const wxString folder = dir.MakeDir("many");
  std::vector<wxString> names;
  for (int i = 0; i < 120; ++i) names.push_back(wxString::Format("%s/f%03d.png", folder, i));
  for (const wxString& n : names) ASSERT_TRUE(pvWritePicture(n, 8, 8));
  ShowFrame();
  const wxString target = names.back();

  ASSERT_TRUE(frame->Action(pvID_LOCATE, target));
  // Shown at once; the tree has not been touched yet.
  EXPECT_EQ(pvUtf8(target), Shown());
  EXPECT_FALSE(wxGetApp().exploreRequests.empty());
  EXPECT_EQ("Exploring the file in Filesystem Panel...", Status());
  // Commands act on the picture shown while the tree catches up.
  EXPECT_EQ(pvUtf8(target), pvUtf8(frame->CurrentLocation(true, true)));
  FIBITMAP* shown = frame->pictureView->GetBitmap();

  WaitForExplore();
  EXPECT_FALSE(wxGetApp().suppressShow);
  EXPECT_EQ(pvUtf8(target), Selected());
  EXPECT_TRUE(Tree()->IsVisible(Tree()->GetSelection()));
  // Revealing did not decode the picture again.
  EXPECT_EQ(shown, frame->pictureView->GetBitmap());
  EXPECT_NE(std::string::npos, Status().find("f119.png")) << Status();
  EXPECT_EQ((std::vector<std::string>{pvUtf8(target)}), History());

  // A folder: its first picture in the tree's order, shown and revealed.
  ASSERT_TRUE(frame->Action(pvID_LOCATE, folder));
  EXPECT_EQ(pvUtf8(names[0]), Shown());
  WaitForExplore();
  EXPECT_EQ(pvUtf8(names[0]), Selected());
  EXPECT_TRUE(Tree()->IsVisible(Tree()->GetSelection()));
}

TEST_F(pvFrameNavigationTest, AFolderThatCannotBeReadIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "every folder is readable for root";
  const wxString closed = dir.MakeDir("closed");
  Pictures(closed, {"a.png"});
  ASSERT_EQ(0, chmod(closed.fn_str(), 0));
  ShowFrame();
  EXPECT_FALSE(frame->Action(pvID_LOCATE, closed));
  EXPECT_EQ("Cannot read the folder " + pvUtf8(closed) + ".", Status());
  chmod(closed.fn_str(), 0755);
}

// ---------------------------------------------------------------------------
// History

TEST_F(pvFrameNavigationTest, BackForwardAndTheBranchMoveTheTreeWithoutRecording) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "b.png", "c.png", "d.png"});
  const std::string a = pvUtf8(p[0]), b = pvUtf8(p[1]), c = pvUtf8(p[2]), d = pvUtf8(p[3]);
  ShowPicture(p[0]);
  frame->Action(pvID_NEXT_IN_DIR);
  frame->Action(pvID_NEXT_IN_DIR);
  ASSERT_EQ((std::vector<std::string>{a, b, c}), History());

  // Forward at the last entry, Back at the first: only a message.
  Run(pvID_HISTORY_FORWARD, pvRoute::menu);
  EXPECT_EQ("This is the last in history.", Status());
  EXPECT_EQ(c, Shown());
  Run(pvID_HISTORY_BACK, pvRoute::menu);
  EXPECT_EQ(b, Shown());
  Run(pvID_HISTORY_BACK, pvRoute::action);
  EXPECT_EQ(a, Shown());
  EXPECT_EQ(a, Selected());
  Run(pvID_HISTORY_BACK, pvRoute::menu);
  EXPECT_EQ("This is the first in history.", Status());
  EXPECT_EQ(a, Shown());
  EXPECT_EQ((std::vector<std::string>{a, b, c}), History());
  Run(pvID_HISTORY_FORWARD, pvRoute::action);
  EXPECT_EQ(b, Shown());
  Run(pvID_HISTORY_BACK, pvRoute::menu);

  // A new visit from a stores b, c as the branch.
  frame->Action(pvID_LAST_IN_DIR);
  EXPECT_EQ((std::vector<std::string>{a, d}), History());
  Run(pvID_HISTORY_BRANCH, pvRoute::menu);
  EXPECT_EQ((std::vector<std::string>{a, b, c}), History());
  EXPECT_EQ(c, Shown());
  EXPECT_EQ(c, Selected());
  // And back.
  Run(pvID_HISTORY_BRANCH, pvRoute::action);
  EXPECT_EQ((std::vector<std::string>{a, d}), History());
  EXPECT_EQ(d, Shown());

  // From the branch point itself there is no branch to jump to.
  Run(pvID_HISTORY_BACK, pvRoute::menu);
  EXPECT_EQ(a, Shown());
  Run(pvID_HISTORY_BRANCH, pvRoute::menu);
  EXPECT_EQ("No branch before this in history.", Status());
  EXPECT_EQ(a, Shown());

  // Selecting the same picture again records it again.
  frame->dirCtrl->SetPath(p[1]);
  frame->dirCtrl->SetPath(p[0]);
  frame->dirCtrl->SetPath(p[0]);
  EXPECT_EQ(b, History()[1]);
  EXPECT_EQ(a, History()[2]);
}

// ---------------------------------------------------------------------------
// Slide show

class pvFrameShowRunTest : public pvFrameNavigationTest {
 protected:
  // Starts a show as the command line does, with `interval` seconds.
  void StartShow(int interval, bool repeat) {
    pvApp& app = wxGetApp();
    app.settings.slideShowInterval = interval;
    app.settings.slideShowRepeat = repeat;
    app.executingCommand = true;
    EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
    app.executingCommand = false;
  }
  bool WaitForTheEnd(int ms = 5000) {
    return pvWaitUntil([&] { return !frame->slideShowRunning; }, ms);
  }
};

TEST_F(pvFrameShowRunTest, AShowWithoutRepeatShowsEachPictureOnceAndLeavesFullScreen) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "b.png", "c.png", "d.png"});
  ShowPicture(p[0]);
  frame->SetStatusText("old text", 0);
  StartShow(0, false);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_TRUE(wxGetApp().IsInterruptible());
  ASSERT_TRUE(WaitForTheEnd());
  std::vector<std::string> all;
  for (const wxString& path : p) all.push_back(pvUtf8(path));
  EXPECT_EQ(all, History());
  EXPECT_EQ(all.back(), Shown());
  // Running out clears the status text and gives the screen saver back.
  EXPECT_EQ("", Status());
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_FALSE(wxGetApp().IsInterruptible());
}

// The desktop's screen saver (a stand-in on the private session bus) is
// held off while the show runs and given back whenever it stops running:
// at a pause, at the end and when the window closes.
TEST_F(pvFrameShowRunTest, TheScreenSaverIsGivenBackAtAPauseAndAtTheEnd) {
  pvStandInService saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "<node><interface name='org.freedesktop.ScreenSaver'>"
                         "<method name='Inhibit'><arg type='s' direction='in'/>"
                         "<arg type='s' direction='in'/><arg type='u' direction='out'/></method>"
                         "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
                         "</interface></node>");
  ASSERT_TRUE(saver.IsReady());
  auto calls = [&](size_t count) {
    pvWaitUntil([&] { return saver.Calls().size() >= count; }, 5000);
    pvPumpEvents(100);
    return saver.Calls();
  };
  const std::string inhibit = "Inhibit Pictova Showing pictures", release = "UnInhibit 42";
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "b.png"});
  ShowPicture(p[0]);
  StartShow(60, true);
  EXPECT_EQ((std::vector<std::string>{inhibit}), calls(1));

  // Space in full screen pauses, and again continues.
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ((std::vector<std::string>{inhibit, release}), calls(2)) << "paused";
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  EXPECT_TRUE(frame->slideShowRunning);
  EXPECT_EQ((std::vector<std::string>{inhibit, release, inhibit}), calls(3));

  // Interrupt ends it.
  EXPECT_TRUE(frame->Action(pvID_INTERRUPT));
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ((std::vector<std::string>{inhibit, release, inhibit, release}), calls(4)) << "stopped";
}

TEST_F(pvFrameShowRunTest, OnePictureEndsAfterOneIntervalOrRepeatsForEver) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"only.png"});
  ShowPicture(p[0]);
  StartShow(1, false);
  EXPECT_TRUE(frame->slideShowRunning);
  ASSERT_TRUE(WaitForTheEnd(4000));

  StartShow(0, true);
  pvPumpEvents(300);
  EXPECT_TRUE(frame->slideShowRunning);
  EXPECT_EQ(pvUtf8(p[0]), Shown());
  frame->Action(pvID_INTERRUPT);
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ("Interrupted by user.", Status());
}

TEST_F(pvFrameShowRunTest, FoldersFromTheCommandLineFollowEachOtherAndWrapOnlyWithRepeat) {
  const std::vector<wxString> one = Pictures(dir.Join("one"), {"a.png", "b.png"});
  dir.MakeDir("nothing");
  const std::vector<wxString> two = Pictures(dir.Join("two"), {"c.png", "d.png"});
  const std::vector<std::string> order{pvUtf8(one[0]), pvUtf8(one[1]), pvUtf8(two[0]),
                                       pvUtf8(two[1])};
  ShowFrame();
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "once");
    frame->history = pvHistory();
    // A folder without pictures in the list is passed over.
    frame->slideShowFolders =
        pvArray({dir.Join("one") + "/", dir.Join("nothing"), dir.Join("two")});
    frame->slideShowFolderIndex = 0;
    StartShow(0, repeat);
    ASSERT_TRUE(frame->slideShowRunning);
    EXPECT_EQ(order[0], Shown());
    if (!repeat) {
      ASSERT_TRUE(WaitForTheEnd());
      EXPECT_EQ(order, History());
      EXPECT_EQ(2, frame->slideShowFolderIndex);
      // The list stays for the next start.
      EXPECT_EQ(3u, frame->slideShowFolders.size());
      continue;
    }
    ASSERT_TRUE(pvWaitUntil([&] { return History().size() >= 7; }));
    frame->Action(pvID_ESCAPE);
    ASSERT_TRUE(WaitForTheEnd());
    std::vector<std::string> seen = History();
    seen.resize(6);
    EXPECT_EQ(
        (std::vector<std::string>{order[0], order[1], order[2], order[3], order[0], order[1]}),
        seen);
    EXPECT_TRUE(frame->slideShowFolders.empty());
  }
}

TEST_F(pvFrameShowRunTest, ContinuingAfterAPauseWaitsAFullInterval) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "b.png", "c.png"});
  ShowPicture(p[0]);
  StartShow(1, false);
  // Pause: full screen and the picture stay.
  frame->Action(pvID_SLIDE_SHOW);
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_TRUE(frame->slideShowPaused);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_EQ(pvUtf8(p[0]), Shown());

  frame->Action(pvID_SLIDE_SHOW);
  ASSERT_TRUE(frame->slideShowRunning);
  pvPumpEvents(700);
  EXPECT_EQ(pvUtf8(p[0]), Shown());
  EXPECT_TRUE(pvWaitUntil([&] { return Shown() == pvUtf8(p[1]); }, 3000));
  frame->Action(pvID_ESCAPE);
  ASSERT_TRUE(WaitForTheEnd());
}

TEST_F(pvFrameShowRunTest, MovingDuringAShowPausesItFirst) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "b.png", "c.png"});
  ShowPicture(p[0]);
  StartShow(5, false);
  ASSERT_TRUE(frame->IsFullScreen());
  EXPECT_TRUE(frame->Action(pvID_LAST_IN_DIR));
  EXPECT_TRUE(frame->slideShowPaused);
  EXPECT_EQ(pvUtf8(p[2]), Shown());
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_TRUE(frame->IsFullScreen());
  frame->Action(pvID_ESCAPE);
  EXPECT_FALSE(frame->IsFullScreen());
}

TEST_F(pvFrameShowRunTest, APictureThatCannotBeShownStopsTheShowAndIsNamed) {
  const std::vector<wxString> p = Pictures(dir.Path(), {"a.png", "c.png"});
  const wxString broken = dir.Join("b.png");
  ASSERT_TRUE(pvWriteFile(broken, "this is no picture"));
  ShowPicture(p[0]);
  StartShow(0, true);
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(pvUtf8(broken), Shown());
  EXPECT_EQ("The slide show has stopped: " + pvUtf8(broken) + " cannot be shown.", Status());
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_FALSE(wxGetApp().IsInterruptible());
}
