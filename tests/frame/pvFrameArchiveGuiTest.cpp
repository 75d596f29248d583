// The archive tree in the real main window: archive mode through the
// folder tree's filters, archives listed and their first picture shown,
// folders and their thumbnails, moving and the slide show inside the
// archive, and archives that are broken or hostile.

#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvArchiveNaming.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

namespace {

// Makes the bytes of a picture for use as an archive member. The picture takes a detour through a
// file because pvWritePicture works on a path, and the bytes are read back before the temporary
// folder goes out of scope. A failed write is only recorded, as a fatal assertion cannot be used
// in a function that returns a value.
std::string PictureBytes(const wxString& ext, int width, int height) {
  pvTempDir dir;
  const wxString path = dir.Join("p." + ext);
  EXPECT_TRUE(pvWritePicture(path, width, height));
  return pvReadFile(path);
}

// Acts as a user picking an entry of the filter choice. SetSelection changes the control without
// sending an event, so the event is built and processed by hand; without it the frame would not
// hear of the change. In these tests index 1 enters archive mode, 0 leaves it and 2 keeps the mode
// as it is.
void ChooseFilter(pvGenericDirCtrl* tree, int index) {
  wxDirFilterListCtrl* choice = tree->GetFilterListCtrl();
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetEventObject(choice);
  event.SetInt(index);
  choice->GetEventHandler()->ProcessEvent(event);
}

// Runs a command-line tool in `folder`; true when it succeeded.
bool RunIn(const wxString& folder, const std::string& command) {
  // The && keeps the command from running in the wrong folder when the cd fails. The single quotes
  // let the folder's name contain spaces.
  const std::string line =
      "cd '" + std::string(folder.utf8_str()) + "' && " + command + " >/dev/null 2>&1";
  // A missing tool also ends in a nonzero status, which is how the tests below notice that they
  // must skip.
  return std::system(line.c_str()) == 0;
}

}  // namespace

// Adds to the command fixture the means to open an archive and to read back its tree, the shown
// location and the status bar. The tree helpers read the live control on each call, so they
// reflect whatever archive is open at that moment.
class pvFrameArchiveTest : public pvFrameCommandsTest {
 protected:
  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    wxGetApp().settings.prefetch = true;
  }
  // Runs even when SetUp failed, hence the check for a frame. The archive panel is closed before
  // the base class does its own clean-up.
  void TearDown() override {
    if (frame && frame->archiveShown) frame->SetArchivePanel(false);
    pvFrameCommandsTest::TearDown();
  }

  pvVirtualDirCtrl* Tree() { return frame->archiveCtrl; }

  // The archive tree as lines "depth label", folders marked with "/".
  std::vector<std::string> Lines() {
    // The root itself gets no line, so the archive's top level has depth 0. An empty result means
    // that the tree shows nothing below its root.
    std::vector<std::string> lines;
    Walk(Tree()->GetRootItem(), 0, lines);
    return lines;
  }
  // Goes through the tree parent first, in the order it is displayed. For a member
  // 2010/summer/x.jpg this adds "0 2010/", "1 summer/" and "2 x.jpg".
  void Walk(const wxTreeItemId& item, int depth, std::vector<std::string>& lines) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = Tree()->GetFirstChild(item, cookie); child.IsOk();
         child = Tree()->GetNextChild(item, cookie)) {
      // An item without directory data gives a null pointer here and is listed like a file,
      // without the slash.
      const auto* data = dynamic_cast<const wxDirItemData*>(Tree()->GetItemData(child));
      lines.push_back(std::to_string(depth) + " " + pvUtf8(Tree()->GetItemText(child)) +
                      (data && data->m_isDir ? "/" : ""));
      Walk(child, depth + 1, lines);
    }
  }
  // Searches depth first for an item whose whole label matches, and returns an invalid id when
  // there is none. The last child pushed is looked at first, so among siblings with the same label
  // the lower one wins. The root is never a match.
  wxTreeItemId Find(const wxString& label) {
    std::vector<wxTreeItemId> stack{Tree()->GetRootItem()};
    while (!stack.empty()) {
      const wxTreeItemId item = stack.back();
      stack.pop_back();
      if (item != Tree()->GetRootItem() && Tree()->GetItemText(item) == label) return item;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = Tree()->GetFirstChild(item, cookie); child.IsOk();
           child = Tree()->GetNextChild(item, cookie))
        stack.push_back(child);
    }
    return wxTreeItemId();
  }
  // Archive mode on, then the archive selected in the folder tree.
  void Open(const wxString& archive) {
    // The filter is chosen only when needed, so a test can open several archives in a row. The
    // assertion ends this helper alone; the calling test goes on after a failure.
    if (!frame->archiveShown) ChooseFilter(frame->dirCtrl, 1);
    ASSERT_TRUE(frame->archiveShown);
    frame->dirCtrl->SetPath(archive);
  }
  std::string Shown() { return pvUtf8(frame->pictureView->GetLocation()); }
  // Satisfied by any bitmap, including one already on display. Tests that care which picture it is
  // compare Shown() as well.
  bool WaitForPicture() {
    return pvWaitUntil([&] { return frame->pictureView->GetBitmap() != nullptr; });
  }
  std::string StatusText() { return pvUtf8(frame->GetStatusBar()->GetStatusText(0)); }

  // a.zip: 2010/summer/x.jpg, 2010/readme.txt, y.png, 2010/summer/z.png.
  wxString SampleZip() {
    // The members x, z, w are deliberately out of alphabetical order, so a listing in archive
    // order can be told from a sorted one. The text file is there to be left out of the tree.
    const wxString zip = dir.Join("a.zip");
    EXPECT_TRUE(pvWriteZip(zip, {{"2010/summer/x.jpg", PictureBytes("jpg", 80, 60)},
                                 {"2010/readme.txt", "words"},
                                 {"y.png", PictureBytes("png", 40, 30)},
                                 {"2010/summer/z.png", PictureBytes("png", 30, 20)},
                                 {"2010/summer/w.png", PictureBytes("png", 20, 20)}}));
    return zip;
  }
};

