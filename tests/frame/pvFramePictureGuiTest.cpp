// What the window shows of a picture on every road that brings one: the
// zoom field against the picture's own size, later bitmap headers, and
// pictures that cannot be shown.

#include <wx/filename.h>
#include <wx/statusbr.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "engine/pvPathBytes.h"
#include "frame/pvScrolledDropTarget.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"

namespace {

// A greyscale PNG of width x height, quick to write and to decode however
// large (the fixtures' colour pictures take far longer at this size).
bool WriteLargeGreyPng(const wxString& path, int width, int height) {
  FIBITMAP* dib = FreeImage_Allocate(width, height, 8);
  if (!dib) return false;
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(dib, y);
    for (int x = 0; x < width; ++x) line[x] = BYTE((x / 64 + y / 64) % 2 ? 200 : 40);
  }
  const bool saved =
      FreeImage_Save(FIF_PNG, dib, pvPathBytes(path).c_str(), PNG_Z_BEST_SPEED) != FALSE;
  FreeImage_Unload(dib);
  return saved;
}

}  // namespace

class pvFramePictureTest : public pvFrameCommandsTest {
 protected:
  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    pvApp& app = wxGetApp();
    app.loaderStopRequest = false;
    app.loadThread = new pvLoadThread(frame, &app);
    if (!app.loadThread->Start(30)) {
      delete app.loadThread;
      app.loadThread = nullptr;
    }
    ASSERT_TRUE(app.loadThread);
  }
  void TearDown() override {
    wxGetApp().StopLoadThread();
    pvFrameCommandsTest::TearDown();
  }

  std::string Selected() { return pvUtf8(frame->dirCtrl->GetPath()); }
  std::string Shown() { return pvUtf8(frame->pictureView->GetLocation()); }

  // The true size of each picture the test wrote, by path.
  std::map<wxString, wxSize> sizes;

  wxString Picture(const wxString& name, int width, int height) {
    const wxString path = dir.Join(name);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(pvWritePicture(path, width, height));
    sizes[path] = wxSize(width, height);
    return path;
  }

  // Checks the zoom field against the shown display and the picture's true
  // size; a failure names the road. True when a picture is shown.
  bool ZoomFieldIsTrue(const char* road) {
    pvSingleScrolled* view = frame->pictureView;
    if (!view->GetBitmap() || !view->displayImage.IsOk()) return false;
    const auto known = sizes.find(view->GetLocation());
    if (known == sizes.end()) return false;
    const wxSize original = known->second;
    const double expected = 100.0 * view->displayWidth / original.GetWidth();
    const wxString field = frame->GetStatusBar()->GetStatusText(5).Trim(false);
    double percent = -1;
    const bool parsed = field.EndsWith("%") && field.BeforeLast('%').ToCDouble(&percent);
    EXPECT_TRUE(parsed && std::fabs(percent - expected) <= 1.0)
        << road << ": " << pvUtf8(view->GetLocation()) << " shown " << view->displayWidth << " of "
        << original.GetWidth() << " pixels wide, the field reads \"" << pvUtf8(field) << "\"";
    return true;
  }

  // Lets the road settle (the loader's full-quality picture replaces the
  // preview) and checks the field before and after.
  void Check(const char* road, const wxString& expectShown) {
    ASSERT_TRUE(pvWaitUntil([&] {
      return frame->pictureView->GetLocation() == expectShown &&
             frame->pictureView->displayImage.IsOk();
    })) << road;
    ZoomFieldIsTrue(road);
    pvPumpEvents(300);
    ZoomFieldIsTrue(road);
  }
};

