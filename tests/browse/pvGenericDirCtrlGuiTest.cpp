/*
 * Drives the directory tree of a real main frame and checks what it lists, which picture it lands
 * on and what the rest of the program does in answer. The DirFilter tests need no window and check
 * the filter string and name matching that the tree's listings depend on. The fixture tests lay
 * out files in a temporary folder, move the tree with SetPath, LocatePath or a filter choice, then
 * read the result back from the tree, the picture view, the application object or the loader's
 * queue. Application settings are shared by all tests, so a test that changes them puts them back
 * before it ends.
 */
#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvDirFilter.h"
#include "browse/pvGenericDirCtrl.h"
#include "engine/pvArchiveNaming.h"
#include "engine/pvLoadThread.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "view/pvSingleScrolled.h"

namespace {

// One byte is enough because the listings go by name. A test that needs a picture to be decoded
// uses pvWritePicture instead.
void Touch(const wxString& path) {
  wxFFile file(path, "w");
  file.Write("x");
}

// The labels of the children of the tree item at `path`, in tree order.
std::vector<std::string> ChildLabels(pvGenericDirCtrl* tree, const wxString& path) {
  // Expanding also selects the folder, which is how its item is found two lines below. The
  // caller's selection is therefore lost.
  tree->ExpandPath(path);
  wxTreeCtrl* inner = tree->GetTreeCtrl();
  const wxTreeItemId folder = inner->GetSelection();
  std::vector<std::string> labels;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = inner->GetFirstChild(folder, cookie); child.IsOk();
       child = inner->GetNextChild(folder, cookie))
    labels.push_back(inner->GetItemText(child).utf8_str().data());
  return labels;
}

// Setting the selection of a wxChoice from code sends no event, so the event a user's choice would
// cause is built here by hand. ProcessEvent runs the handlers before it returns, so callers can
// check the outcome at once.
void ChooseFilter(pvGenericDirCtrl* tree, int index) {
  wxDirFilterListCtrl* choice = tree->GetFilterListCtrl();
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetEventObject(choice);
  event.SetInt(index);
  choice->GetEventHandler()->ProcessEvent(event);
}

// The frame is destroyed in TearDown, before the member dir goes, so the tree never outlives the
// folder it shows. A failed ASSERT in SetUp keeps the test body from running with null pointers.
class DirCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = pvTestMakeFrame();
    ASSERT_NE(frame, nullptr);
    tree = frame->dirCtrl;
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override { pvTestDestroyFrame(); }

  pvFrame* frame = nullptr;
  pvGenericDirCtrl* tree = nullptr;
  pvTempDir dir;
};

TEST(DirFilter, StringAndCaseFreeMatching) {
  const wxString filter = pvDirFilterString();
  EXPECT_TRUE(filter.StartsWith("Image Files(*."));
  EXPECT_TRUE(
      filter.EndsWith("|Archive Files(*.zip;*.tar;*.gz;*.tgz;*.cbz;*.cbt;*.7z;*.cb7;*.rar;*.cbr;*.xz;*.txz;*.bz2;*.tbz;*.tbz2;*.zst;*.tzst)|*.zip;*.tar;*.gz;*.tgz;*.cbz;*.cbt;*.7z;*.cb7;*.rar;*.cbr;*.xz;*.txz;*.bz2;*.tbz;*.tbz2;*.zst;*.tzst|All Files(*.*)|*.*"));
  // The string holds pairs of description and patterns, and the index picks a pair: 0 for images,
  // 1 for archives, 2 for all files. An index outside these gives an empty list.
  const wxArrayString images = pvDirFilterPatterns(filter, 0);
  ASSERT_FALSE(images.empty());
  EXPECT_TRUE(pvDirFilterPatterns(filter, 3).empty());
  EXPECT_TRUE(pvDirFilterPatterns(filter, -1).empty());
  // The edge cases are names without a dot and the empty name. "jpg" is no image since the pattern
  // wants a dot before it, "README" still matches *.* although it has none, and "" matches nothing
  // even under all files.
  const struct {
    const char* name;
    int index;
    bool match;
  } cases[] = {
      {"a.JPG", 0, true},  {"b.Png", 0, true}, {"c.jpeg", 0, true},   {"b.txt", 0, false},
      {"jpg", 0, false},   {"x.ZIP", 1, true}, {"x.tar.GZ", 1, true}, {"x.jpg", 1, false},
      {"README", 2, true}, {"a.b.c", 2, true}, {"", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pvDirFilterMatches(wxString::FromUTF8(c.name), pvDirFilterPatterns(filter, c.index)),
              c.match);
  }
}