TEST_F(pvFrameArchiveTest, TheFiltersEnterAndLeaveArchiveMode) {
  ChooseFilter(frame->dirCtrl, 1);
  EXPECT_TRUE(frame->archiveShown);
  EXPECT_TRUE(frame->leftSplitter->IsSplit());
  ChooseFilter(frame->dirCtrl, 2);
  EXPECT_TRUE(frame->archiveShown) << "All Files leaves the mode as it is";
  ChooseFilter(frame->dirCtrl, 0);
  EXPECT_FALSE(frame->archiveShown);
  EXPECT_FALSE(frame->leftSplitter->IsSplit());
  EXPECT_EQ(0, frame->dirCtrl->GetFilterIndex());
}

TEST_F(pvFrameArchiveTest, AnArchiveListsItsFoldersAndPicturesAndShowsTheFirst) {
  const wxString zip = SampleZip();
  Open(zip);
  // The readme is missing and the summer pictures keep the order in which the zip stores them;
  // sorted, w.png would come first.
  const std::vector<std::string> expected = {"0 2010/", "1 summer/", "2 x.jpg",
                                             "2 z.png", "2 w.png",   "0 y.png"};
  EXPECT_EQ(expected, Lines());
  ASSERT_TRUE(WaitForPicture());
  // A member's location is the archive's URL, a mark for the kind of archive and the path inside
  // it, with backslashes between the folders.
  EXPECT_EQ(pvUtf8(frame->archiveCtrl->archiveUrl) + "#zip:2010\\summer\\x.jpg", Shown());
  EXPECT_TRUE(frame->pictureView->IsInArchive());
  EXPECT_EQ("x.jpg", pvUtf8(frame->CurrentLocation(false, true)));

  // A folder while the thumbnail panel is hidden shows nothing.
  Tree()->SelectItem(Find("summer"));
  EXPECT_EQ("", Shown());
}