TEST_F(pvFramePictureTest, TheZoomFieldTellsTheScaleAgainstThePictureOnEveryRoad) {
  ShowFrame();
  // A photograph reduced at decode, one at its own size, and a picture of
  // another format so large that it comes back reduced.
  const wxString photo = Picture("folder/a-photo.jpg", 4000, 3000);
  const wxString small = Picture("folder/b-small.png", 300, 200);
  const wxString huge = dir.Join("folder/c-huge.png");
  ASSERT_TRUE(WriteLargeGreyPng(huge, 6000, 4400));
  sizes[huge] = wxSize(6000, 4400);
  const wxString second = Picture("folder/d-second.jpg", 3000, 4000);

  ASSERT_TRUE(frame->Action(pvID_LOCATE, dir.Join("folder")));
  Check("the first picture of a located folder", photo);
  WaitForExplore();
  ASSERT_TRUE(frame->Action(pvID_LOCATE, second));
  Check("a located picture", second);
  WaitForExplore();

  const struct {
    int id;
    const wxString& shows;
    const char* road;
  } steps[] = {
      {pvID_FIRST_IN_DIR, photo, "First in Directory"},
      {pvID_NEXT_IN_DIR, small, "Next in Directory"},
      {pvID_NEXT_IN_DIR, huge, "Next in Directory onto a large picture"},
      {pvID_PREV_IN_DIR, small, "Previous in Directory"},
      {pvID_LAST_IN_DIR, second, "Last in Directory"},
      {pvID_ZOOM_IN, second, "Zoom In"},
      {pvID_ZOOM_OUT, second, "Zoom Out"},
      {pvID_ZOOM_EXTEND, second, "Zoom Extend"},
      {pvID_ZOOM_FIT, second, "Zoom Fit"},
      {pvID_ZOOM_AUTO_FIT, second, "auto fit"},
      {pvID_ZOOM_100, second, "Zoom 100%"},
      {pvID_FIRST_IN_DIR, photo, "First in Directory after Zoom 100%"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(frame->Action(step.id)) << step.road;
    Check(step.road, step.shows);
  }

  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  ASSERT_TRUE(frame->IsFullScreen());
  Check("full screen", photo);
  ASSERT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  Check("Next in Directory in full screen", small);
  ASSERT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  Check("a large picture in full screen", huge);
  frame->Action(pvID_ESCAPE);
  ASSERT_TRUE(pvWaitUntil([&] { return !frame->IsFullScreen(); }));
  Check("leaving full screen", huge);

  // A slide show over the folder: every picture it shows.
  ASSERT_TRUE(frame->Action(pvID_FIRST_IN_DIR));
  Check("First in Directory", photo);
  pvApp& app = wxGetApp();
  app.settings.slideShowInterval = 0;
  app.settings.slideShowRepeat = false;
  app.executingCommand = true;
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  app.executingCommand = false;
  std::map<wxString, bool> seen;
  pvWaitUntil(
      [&] {
        if (ZoomFieldIsTrue("the slide show")) seen[frame->pictureView->GetLocation()] = true;
        return !frame->slideShowRunning;
      },
      30000);
  EXPECT_FALSE(frame->slideShowRunning);
  EXPECT_TRUE(seen[second]) << "the show never reached its last picture";

  // A dropped folder shows its first picture.
  pvScrolledDropTarget target(frame);
  EXPECT_TRUE(target.OnDropFiles(10, 10, pvArray({dir.Join("folder")})));
  frame->Action(pvID_LAST_IN_DIR);
  Check("Last in Directory", second);
  EXPECT_TRUE(target.OnDropFiles(10, 10, pvArray({dir.Join("folder")})));
  Check("a dropped folder", photo);
}

// A 24 MP photo reached by a step through the folder is shown from the
// prefetch, decoded for the screen. Zooming in on it step by step up to
// 100 % ends on the picture's own pixels, brought by the loader, never on
// the screen-size decode enlarged.
TEST_F(pvFramePictureTest, ZoomingAPrefetchedPhotoInStepsEndsOnItsOwnPixels) {
  ShowFrame();
  const wxString first = Picture("walk/a-first.jpg", 640, 480);
  const wxString photo = Picture("walk/b-photo.jpg", 6000, 4000);
  ASSERT_TRUE(frame->Action(pvID_LOCATE, first));
  Check("the first picture", first);
  WaitForExplore();
  ASSERT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  Check("the photo after a step", photo);
  pvSingleScrolled* view = frame->pictureView;
  ASSERT_LT(view->bitmapWidth, 6000) << "shown from a decode for the screen";

  for (int step = 0; step < 40 && view->ShownScale() < 10000; ++step) {
    ASSERT_TRUE(frame->Action(pvID_ZOOM_IN));
    // A step that needs more pixels waits for the loader's full picture.
    pvWaitUntil([&] { return view->bitmapWidth == 6000 || view->ShownScale() >= 10000; }, 200);
  }
  ASSERT_TRUE(pvWaitUntil([&] { return view->bitmapWidth == 6000; }, 10000))
      << "still " << view->bitmapWidth << " pixels wide";
  EXPECT_EQ(4000, view->bitmapHeight);
  EXPECT_GE(view->ShownScale(), 10000 - 1);
  // Drawn from the photo's own pixels at the scale shown.
  EXPECT_NEAR(6000.0 * view->ShownScale() / 10000, view->displayWidth, 2);
  ZoomFieldIsTrue("zoomed in steps");
}

TEST_F(pvFramePictureTest, BitmapsWithTheLaterHeadersShow) {
  // As ImageMagick writes a bitmap by default: the version-5 info header.
  const wxString png = Picture("v5/source.png", 64, 48);
  const wxString bmp = dir.Join("v5/picture.bmp");
  const wxString convert = wxFileName::FileExists("/usr/bin/convert") ? "/usr/bin/convert" : "";
  if (convert.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(0, wxExecute(wxString::Format("%s %s BMP:%s", convert, png, bmp), wxEXEC_SYNC));
  ASSERT_EQ(124, static_cast<unsigned char>(pvReadFile(bmp)[14]));
  sizes[bmp] = wxSize(64, 48);
  ShowPicture(bmp);
  Check("a version-5 bitmap", bmp);
  EXPECT_EQ("64x48x24", Status(4));
}

TEST_F(pvFramePictureTest, APictureThatCannotBeShownIsNamedAndTheViewFollowsTheTree) {
  const wxString a = Picture("bad/a.png", 64, 48);
  const wxString broken = dir.Join("bad/b.bmp");
  // A bitmap header with nothing after it.
  ASSERT_TRUE(pvWriteFile(broken, std::string("BM\x36\x24\0\0\0\0\0\0\x36\0\0\0", 14)));
  const wxString c = Picture("bad/c.png", 64, 48);
  // The program's own routing of the library's messages: boxes and the
  // status bar. Browsing opens none (the dialog hook would report it).
  wxGetApp().InstallImageMessageHandler();
  ShowPicture(a);

  // Stepping onto it from the tree: the status bar names the file and says why.
  const std::string why = pvUtf8(broken + " cannot be shown. ");
  ASSERT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  pvPumpEvents(300);
  EXPECT_EQ(0u, Status(0).find(why)) << Status(0);
  EXPECT_EQ(pvUtf8(broken), Selected());
  EXPECT_EQ(pvUtf8(broken), Shown());
  EXPECT_FALSE(frame->pictureView->GetBitmap());
  EXPECT_FALSE(frame->pictureView->displayImage.IsOk());
  EXPECT_NE(std::string::npos, Status(0).find(pvUtf8(broken))) << Status(0);
  EXPECT_EQ("", Status(4));
  EXPECT_EQ("", Status(5));

  // Moving on shows the next picture; back onto the broken one, whose failure
  // is remembered, the view follows the tree again without a second box.
  ASSERT_TRUE(frame->Action(pvID_NEXT_IN_DIR));
  EXPECT_EQ(pvUtf8(c), Selected());
  EXPECT_EQ(pvUtf8(c), Shown());
  EXPECT_TRUE(frame->pictureView->displayImage.IsOk());
  ASSERT_TRUE(frame->Action(pvID_PREV_IN_DIR));
  pvPumpEvents(300);
  EXPECT_EQ(pvUtf8(broken), Selected());
  EXPECT_EQ(pvUtf8(broken), Shown());
  EXPECT_FALSE(frame->pictureView->displayImage.IsOk());

  // Located directly, the same.
  ShowPicture(a);
  wxGetApp().loadThread->ClearBmpHash();
  frame->Action(pvID_LOCATE, broken);
  WaitForExplore();
  EXPECT_EQ("The file is not a picture or is damaged.", pvUtf8(frame->pictureView->GetProblem()));
  EXPECT_EQ(pvUtf8(broken), Selected());
  EXPECT_EQ(pvUtf8(broken), Shown());
  EXPECT_FALSE(frame->pictureView->displayImage.IsOk());
  pvSetImageMessageHandler(nullptr);
  pvSetDecodeFailureHandler(nullptr);
}