// Archive mode lists every archive the archive tree opens, so that one
// named on the command line can be selected there.
TEST(DirFilter, TheArchiveFilterListsEveryKindTheArchiveTreeOpens) {
  const wxArrayString archives = pvDirFilterPatterns(pvDirFilterString(), 1);
  for (const char* name :
       {"a.zip",  "a.cbz",    "a.tar",    "a.cbt",     "a.tar.gz",  "a.tgz", "a.7z",   "a.cb7",
        "a.rar",  "a.cbr",    "a.tar.xz", "a.txz",     "a.tar.bz2", "a.tbz", "a.tbz2", "a.tar.zst",
        "a.tzst", "a.jpg.gz", "a.png.xz", "a.bmp.bz2", "a.tif.zst", "A.CBZ"}) {
    SCOPED_TRACE(name);
    // Checks the sample itself first: a name the program does not take for an archive would prove
    // nothing about the filter.
    ASSERT_TRUE(pvIsArchiveName(name));
    EXPECT_TRUE(pvDirFilterMatches(name, archives));
  }
}

TEST_F(DirCtrlTest, ImageFilterIgnoresCaseAndShowsFoldersFirst) {
  ASSERT_TRUE(pvWritePicture(dir.Join("a.JPG"), 8, 8));
  ASSERT_TRUE(pvWritePicture(dir.Join("b.Png"), 8, 8));
  Touch(dir.Join("b.txt"));
  Touch(dir.Join(".hidden.jpg"));
  dir.MakeDir("sub");
  // Comparing whole lists checks the order and the absence of b.txt together. The folder comes
  // first although "sub" sorts after the file names.
  EXPECT_EQ(ChildLabels(tree, dir.Path()),
            (std::vector<std::string>{"sub", ".hidden.jpg", "a.JPG", "b.Png"}));
  tree->SwitchFilter(2);
  EXPECT_EQ(ChildLabels(tree, dir.Path()),
            (std::vector<std::string>{"sub", ".hidden.jpg", "a.JPG", "b.Png", "b.txt"}));
}

// Filters 1 and 0 turn archive mode on and off, while filter 2 keeps whichever mode is current.
// That is why index 2 is chosen twice, once after 1 and once after 0, with opposite results.
TEST_F(DirCtrlTest, FilterChoiceSwitchesArchiveMode) {
  ASSERT_FALSE(frame->archiveShown);
  ChooseFilter(tree, 1);
  EXPECT_TRUE(frame->archiveShown);
  EXPECT_EQ(tree->GetFilterIndex(), 1);
  ChooseFilter(tree, 2);
  EXPECT_TRUE(frame->archiveShown);
  EXPECT_EQ(tree->GetFilterIndex(), 2);
  ChooseFilter(tree, 0);
  EXPECT_FALSE(frame->archiveShown);
  EXPECT_EQ(tree->GetFilterIndex(), 0);
  ChooseFilter(tree, 2);
  EXPECT_FALSE(frame->archiveShown);
}