TEST_F(pvFrameArchiveTest, EveryKindOpensWithItsFirstPicture) {
  // The picture named b is packed before the one named a, so the first picture shown must be the
  // first stored, not the first by name. The second name holds a space and a "#", the character
  // that also starts the marks in a location.
  const wxString staging = dir.MakeDir("staging");
  ASSERT_TRUE(pvWritePicture(staging + "/b page.jpg", 50, 40));
  ASSERT_TRUE(pvWritePicture(staging + "/a #1.png", 30, 20));
  struct Case {
    const char* name;
    const char* command;  // run in the staging folder
    const char* mark;
  };
  const Case cases[] = {
      {"comic.cbz", "bsdtar --format zip -cf ../comic.cbz 'b page.jpg' 'a #1.png'", "#zip:"},
      {"photos.7z", "bsdtar --format 7zip -cf ../photos.7z 'b page.jpg' 'a #1.png'", "#7z:"},
      {"set.tar.gz", "bsdtar -czf '../set.tar.gz' 'b page.jpg' 'a #1.png'", "#gzip:#tar:"},
      {"set.tar.xz", "bsdtar -cJf '../set.tar.xz' 'b page.jpg' 'a #1.png'", "#xz:#tar:"},
  };
  // All made before the folder is first listed: the tree lists a folder once.
  for (const Case& c : cases) {
    // Any failing command counts as a missing tool and skips the whole test.
    if (!RunIn(staging, c.command)) GTEST_SKIP() << "bsdtar missing: scripts/install-deps.sh";
  }
  const wxString gz = dir.Join("photo one.JPG.GZ");
  ASSERT_TRUE(pvWriteGzip(gz, PictureBytes("jpg", 64, 48)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(dir.Join(c.name));
    ASSERT_TRUE(WaitForPicture());
    // A compressed tar has two marks, the outer layer first: set.tar.gz is read through "#gzip:"
    // and then "#tar:".
    EXPECT_NE(std::string::npos, Shown().find(std::string(c.mark) + "b page.jpg")) << Shown();
    EXPECT_EQ(2u, Lines().size());
  }
  // One picture compressed on its own.
  Open(gz);
  ASSERT_TRUE(WaitForPicture());
  // A gzip file has no member list here, so its one entry is named after the file without the last
  // extension: "photo one.JPG.GZ" gives "photo one.JPG".
  EXPECT_EQ(std::vector<std::string>{"0 photo one.JPG"}, Lines());
  // With no member to name, the location ends at the mark.
  EXPECT_EQ(pvUtf8(frame->archiveCtrl->archiveUrl) + "#gzip:", Shown());
}

TEST_F(pvFrameArchiveTest, MovesAndTheShowStayInsideTheArchive) {
  Open(SampleZip());
  ASSERT_TRUE(WaitForPicture());
  // Kept for the comparison after the show, which must move through the archive tree and leave the
  // folder tree alone.
  const wxString folder = frame->dirCtrl->GetPath();
  EXPECT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  EXPECT_EQ("z.png", pvUtf8(frame->CurrentLocation(false, true)));
  EXPECT_NE(std::string::npos, Shown().find("#zip:2010\\summer\\z.png"));
  EXPECT_TRUE(frame->Action(pvID_LAST_IN_DIR));
  EXPECT_EQ("w.png", pvUtf8(frame->CurrentLocation(false, true)));
  // At w.png, the last of the three, a further step must leave the picture as it is rather than go
  // on to y.png outside the folder.
  frame->Action(pvID_NEXT_IN_DIR);
  EXPECT_EQ("w.png", pvUtf8(frame->CurrentLocation(false, true))) << "the folder's end";
  EXPECT_TRUE(frame->Action(pvID_FIRST_IN_DIR));
  EXPECT_EQ("x.jpg", pvUtf8(frame->CurrentLocation(false, true)));

  pvApp& app = wxGetApp();
  // With no interval and no repeat the show runs from x.jpg to w.png and ends by itself. With
  // repeat on, the wait below would have no end to wait for.
  app.settings.slideShowInterval = 0;
  app.settings.slideShowRepeat = false;
  app.executingCommand = true;
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  app.executingCommand = false;
  // The show goes on after Action has returned, so its end is awaited before the picture is
  // checked.
  ASSERT_TRUE(pvWaitUntil([&] { return !frame->slideShowRunning; }));
  EXPECT_EQ("w.png", pvUtf8(frame->CurrentLocation(false, true)));
  EXPECT_EQ(folder, frame->dirCtrl->GetPath()) << "the folder tree stays on the archive";
  EXPECT_TRUE(frame->archiveShown);
}

TEST_F(pvFrameArchiveTest, TheThumbnailsComeBackAtTheirHeightAfterAShow) {
  ShowFrame();
  Open(SampleZip());
  ASSERT_TRUE(WaitForPicture());
  frame->SetThumbnailPanel(true);
  const auto thumbnailHeight = [&] { return frame->thumbnailPanel->GetSize().GetHeight(); };
  // The pane has to reach its full height first, or the comparison after the show would start from
  // an unfinished layout.
  ASSERT_TRUE(pvWaitUntil([&] { return thumbnailHeight() >= 190; }));
  const wxSize normal = frame->GetSize();

  pvApp& app = wxGetApp();
  app.settings.slideShowInterval = 0;
  app.settings.slideShowRepeat = false;
  app.executingCommand = true;
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  app.executingCommand = false;
  ASSERT_TRUE(pvWaitUntil([&] { return !frame->slideShowRunning; }));
  ASSERT_FALSE(frame->IsFullScreen());
  // A window manager gives the normal size back a moment later; the pane
  // must keep its height through that, not be squeezed to a strip.
  EXPECT_TRUE(pvWaitUntil([&] { return frame->GetSize() == normal; }));
  // Leaves time for late size events, which could still squeeze the pane after the frame has its
  // old size back.
  pvPumpEvents(300);
  EXPECT_TRUE(frame->rightSplitter->IsSplit());
  EXPECT_GE(thumbnailHeight(), 190);
  EXPECT_LE(thumbnailHeight(), 210);
  frame->SetThumbnailPanel(false);
}

TEST_F(pvFrameArchiveTest, AFolderFillsTheThumbnailsAndAThumbnailSelectsItsMember) {
  Open(SampleZip());
  ASSERT_TRUE(WaitForPicture());
  frame->SetThumbnailPanel(true);
  Tree()->SelectItem(Find("summer"));
  // The location of the selected folder serves as the panel's key, and a member's path is this
  // key, a backslash and the name.
  const wxString key = Tree()->GetItemLocation(true, false);
  EXPECT_EQ(key, frame->thumbnailPanel->lastKey);
  // The thumbnails are filled in after the selection returns, so the paths and failures are read
  // only once that is over.
  ASSERT_TRUE(pvWaitUntil([&] { return !frame->thumbnailPanel->IsFilling(); }, 15000));
  ASSERT_EQ(3u, frame->thumbnailPanel->thumbPaths.size());
  // The thumbnails follow the archive's order x, z, w, so index 1 is z.png and index 2, used
  // below, is w.png.
  EXPECT_EQ(key + "\\z.png", frame->thumbnailPanel->thumbPaths[1]);
  EXPECT_EQ(0, frame->thumbnailPanel->LastFailures());

  // Showing a picture from the thumbnails must also move the selection in the archive tree, from
  // the folder to the member.
  frame->ShowThumbPicture(frame->thumbnailPanel->thumbPaths[2], true);
  EXPECT_EQ("w.png", pvUtf8(Tree()->GetItemText(Tree()->GetSelection())));
  EXPECT_EQ(pvUtf8(key + "\\w.png"), Shown());

  // While thumbnails are being made another folder waits.
  wxGetApp().SetInterruptible(true);
  Tree()->SelectItem(Find("2010"));
  EXPECT_EQ("Please wait or interrupt current operation!", StatusText());
  // The key still names the summer folder, which shows that the panel did not start on the newly
  // selected one.
  EXPECT_EQ(key, frame->thumbnailPanel->lastKey);
  // The application object outlives the test, so the flag is put back.
  wxGetApp().SetInterruptible(false);
  frame->SetThumbnailPanel(false);
}

TEST_F(pvFrameArchiveTest, BrokenAndHostileArchivesSayWhatIsWrong) {
  const std::string jpeg = PictureBytes("jpg", 60, 40);
  const wxString good = dir.Join("good.zip");
  ASSERT_TRUE(pvWriteZip(good, {{"a.jpg", jpeg}, {"b.jpg", jpeg}}));
  const std::string bytes = pvReadFile(good);
  const wxString cut = dir.Join("cut.zip");
  // Cutting off the last quarter removes the central directory, which a zip file keeps at its end,
  // while the start still looks like a zip.
  ASSERT_TRUE(pvWriteFile(cut, bytes.substr(0, bytes.size() * 3 / 4)));
  const wxString text = dir.Join("text.cbz");
  ASSERT_TRUE(pvWriteFile(text, "no archive at all"));
  const wxString tgz = dir.Join("big.tar.gz");
  ASSERT_TRUE(pvWriteTarGz(tgz, {{"ok.jpg", jpeg}}));
  const std::string tgzBytes = pvReadFile(tgz);
  const wxString cutTgz = dir.Join("cut.tar.gz");
  // Forty bytes keep the gzip header but only a beginning of the compressed data, so the kind is
  // recognisable and the content is not complete.
  ASSERT_TRUE(pvWriteFile(cutTgz, tgzBytes.substr(0, 40)));

  Open(cut);
  EXPECT_NE(std::string::npos, StatusText().find("damaged")) << StatusText();
  Open(text);
  EXPECT_EQ("\"text.cbz\" is not an archive that can be read.", StatusText());
  // The tree must be empty too, with nothing left over from the archive opened before.
  EXPECT_TRUE(Lines().empty());
  Open(cutTgz);
  EXPECT_NE(std::string::npos, StatusText().find("cut.tar.gz")) << StatusText();
  // And the next archive opens as usual.
  Open(good);
  ASSERT_TRUE(WaitForPicture());
  EXPECT_EQ((std::vector<std::string>{"0 a.jpg", "0 b.jpg"}), Lines());
}

// "pictova comic.cbz", a file manager's "Open with": the locate command on
// an archive of any kind the program reads switches to archive mode, opens
// the archive in the archive tree and shows its first picture from there.
TEST_F(pvFrameArchiveTest, LocatingAnArchiveOfEveryKindOpensItInArchiveMode) {
  const wxString staging = dir.MakeDir("staging");
  ASSERT_TRUE(pvWritePicture(staging + "/01 cover.jpg", 50, 40));
  ASSERT_TRUE(pvWritePicture(staging + "/02 page.png", 30, 20));
  struct Case {
    const char* name;
    const char* command;  // run in the staging folder
    const char* mark;
  };
  // The shell expands the * in sorted order, so the numbered names put the cover first in each
  // archive. The output goes to the parent folder and so does not become part of its own input.
  const Case cases[] = {
      {"pics.zip", "bsdtar --format zip -cf ../pics.zip *", "#zip:"},
      {"comic.cbz", "bsdtar --format zip -cf ../comic.cbz *", "#zip:"},
      {"pics.tar", "bsdtar -cf ../pics.tar *", "#tar:"},
      {"comic.cbt", "bsdtar -cf ../comic.cbt *", "#tar:"},
      {"pics.tar.gz", "bsdtar -czf ../pics.tar.gz *", "#gzip:#tar:"},
      {"pics.tgz", "bsdtar -czf ../pics.tgz *", "#gzip:#tar:"},
      {"pics.tar.xz", "bsdtar -cJf ../pics.tar.xz *", "#xz:#tar:"},
      {"pics.txz", "bsdtar -cJf ../pics.txz *", "#xz:#tar:"},
      {"pics.tar.bz2", "bsdtar -cjf ../pics.tar.bz2 *", "#bzip2:#tar:"},
      {"pics.tbz2", "bsdtar -cjf ../pics.tbz2 *", "#bzip2:#tar:"},
      {"pics.tar.zst", "bsdtar --zstd -cf ../pics.tar.zst *", "#zstd:#tar:"},
      {"pics.7z", "bsdtar --format 7zip -cf ../pics.7z *", "#7z:"},
      {"comic.cb7", "bsdtar --format 7zip -cf ../comic.cb7 *", "#7z:"},
  };
  for (const Case& c : cases) {
    if (!RunIn(staging, c.command)) GTEST_SKIP() << "bsdtar missing: scripts/install-deps.sh";
  }
  const wxString gz = dir.Join("single.JPG.gz");
  ASSERT_TRUE(pvWriteGzip(gz, PictureBytes("jpg", 64, 48)));
  ShowFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each from a window in its ordinary mode, as at a start.
    if (frame->archiveShown) ChooseFilter(frame->dirCtrl, 0);
    // Guards the premise of each round: if the window were still in archive mode, the checks below
    // would not prove that the command switched it.
    ASSERT_FALSE(frame->archiveShown);
    const wxString archive = dir.Join(c.name);
    // This one call has to switch the mode, set the filter, split off the tree, select the archive
    // and list it. The lines below check all that without waiting; only the picture itself is
    // awaited.
    EXPECT_TRUE(frame->Action(pvID_LOCATE, archive));
    EXPECT_TRUE(frame->archiveShown);
    EXPECT_EQ(1, frame->dirCtrl->GetFilterIndex()) << "the folder tree lists archives";
    EXPECT_TRUE(frame->leftSplitter->IsSplit()) << "the archive tree is shown";
    EXPECT_EQ(pvUtf8(archive), pvUtf8(frame->dirCtrl->GetFilePath()));
    EXPECT_EQ(pvUtf8(pvArchiveFileUrl(archive)), pvUtf8(Tree()->archiveUrl));
    EXPECT_EQ((std::vector<std::string>{"0 01 cover.jpg", "0 02 page.png"}), Lines());
    EXPECT_EQ("01 cover.jpg", pvUtf8(frame->CurrentLocation(false, true)));
    ASSERT_TRUE(WaitForPicture());
    EXPECT_EQ(pvUtf8(Tree()->archiveUrl) + c.mark + "01 cover.jpg", Shown());
    EXPECT_TRUE(frame->pictureView->IsInArchive());
  }
  // A picture compressed on its own is opened the same way.
  EXPECT_TRUE(frame->Action(pvID_LOCATE, gz));
  EXPECT_TRUE(frame->archiveShown);
  ASSERT_TRUE(WaitForPicture());
  EXPECT_EQ(pvUtf8(pvArchiveFileUrl(gz)) + "#gzip:", Shown());
}

