/*
 * Feeds file names to the main window's drop target and checks what the window then shows and
 * lists. A drop runs in two stages: OnDropFiles posts the names, and the frame acts on them once
 * the event loop runs, so the tests pump events or wait before they read the outcome. That outcome
 * is the frame's current location together with the path list of its thumbnail panel.
 */
#include <wx/filename.h>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvMultipleScrolled.h"
#include "frame/pvFrame.h"
#include "frame/pvScrolledDropTarget.h"
#include "pvFrameGuiTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

class pvFrameDropTest : public pvFrameGuiTest {
 protected:
  wxString Picture(const wxString& name) {
    const wxString path = dir.Join(name);
    // Makes missing parent folders too, so a name such as "pics/b/first.jpg" needs no set-up of
    // its own.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(pvWritePicture(path, 32, 24));
    return path;
  }
  // Drops as the toolkit does, then lets the posted event arrive.
  void Drop(const wxArrayString& files) {
    pvScrolledDropTarget target(frame);
    EXPECT_TRUE(target.OnDropFiles(10, 10, files));
    pvPumpEvents(100);
  }
  std::vector<std::string> Thumbs() {
    std::vector<std::string> out;
    for (const wxString& p : frame->thumbnailPanel->thumbPaths) {
      wxString rel = p;
      // Cuts off the test directory so that expected lists can use short names; StartsWith leaves
      // `rel` whole when the prefix does not match.
      rel.StartsWith(dir.Path() + "/", &rel);
      out.push_back(pvUtf8(rel));
    }
    return out;
  }
};

TEST_F(pvFrameDropTest, DropIsHandledAfterTheDragNotInsideIt) {
  const wxString a = Picture("a.png");
  pvScrolledDropTarget target(frame);
  EXPECT_TRUE(target.OnDropFiles(0, 0, pvArray({a})));
  // Nothing yet: the drop only posted the names.
  EXPECT_EQ("", frame->CurrentLocation(true, true));
  pvWaitUntil([&] { return !frame->CurrentLocation(true, true).empty(); });
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  EXPECT_EQ(a, frame->pictureView->GetLocation());
}

TEST_F(pvFrameDropTest, OnePictureIsSelectedAndAddedOnlyToAShownPanel) {
  const wxString a = Picture("a.png"), b = Picture("b.png");
  Drop(pvArray({a}));
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  EXPECT_FALSE(frame->thumbnailShown);
  EXPECT_TRUE(frame->thumbnailPanel->thumbPaths.empty());

  frame->SetThumbnailPanel(true);
  // With b listed beforehand, the result shows that a dropped picture goes to the end and that a
  // second drop of it adds no duplicate.
  frame->thumbnailPanel->AddThumbs(pvArray({b}));
  Drop(pvArray({a}));
  Drop(pvArray({a}));
  EXPECT_EQ((std::vector<std::string>{"b.png", "a.png"}), Thumbs());
}

TEST_F(pvFrameDropTest, FolderDropLocatesItsFirstPictureAndOpensThePanel) {
  Picture("pics/z/late.png");
  Picture("pics/b/deeper/x.bmp");
  Picture("pics/b/first.jpg");
  Picture("pics/.hidden/h.png");
  pvWriteFile(dir.Join("pics/readme.txt"), "text");
  const wxString loose = Picture("loose.png");

  // The expected order differs from the order of creation: .hidden, b, z, and inside b the deeper
  // folder ahead of first.jpg. The text file is left out, and the loose picture follows the folder
  // as it did in the drop.
  Drop(pvArray({dir.Join("pics"), loose}));
  EXPECT_EQ(dir.Join("pics/.hidden/h.png"), frame->CurrentLocation(true, true));
  EXPECT_TRUE(frame->thumbnailShown);
  EXPECT_EQ((std::vector<std::string>{"pics/.hidden/h.png", "pics/b/deeper/x.bmp",
                                      "pics/b/first.jpg", "pics/z/late.png", "loose.png"}),
            Thumbs());
}

TEST_F(pvFrameDropTest, FolderWithoutPicturesYieldsNothing) {
  const wxString a = Picture("a.png");
  // Sets a location first, so that the check after the drop can tell an untouched location from an
  // empty one.
  ASSERT_TRUE(frame->Action(6095, a));
  pvWriteFile(dir.Join("empty/readme.txt"), "text");
  wxFileName::Mkdir(dir.Join("empty"), 0755, wxPATH_MKDIR_FULL);
  pvWriteFile(dir.Join("empty/readme.txt"), "text");
  Drop(pvArray({dir.Join("empty")}));
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  EXPECT_FALSE(frame->thumbnailShown);
  EXPECT_TRUE(frame->thumbnailPanel->thumbPaths.empty());
}

TEST_F(pvFrameDropTest, DropWhileQuittingDoesNothing) {
  const wxString a = Picture("a.png"), b = Picture("b.png");
  frame->SetThumbnailPanel(true);
  wxGetApp().quitting = true;
  Drop(pvArray({a, b}));
  EXPECT_EQ("", frame->CurrentLocation(true, true));
  EXPECT_TRUE(frame->thumbnailPanel->thumbPaths.empty());

  // A drop posted before the close began is dropped once quitting is set.
  wxGetApp().quitting = false;
  pvScrolledDropTarget target(frame);
  target.OnDropFiles(0, 0, pvArray({a, b}));
  wxGetApp().quitting = true;
  pvPumpEvents(100);
  EXPECT_EQ("", frame->CurrentLocation(true, true));
  // The flag belongs to the application object and not to the frame, so the test puts it back
  // itself.
  wxGetApp().quitting = false;
}

TEST_F(pvFrameDropTest, SeveralPicturesInFullScreenLeaveThePanelClosed) {
  const wxString a = Picture("a.png"), b = Picture("b.png");
  ShowFrame();
  frame->ShowFullScreen(true);
  Drop(pvArray({a, b}));
  EXPECT_EQ(a, frame->CurrentLocation(true, true));
  EXPECT_FALSE(frame->thumbnailShown);
  EXPECT_TRUE(frame->thumbnailPanel->thumbPaths.empty());
}