TEST_F(DirCtrlTest, AllFilesInArchiveModeLeavesTheView) {
  ASSERT_TRUE(pvWritePicture(dir.Join("a.jpg"), 8, 8));
  // The order matters: going through filter 1 enters archive mode, and filter 2 then makes a.jpg
  // visible in the tree without leaving that mode.
  ChooseFilter(tree, 1);
  ChooseFilter(tree, 2);
  ASSERT_TRUE(frame->archiveShown);
  tree->SetPath(dir.Join("a.jpg"));
  EXPECT_EQ(tree->GetFilePath(), dir.Join("a.jpg"));
  EXPECT_TRUE(frame->pictureView->GetLocation().empty());
  // Back in picture mode the same selection does reach the view, which shows that the empty
  // location above came from the mode and not from the file.
  ChooseFilter(tree, 0);
  tree->SetPath(dir.Join("a.jpg"));
  EXPECT_EQ(frame->pictureView->GetLocation(), dir.Join("a.jpg"));
}

TEST_F(DirCtrlTest, SelectingFileOrFolderSetsFileSelected) {
  ASSERT_TRUE(pvWritePicture(dir.Join("a.jpg"), 8, 8));
  dir.MakeDir("sub");
  tree->SetPath(dir.Join("a.jpg"));
  EXPECT_TRUE(wxGetApp().IsFileSelected());
  EXPECT_EQ(frame->pictureView->GetLocation(), dir.Join("a.jpg"));
  EXPECT_TRUE(tree->contextMenu->IsEnabled(pvID_SAVE_AS));
  tree->SetPath(dir.Join("sub"));
  EXPECT_FALSE(wxGetApp().IsFileSelected());
  EXPECT_FALSE(tree->contextMenu->IsEnabled(pvID_SAVE_AS));
}

TEST_F(DirCtrlTest, LocatePathStepsOverSubfoldersToTheFirstPicture) {
  dir.MakeDir("a");
  dir.MakeDir("b");
  // z.jpg is written before y.JPG so that creation order cannot pass for sorted order.
  ASSERT_TRUE(pvWritePicture(dir.Join("z.jpg"), 8, 8));
  ASSERT_TRUE(pvWritePicture(dir.Join("y.JPG"), 8, 8));
  // The result tells whether a picture ended up selected, not whether the path exists.
  EXPECT_TRUE(tree->LocatePath(dir.Path()));
  EXPECT_EQ(tree->GetFilePath(), dir.Join("y.JPG"));
  EXPECT_EQ(frame->pictureView->GetLocation(), dir.Join("y.JPG"));
  EXPECT_EQ(tree->GetCurrentDirectory(), dir.Path());

  // A folder without pictures stays selected.
  EXPECT_FALSE(tree->LocatePath(dir.Join("a")));
  EXPECT_EQ(tree->GetPath(), dir.Join("a"));
  EXPECT_TRUE(tree->GetFilePath().empty());
  EXPECT_EQ(tree->GetCurrentDirectory(), dir.Join("a"));

  // A missing path ends in its deepest existing folder, here with pictures.
  EXPECT_TRUE(tree->LocatePath(dir.Join("gone/deeper/x.jpg")));
  // Neither "gone" nor anything below it exists, so the search falls back to the temporary folder,
  // steps over a and b and selects y.JPG as before.
  EXPECT_EQ(tree->GetFilePath(), dir.Join("y.JPG"));
}

TEST_F(DirCtrlTest, CurrentDirectoryAtTheTopLevel) {
  tree->SetPath("/");
  EXPECT_EQ(tree->GetCurrentDirectory(), "/");
}

TEST_F(DirCtrlTest, PathAfterRemovalPrefersNextThenPreviousThenParent) {
  dir.MakeDir("only");
  const wxString only = dir.Join("only");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    ASSERT_TRUE(pvWritePicture(only + "/" + name, 8, 8));
  ASSERT_TRUE(pvWritePicture(dir.Join("one.jpg"), 8, 8));
  tree->SetPath(only + "/b.jpg");
  EXPECT_EQ(tree->GetPathAfterRemoval(), only + "/c.jpg");
  tree->SetPath(only + "/c.jpg");
  EXPECT_EQ(tree->GetPathAfterRemoval(), only + "/b.jpg");
  // With one.jpg gone, "only" has no sibling left and the parent is the one remaining answer. The
  // tree must be refreshed, or it would still list the removed file as the next item.
  wxRemoveFile(dir.Join("one.jpg"));
  tree->SetPath(only);
  tree->RefreshDirectory(true);
  tree->SetPath(only);
  EXPECT_EQ(tree->GetPathAfterRemoval(), dir.Path());
}