TEST_F(pvFrameArchiveTest, LocatingTheOpenArchiveAgainShowsItsFirstPictureAgain) {
  const wxString zip = SampleZip();
  ShowFrame();
  ASSERT_TRUE(frame->Action(pvID_LOCATE, zip));
  ASSERT_TRUE(WaitForPicture());
  EXPECT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  EXPECT_EQ("z.png", pvUtf8(frame->CurrentLocation(false, true)));
  // A second "Open with" of the same archive while it is selected.
  EXPECT_TRUE(frame->Action(pvID_LOCATE, zip));
  // The archive was already selected, so no change of selection can bring the first picture back;
  // the command has to do so itself, from z.png to x.jpg.
  EXPECT_EQ("x.jpg", pvUtf8(frame->CurrentLocation(false, true)));
  // Waits for the location rather than for a bitmap, since one is already on display and
  // WaitForPicture could return at once.
  EXPECT_TRUE(pvWaitUntil(
      [&] { return Shown() == pvUtf8(Tree()->archiveUrl) + "#zip:2010\\summer\\x.jpg"; }));
  // A picture file named next is shown by the folder tree, out of archive
  // mode, which lists no pictures.
  const wxString photo = dir.Join("plain.jpg");
  ASSERT_TRUE(pvWritePicture(photo, 20, 10));
  EXPECT_TRUE(frame->Action(pvID_LOCATE, photo));
  EXPECT_FALSE(frame->archiveShown);
  EXPECT_TRUE(pvWaitUntil([&] { return Shown() == pvUtf8(photo); }));
  // The folder tree's selection is read only after this wait.
  WaitForExplore();
  EXPECT_EQ(pvUtf8(photo), pvUtf8(frame->dirCtrl->GetFilePath()));
}