TEST_F(DirCtrlTest, PrefetchAtTheLastFileQueuesOnlyBackwards) {
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(pvWritePicture(dir.Join(wxString::Format("p%d.jpg", i)), 8, 8));
  dir.MakeDir("sub");
  pvApp& app = wxGetApp();
  // A loader that is never started keeps its queue for inspection.
  auto* loader = new pvLoadThread(nullptr, &app);
  // Only EXPECT checks may stand between this swap and the restore at the end. An ASSERT would
  // leave the test early, with the application still holding the test's loader and setting.
  pvLoadThread* previous = app.loadThread;
  app.loadThread = loader;
  const bool prefetch = app.settings.prefetch;
  app.settings.prefetch = true;

  // Names of the requests queued at the back, in queue order. Prepended requests are left out, so
  // that the prefetches alone are compared.
  const auto appended = [&] {
    std::vector<std::string> names;
    for (const pvLoadRequest& r : loader->GetCache().GetQueue())
      if (!r.prepended) names.push_back(wxFileNameFromPath(r.location).utf8_str().data());
    return names;
  };
  tree->SetPath(dir.Join("p5.jpg"));
  // p5 is the last of six pictures, so nothing lies ahead and the three before it are queued,
  // nearest first.
  EXPECT_EQ(appended(), (std::vector<std::string>{"p4.jpg", "p3.jpg", "p2.jpg"}));
  tree->SetPath(dir.Join("p1.jpg"));
  // From p1 the order is two ahead, one back, then the two remaining ahead. The list holds no
  // leftovers from p5, so a new selection replaces the earlier prefetches.
  EXPECT_EQ(appended(),
            (std::vector<std::string>{"p2.jpg", "p3.jpg", "p0.jpg", "p4.jpg", "p5.jpg"}));
  // Prefetches must ask for the size of the view, as that is the size the picture will be shown
  // at.
  const wxSize size = frame->pictureView->GetClientSize();
  for (const pvLoadRequest& r : loader->GetCache().GetQueue()) {
    if (r.prepended) continue;
    EXPECT_FALSE(r.inArchive);
    EXPECT_EQ(r.width, size.x);
    EXPECT_EQ(r.height, size.y);
  }

  app.settings.prefetch = prefetch;
  // The application gets its own loader back before the delete, or it would point to freed memory.
  app.loadThread = previous;
  delete loader;
}

TEST_F(DirCtrlTest, OddFoldersNeitherHangNorCrash) {
  const wxString locked = dir.MakeDir("locked");
  ASSERT_TRUE(pvWritePicture(locked + "/in.jpg", 8, 8));
  chmod(locked.fn_str(), 0);
  const wxString loop = dir.MakeDir("loop");
  // The link leads from loop back to its parent, so loop/up/loop/up/loop is loop again and a walk
  // that follows links could go on without end. self.jpg points to itself and can never be opened.
  ASSERT_EQ(symlink("..", (loop + "/up").fn_str()), 0);
  ASSERT_EQ(symlink("self.jpg", dir.Join("self.jpg").fn_str()), 0);
  // A name that is no valid UTF-8 and one with a line break.
  const std::string bad = std::string(dir.Path().fn_str()) + "/bad\xff.jpg";
  {
    // Plain fopen takes the raw bytes of the name, with no conversion through wxString.
    FILE* f = fopen(bad.c_str(), "w");
    if (f) fclose(f);
  }
  ASSERT_TRUE(pvWritePicture(dir.Join("line\nbreak.jpg"), 8, 8));

  // Root reads any folder; anyone else sees the locked one empty.
  if (geteuid() != 0) {
    EXPECT_FALSE(tree->LocatePath(locked));
    EXPECT_EQ(tree->GetPath(), locked);
  }
  // The path resolves to loop, which holds just the link and no picture.
  EXPECT_FALSE(tree->LocatePath(loop + "/up/loop/up/loop"));
  EXPECT_TRUE(tree->LocatePath(dir.Path()));
  // The undecodable byte is shown as a stand-in character and still leads
  // back to the very file.
  EXPECT_TRUE(wxFileExists(tree->GetFilePath()));
  // Compares bytes, since the shown text of the name differs from what is on disk.
  EXPECT_EQ(std::string(tree->GetFilePath().fn_str()), bad);
  EXPECT_TRUE(tree->LocatePath(dir.Join("line\nbreak.jpg")));
  EXPECT_EQ(tree->GetFilePath(), dir.Join("line\nbreak.jpg"));
  // Gives the owner access again, without which the folder's content could not be listed or
  // removed.
  chmod(locked.fn_str(), 0700);
}