// At a start with an archive the archive tree is split off while a window
// manager is still mapping and sizing the window, once even to no height:
// it keeps its height below the folder tree, whose filter choice stays in
// sight.
TEST_F(pvFrameArchiveTest, TheArchiveTreeKeepsItsHeightWhileTheWindowIsMappedAndSized) {
  const wxString zip = SampleZip();
  frame->ShowPanels(true, false);
  // Shown without waiting, so that the command below runs while the window may still be unmapped.
  frame->Show();
  ASSERT_TRUE(frame->Action(pvID_LOCATE, zip));
  ASSERT_TRUE(pvWaitUntil([&] { return frame->IsShownOnScreen(); }));
  // Accepts 185 to 205 pixels and gives the layout time to get there, as sizes may still be
  // changing when it is called.
  const auto settled = [&] {
    return pvWaitUntil([&] { return std::abs(Tree()->GetSize().GetHeight() - 195) <= 10; }, 3000);
  };
  EXPECT_TRUE(settled()) << Tree()->GetSize().GetHeight();
  wxWindow* choice = frame->dirCtrl->GetFilterListCtrl();
  // The choice's rectangle is relative to the folder tree control, so a bottom edge beyond the
  // client height would mean that it is cut off.
  EXPECT_LE(choice->GetRect().GetBottom(), frame->dirCtrl->GetClientSize().GetHeight());
  EXPECT_TRUE(choice->IsShownOnScreen());

  const wxSize size = frame->GetClientSize();
  // A client height of 60 cannot hold a tree of about 195, so the splitter is forced to squeeze
  // it. Once the window has its size back the tree must return to its height instead of staying
  // small.
  frame->SetClientSize(size.GetWidth(), 60);
  pvWaitUntil([&] { return frame->GetClientSize().GetHeight() < 100; }, 3000);
  // Lets the splitter deal with the small size before it is undone; otherwise the two changes
  // might merge into none.
  pvPumpEvents(200);
  frame->SetClientSize(size);
  pvWaitUntil([&] { return frame->GetClientSize() == size; }, 3000);
  EXPECT_TRUE(settled()) << "after the window was nearly closed up: "
                         << Tree()->GetSize().GetHeight();
}

// A user who drags the sash gives the archive tree a height of their own,
// which it keeps as the window grows.
TEST_F(pvFrameArchiveTest, TheArchiveTreeKeepsTheHeightTheUserDragsItTo) {
  ShowFrame();
  ASSERT_TRUE(frame->Action(pvID_LOCATE, SampleZip()));
  // The drag is measured against the usual height, so that must be reached first.
  ASSERT_TRUE(
      pvWaitUntil([&] { return std::abs(Tree()->GetSize().GetHeight() - 195) <= 10; }, 3000));
  // The middle of the sash: half the splitter's width across, and half the sash's thickness below
  // its position. The simulator works in screen coordinates, hence the conversion.
  const wxPoint sash = frame->leftSplitter->ClientToScreen(
      wxPoint(frame->leftSplitter->GetClientSize().GetWidth() / 2,
              frame->leftSplitter->GetSashPosition() + frame->leftSplitter->GetSashSize() / 2));
  wxUIActionSimulator sim;
  sim.MouseMove(sash);
  // Events are pumped after each simulated action so that the splitter handles the move, the press
  // and each step in turn, as in a real drag.
  pvPumpEvents(100);
  sim.MouseDown();
  pvPumpEvents(100);
  // Down: the folder tree above is as small as it may be.
  for (int step = 1; step <= 6; ++step) {
    // Six steps of 10 move the sash down by 60 pixels, taking the tree from about 195 to about
    // 135.
    sim.MouseMove(sash + wxPoint(0, 10 * step));
    pvPumpEvents(50);
  }
  sim.MouseUp();
  pvPumpEvents(300);
  // The height is measured, not computed, since the later check asks for exactly this value. Even
  // from the upper limit of 205 the drag leads to 145, below the bound of 160.
  const int dragged = Tree()->GetSize().GetHeight();
  EXPECT_LT(dragged, 160) << "the drag moved the sash";

  const wxSize size = frame->GetClientSize();
  // All of the 150 extra pixels must go to the folder tree above.
  frame->SetClientSize(size.GetWidth(), size.GetHeight() + 150);
  pvWaitUntil([&] { return frame->GetClientSize().GetHeight() == size.GetHeight() + 150; }, 3000);
  EXPECT_TRUE(pvWaitUntil([&] { return Tree()->GetSize().GetHeight() == dragged; }, 3000))
      << Tree()->GetSize().GetHeight() << " instead of " << dragged;
}