TEST_F(DirCtrlTest, FolderOfTenThousandFilesListsEveryPicture) {
  const wxString big = dir.MakeDir("big");
  for (int i = 0; i < 10000; ++i)
    Touch(big + wxString::Format(i % 2 ? "/f%05d.jpg" : "/f%05d.TXT", i));
  ASSERT_TRUE(pvWritePicture(big + "/a.jpg", 8, 8));
  EXPECT_TRUE(tree->LocatePath(big));
  EXPECT_EQ(tree->GetFilePath(), big + "/a.jpg");
  // Counts direct children only: the 5000 odd numbers are .jpg, the 5000 even ones .TXT and
  // filtered out, and a.jpg makes 5001.
  EXPECT_EQ(tree->GetTreeCtrl()->GetChildrenCount(
                tree->GetTreeCtrl()->GetItemParent(tree->GetTreeCtrl()->GetSelection()), false),
            5001u);
}

TEST_F(DirCtrlTest, PopupMenuInOrder) {
  const int expected[] = {
      pvID_CUT_FILE,     pvID_COPY_FILE,    pvID_PASTE_FILE, pvID_DELETE_FILE,   wxID_SEPARATOR,
      pvID_MOVE_FILE_TO, pvID_COPY_FILE_TO, wxID_SEPARATOR,  pvID_NEW_DIRECTORY, pvID_RENAME_FILE,
      pvID_SAVE_AS,      wxID_SEPARATOR,    pvID_PAGE_SETUP, pvID_PRINT_PREVIEW, pvID_PRINT,
      wxID_SEPARATOR,    pvID_EXPLORE,      wxID_SEPARATOR,  pvID_PROPERTIES,    pvID_METADATA};
  ASSERT_NE(tree->contextMenu, nullptr);
  // Must be an ASSERT, as the loop below dereferences the item at each expected position.
  ASSERT_EQ(tree->contextMenu->GetMenuItemCount(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tree->contextMenu->FindItemByPosition(i)->GetId(), expected[i]);
  }
  EXPECT_EQ(tree->contextMenu->GetLabel(pvID_PROPERTIES), "Pr&operties\t[");
}

TEST(DirCtrlDefaultPath, FavoriteUnlessALocateIsPending) {
  pvTempDir dir;
  pvApp& app = wxGetApp();
  const wxString favorite = app.settings.favorite;
  // The favorite has to be set before the frame is made, which is why this test does without the
  // fixture and its ready frame.
  app.settings.favorite = dir.Path();
  pvFrame* frame = pvTestMakeFrame();
  EXPECT_EQ(frame->dirCtrl->GetDefaultPath(), dir.Path());
  app.commands.Add("locate");
  frame = pvTestMakeFrame();
  EXPECT_NE(frame->dirCtrl->GetDefaultPath(), dir.Path());
  app.commands.RemoveAt(app.commands.size() - 1);
  pvTestDestroyFrame();
  app.settings.favorite = favorite;
}

}  // namespace

// Selecting an item, by a click on its long label, by the keys or by a
// command, leaves the tree where it was sideways: a scroll towards the
// label's end would cut every label at the left.
TEST_F(DirCtrlTest, SelectingALongLabelKeepsTheSidewaysScroll) {
  const wxString deep = dir.MakeDir(
      "a-folder-whose-name-is-far-too-long-for-the-narrow-left-pane-of-the-main-window");
  const wxString first = deep + "/first-picture-with-a-name-that-is-rather-long-as-well.png";
  const wxString second = deep + "/second-picture-with-a-name-that-is-rather-long-as-well.png";
  const wxString third = deep + "/third-picture-with-a-name-that-is-rather-long-as-well.png";
  for (const wxString& path : {first, second, third}) ASSERT_TRUE(pvWritePicture(path, 20, 10));
  frame->SetFilesystemPanel(true);
  frame->Show();
  ASSERT_TRUE(pvWaitUntil([&] { return frame->IsShownOnScreen(); }));
  wxTreeCtrl* inner = tree->GetTreeCtrl();
  ASSERT_TRUE(tree->ExpandPath(first));
  pvPumpEvents(200);
  // Without labels wider than the pane there would be nothing to scroll sideways, and the checks
  // below would pass without testing anything.
  ASSERT_GT(inner->GetVirtualSize().GetWidth(), inner->GetClientSize().GetWidth())
      << "the labels are wider than the pane";
  const auto sideways = [&] {
    int x = 0, y = 0;
    inner->GetViewStart(&x, &y);
    return x;
  };
  const auto item = [&](const wxString& path) {
    tree->ExpandPath(path);
    return inner->GetSelection();
  };
  const wxTreeItemId secondItem = item(second), thirdItem = item(third);
  // Looking up the items moved the selection to the third picture. It goes back to the first so
  // that the click on the second is a real change.
  ASSERT_TRUE(tree->ExpandPath(first));
  pvPumpEvents(100);
  wxUIActionSimulator sim;
  // Start 0 catches a scroll towards the label's end, and start 3 also catches a jump back to the
  // left edge.
  for (int start : {0, 3}) {
    SCOPED_TRACE(start);
    inner->Scroll(start, -1);
    pvPumpEvents(100);
    ASSERT_EQ(start, sideways());
    // A click on the visible start of the second picture's label.
    wxRect rect;
    ASSERT_TRUE(inner->GetBoundingRect(secondItem, rect, true));
    // When scrolled, the label may begin left of the pane. A left edge of -20 is clamped to 0 and
    // gives 8, while one of 30 gives 38.
    const int x = std::max(rect.GetLeft(), 0) + 8;
    ASSERT_LT(x, inner->GetClientSize().GetWidth()) << "the label starts in sight";
    sim.MouseMove(inner->ClientToScreen(wxPoint(x, rect.GetTop() + rect.GetHeight() / 2)));
    pvPumpEvents(50);
    sim.MouseClick();
    EXPECT_TRUE(pvWaitUntil([&] { return inner->GetSelection() == secondItem; }, 3000));
    // A scroll may come only after the selection has changed, so events are pumped before the
    // position is read.
    pvPumpEvents(200);
    EXPECT_EQ(start, sideways()) << "a click";
    // The keys.
    inner->SetFocus();
    pvPumpEvents(50);
    sim.Char(WXK_DOWN);
    EXPECT_TRUE(pvWaitUntil([&] { return inner->GetSelection() == thirdItem; }, 3000));
    pvPumpEvents(200);
    EXPECT_EQ(start, sideways()) << "a key";
    // A command and a locate from outside.
    EXPECT_TRUE(frame->Action(pvID_PREV_IN_DIR));
    pvPumpEvents(200);
    EXPECT_EQ(start, sideways()) << "Previous in directory";
    // Besides being checked itself, this leaves the first picture selected, as the next round of
    // the loop needs.
    ASSERT_TRUE(tree->LocatePath(first));
    pvPumpEvents(200);
    EXPECT_EQ(start, sideways()) << "a locate";
  }
}
