#include <gdk/gdk.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/pvApp.h"
#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvImageEngine.h"
#include "engine/pvLoadThread.h"
#include "engine/pvTrace.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "pvViewTestSupport.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "view/pvSingleScrolled.h"
#include "view/pvViewMath.h"

namespace {

// Each test gets the real main window, shown, with settings at their
// defaults, and reads the view's paints through the trace sink.
class pvViewGuiTest : public testing::Test {
 protected:
  // A failed assertion here skips the test body, but googletest still runs TearDown, which
  // therefore has to cope with a null frame. Settings are reset before the window is made, so that
  // it is built from the defaults.
  void SetUp() override {
    pvApp& app = wxGetApp();
    ResetSettings(&app.settings);
    app.initState = 0;
    app.viewReady = true;
    frame = pvTestMakeFrame();
    ASSERT_TRUE(frame);
    view = frame->pictureView;
    ASSERT_TRUE(view);
    frame->Show();
    pvWaitUntil([&] { return frame->IsShownOnScreen(); });
    app.SetModified(false);
    pvSetTraceEnabled(true);
    // Set last, so paints of the window's first appearance are not recorded before this point. The
    // sink captures this fixture and must be taken out before the fixture goes away.
    pvSetTraceSink([this](const wxString& text) {
      if (!text.Contains("OnDraw: painted")) return;
      std::lock_guard<std::mutex> lock(paintLock);
      paints.push_back(std::string(text.utf8_str()));
    });
  }

  // The loader holds a pointer to the frame, so it is stopped before the frame is destroyed.
  void TearDown() override {
    pvApp& app = wxGetApp();
    app.StopLoadThread();
    pvSetTraceSink({});
    pvSetTraceEnabled(false);
    if (frame && frame->IsFullScreen()) frame->ShowFullScreen(false);
    pvTestDestroyFrame();
    // The application object outlives the test, so changed settings would otherwise carry over
    // into the next one.
    ResetSettings(&app.settings);
    app.initState = 0;
  }

  // Sizes the main window so that the view's client area is w x h.
  bool SizeView(int w, int h) {
    const wxSize want(w, h);
    // The client area follows from the frame's size, so the frame is changed by what is missing:
    // with a frame of 1000x800 around a client area of 780x560, a wish for 800x600 makes the frame
    // 1020x840. The window manager may answer late or adjust the size, hence the wait and up to
    // five tries.
    for (int attempt = 0; attempt < 5 && view->GetClientSize() != want; ++attempt) {
      frame->SetSize(frame->GetSize() + want - view->GetClientSize());
      pvWaitUntil([&] { return view->GetClientSize() == want; }, 2000);
    }
    // Runs events left over from the resize, so that the final comparison sees the size that
    // lasted.
    pvPumpEvents(30);
    return view->GetClientSize() == want;
  }

  // On failure loadThread is left null, so tests that depend on the loader assert it before they
  // go on.
  void StartLoader() {
    pvApp& app = wxGetApp();
    app.loaderStopRequest = false;
    app.loadThread = new pvLoadThread(frame, &app);
    if (!app.loadThread->Start(30)) {
      // A thread that did not start is still owned here and has to be deleted by hand.
      delete app.loadThread;
      app.loadThread = nullptr;
    }
  }

  // Shows a picture the way the program does: the main window locates it.
  bool Locate(const wxString& path) {
    // Taken before the command, so that a paint made while the command runs or during the wait
    // already counts as new.
    paintCountAtShow = PaintCount();
    frame->Action(pvID_LOCATE, path);
    // Shown at once; the folder tree reveals it on the idle cycles after.
    return pvWaitUntil([&] {
      // The empty request queue matters too: a late reveal in the tree could otherwise fall into
      // the middle of the test.
      return view->GetLocation() == path && view->GetBitmap() && wxGetApp().exploreRequests.empty();
    });
  }

  size_t PaintCount() {
    std::lock_guard<std::mutex> lock(paintLock);
    return paints.size();
  }
  // Returns a copy, so the caller can search it after the lock is gone; the text is empty before
  // the first paint.
  std::string LastPaint() {
    std::lock_guard<std::mutex> lock(paintLock);
    return paints.empty() ? std::string() : paints.back();
  }
  // Waits for the paint of the display image rendered since `before` paints.
  bool WaitPaint(size_t before) {
    // One more paint is enough, so `before` has to be read ahead of the step that causes it.
    // Returns false if none comes in time.
    return pvWaitUntil([&] { return PaintCount() > before; });
  }

  // Fields used by the tests: 0 names the picture, 1 has its file size, 2 a time in seconds, 4 its
  // dimensions, 5 the scale in percent and 6 the mouse readout.
  wxString Status(int field) { return frame->GetStatusBar()->GetStatusText(field); }

  pvFrame* frame = nullptr;
  pvSingleScrolled* view = nullptr;
  pvTempDir dir;
  // Set by Locate; paints[paintCountAtShow] is then the first paint after that call.
  size_t paintCountAtShow = 0;
  // Guards paints. It is not recursive, so PaintCount, LastPaint and WaitPaint must not be called
  // while it is held.
  std::mutex paintLock;
  std::vector<std::string> paints;
};

TEST_F(pvViewGuiTest, AutoFitShowsASmallPictureCentredAtItsSize) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("small.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  ASSERT_TRUE(WaitPaint(paintCountAtShow));

  // The window would allow 800 / 300 = 2.66 times the size, but auto fit does not enlarge a small
  // picture.
  EXPECT_DOUBLE_EQ(10000.0, view->scale);
  EXPECT_EQ(300, view->displayWidth);
  EXPECT_EQ(200, view->displayHeight);
  // Centred: (800 - 300) / 2 = 250 and (600 - 200) / 2 = 200. The right and bottom edges are these
  // plus the drawn size, 550 and 400.
  EXPECT_EQ(wxPoint(250, 200), view->drawOffset);
  EXPECT_EQ(550, view->drawRight);
  EXPECT_EQ(400, view->drawBottom);

  EXPECT_EQ(path, Status(0));
  EXPECT_EQ(pvFormatByteCount(wxFileName::GetSize(path).GetValue()), Status(1));
  // The time differs from run to run, so only its form is checked.
  EXPECT_TRUE(wxRegEx("^[0-9]+\\.[0-9]{3} s$").Matches(Status(2))) << Status(2);
  EXPECT_EQ("300x200x24", Status(4));
  EXPECT_EQ("100%", Status(5));
  EXPECT_FALSE(wxGetApp().IsModified());
}

// With the loader idle the view waits for its full-quality decode rather
// than decoding a coarse preview beside it: the first picture painted is the
// full one, fitted, and the fields tell the picture's own size and scale.
// (The preview, for a loader busy elsewhere, is tested with the loader.)
TEST_F(pvViewGuiTest, LargeJpegWithAnIdleLoaderIsPaintedAtFullQualityFirst) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("large.jpg");
  ASSERT_TRUE(pvWritePicture(path, 4000, 3000));
  StartLoader();
  ASSERT_TRUE(wxGetApp().loadThread);
  ASSERT_TRUE(Locate(path));

  ASSERT_TRUE(WaitPaint(paintCountAtShow));
  {
    // The index is valid because WaitPaint has succeeded. The lock keeps the list from growing,
    // and so moving its strings, while one is read.
    std::lock_guard<std::mutex> lock(paintLock);
    EXPECT_NE(std::string::npos, paints[paintCountAtShow].find("fast=0")) << paints.back();
  }
  // The working bitmap is already reduced to the window, and the scale is relative to that bitmap:
  // 10000 here, although the picture is shown at 800 / 4000 of its own size. GetOriginalSize(true)
  // gives the picture's size, GetOriginalSize(false) the bitmap's.
  EXPECT_EQ(800, view->bitmapWidth);
  EXPECT_EQ(600, view->bitmapHeight);
  EXPECT_DOUBLE_EQ(10000.0, view->scale);
  EXPECT_EQ(wxSize(4000, 3000), view->GetOriginalSize(true));
  EXPECT_EQ(wxSize(800, 600), view->GetOriginalSize(false));
  EXPECT_EQ("4000x3000x24", Status(4));
  // A fifth of the picture's own size, whatever the working bitmap's.
  EXPECT_EQ(" 20%", Status(5));
  EXPECT_EQ(wxPoint(0, 0), view->drawOffset);
}

// A view that grows past what its picture was decoded for (a maximised or
// full-screen window, which a window manager sizes after it is shown) has
// the picture decoded again for its new size instead of enlarging the small
// decode; never past the picture's own size.
TEST_F(pvViewGuiTest, ResizeDecodesAgainUpToTheOriginalSizeAndNoFurther) {
  ASSERT_TRUE(SizeView(700, 500));
  const wxString path = dir.Join("medium.jpg");
  ASSERT_TRUE(pvWritePicture(path, 1200, 900));
  ASSERT_TRUE(Locate(path));
  EXPECT_EQ(667, view->bitmapWidth);
  EXPECT_EQ(500, view->bitmapHeight);
  EXPECT_EQ(wxSize(1200, 900), view->GetOriginalSize(true));
  EXPECT_DOUBLE_EQ(10000.0, view->scale);

  ASSERT_TRUE(SizeView(1300, 1000));
  ASSERT_TRUE(pvWaitUntil([&] { return view->bitmapWidth == 1200; })) << view->bitmapWidth;
  EXPECT_EQ(900, view->bitmapHeight);
  EXPECT_DOUBLE_EQ(10000.0, view->scale);
  EXPECT_EQ(1200, view->displayWidth);
  EXPECT_EQ(900, view->displayHeight);
  // The picture at its own size.
  EXPECT_EQ("100%", Status(5));

  // Growing further never goes past the original size.
  ASSERT_TRUE(SizeView(1500, 1050));
  pvPumpEvents(300);
  EXPECT_EQ(1200, view->bitmapWidth);
  EXPECT_EQ(1200, view->displayWidth);
  EXPECT_EQ(900, view->displayHeight);

  // Shrinking keeps the decode and fits it.
  ASSERT_TRUE(SizeView(600, 450));
  pvPumpEvents(300);
  EXPECT_EQ(1200, view->bitmapWidth);
  EXPECT_EQ(600, view->displayWidth);
}

TEST_F(pvViewGuiTest, ZoomStepsAndRefusedScales) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("steps.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));

  EXPECT_TRUE(view->Zoom(1000, true));
  EXPECT_DOUBLE_EQ(11000.0, view->scale);
  EXPECT_EQ(330, view->displayWidth);
  EXPECT_EQ("110%", Status(5));

  EXPECT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  EXPECT_TRUE(view->Zoom(-1000, true));
  EXPECT_TRUE(view->Zoom(-1000, true));
  EXPECT_DOUBLE_EQ(8000.0, view->scale);
  EXPECT_EQ(240, view->displayWidth);
  EXPECT_EQ(" 80%", Status(5));
  // A zoom leaves the fixed scale alone: it is set when it is chosen.
  EXPECT_DOUBLE_EQ(10000.0, wxGetApp().settings.scale);

  // Zooming out past 10 % would reach 0: the picture stays as it was.
  while (view->scale > 1000.0) ASSERT_TRUE(view->Zoom(-1000, true));
  pvPumpEvents(50);
  const size_t paintsBefore = PaintCount();
  EXPECT_FALSE(view->Zoom(-1000, true));
  EXPECT_DOUBLE_EQ(1000.0, view->scale);
  EXPECT_EQ(30, view->displayWidth);
  EXPECT_EQ(" 10%", Status(5));
  // Nor can a display image beyond what can be held be asked for.
  EXPECT_FALSE(view->Zoom(100000000, true));
  EXPECT_DOUBLE_EQ(1000.0, view->scale);
  EXPECT_TRUE(view->displayImage.IsOk());
  EXPECT_TRUE(wxGetApp().viewReady);
  pvPumpEvents(50);
  EXPECT_EQ(paintsBefore, PaintCount());  // nothing new to paint
}

TEST_F(pvViewGuiTest, AFixedScaleTooLargeForAPictureFallsBackToAutoFit) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString first = dir.Join("first.png");
  const wxString second = dir.Join("second.png");
  ASSERT_TRUE(pvWritePicture(first, 300, 200));
  ASSERT_TRUE(pvWritePicture(second, 2000, 1500));
  pvSettings& settings = wxGetApp().settings;
  // Both settings must be in place before the picture is located, as the scale is chosen while it
  // is being shown.
  settings.fixedStyle = pvZOOM_FIXED_SCALE;
  settings.scale = 50000;  // 500 %: fine for the small picture...
  ASSERT_TRUE(Locate(first));
  EXPECT_EQ(1500, view->displayWidth);

  // ...far beyond what the large one may be rendered at: it is fitted
  // instead, never left showing the previous picture.
  ASSERT_TRUE(Locate(second));
  // At 500 % the second picture would be 10000x7500. Fitted, it gets 800 / 2000 = 0.4.
  EXPECT_DOUBLE_EQ(4000.0, view->scale);
  // Checks the rendered image itself, since displayWidth alone could be right while the old image
  // was still there.
  EXPECT_EQ(800, view->displayImage.GetWidth());
  EXPECT_EQ(800, view->displayWidth);
}

TEST_F(pvViewGuiTest, ZoomModesScrollingAndTheMouseReadout) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("big.png");
  ASSERT_TRUE(pvWritePicture(path, 2000, 1500));
  ASSERT_TRUE(Locate(path));
  EXPECT_DOUBLE_EQ(4000.0, view->scale);  // auto fit of a picture larger than the window
  EXPECT_EQ(wxSize(800, 600), wxSize(view->displayWidth, view->displayHeight));

  struct Case {
    int mode;
    double scale;
  } cases[] = {{pvZOOM_FIT, 4000}, {pvZOOM_EXTEND, 4000}, {pvZOOM_ORIGINAL, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_TRUE(view->Zoom(c.mode, true));
    EXPECT_DOUBLE_EQ(c.scale, view->scale);
  }
  wxGetApp().settings.scale = 5000;
  EXPECT_TRUE(view->Zoom(pvZOOM_FIXED_SCALE, true));
  EXPECT_EQ(1000, view->displayWidth);

  // At 100 % the larger picture is centred by scrolling.
  view->drawOffset = wxPoint(0, 0);
  EXPECT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  const wxSize client = view->GetClientSize();
  const wxPoint start = view->GetViewStart();
  EXPECT_NEAR((2000 - client.x) / 2, start.x, 4);
  EXPECT_NEAR((1500 - client.y) / 2, start.y, 4);
  EXPECT_EQ(wxSize(2000, 1500), view->GetVirtualSize());

  // With "FixedLeftTop" every zoom goes to the stored position.
  pvSettings& settings = wxGetApp().settings;
  settings.fixedLeftTop = true;
  settings.leftTop = wxPoint(100, 50);
  const size_t before = PaintCount();
  EXPECT_TRUE(view->Zoom(1000, true));
  EXPECT_EQ(wxPoint(100, 50), view->GetViewStart());
  ASSERT_TRUE(WaitPaint(before));
  EXPECT_EQ(wxPoint(0, 0), view->drawOffset);

  // The readout names the picture's pixel under the mouse, scroll included.
  wxMouseEvent motion(wxEVT_MOTION);
  motion.SetPosition(wxPoint(10, 20));
  motion.SetEventObject(view);
  view->GetEventHandler()->ProcessEvent(motion);
  // The readout names the picture's own pixel and size.
  EXPECT_EQ("100,63 / 2000,1500", Status(6));
}

TEST_F(pvViewGuiTest, RotatingAWritableJpegTurnsTheFileWithoutLossAndKeepsSaveDisabled) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("turn.jpg");
  ASSERT_TRUE(pvWritePicture(path, 640, 480));
  // Decoded before any turn, as the reference for the comparison after four turns.
  pvViewBitmap original(LoadFiBitmap(path, false, 0, 0, 0));
  StartLoader();
  ASSERT_TRUE(Locate(path));
  // Wait for the loader's full-quality picture to be shown and cached.
  ASSERT_TRUE(pvWaitUntil([&] { return LastPaint().find("fast=0") != std::string::npos; }, 20000));
  pvApp& app = wxGetApp();
  const std::string before = pvReadFile(path);

  // Quadrants read top left, top right, bottom left, bottom right. The picture starts as red,
  // green, blue, white; a clockwise turn brings blue from the bottom left to the top left, giving
  // "blue red white green". The fourth turn restores the start.
  const char* turns[] = {"blue red white green", "white blue green red", "green white red blue",
                         "red green blue white"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_TRUE(view->Rotate(true));
    // The turn is already in the file, so there is nothing to save.
    EXPECT_FALSE(app.IsModified());
    EXPECT_EQ(turns[i], pvViewQuadrants(view->GetBitmap()));
    pvViewBitmap onDisk(LoadFiBitmap(path, false, 0, 0, 0));
    EXPECT_EQ(turns[i], pvViewQuadrants(onDisk.get()));
    EXPECT_EQ(FreeImage_GetWidth(view->GetBitmap()), FreeImage_GetWidth(onDisk.get()));
    // The cache holds the picture as the file now is.
    pvCacheEntryState state;
    ASSERT_TRUE(app.loadThread->GetCache().GetEntryState(path, state));
    // The cached pixels are already turned, so no rotation may remain to be applied to them. After
    // the first turn the width must be 480, where an outdated entry would still say 640.
    EXPECT_EQ(0, state.rotation);
    EXPECT_EQ(view->bitmapWidth, state.bitmapWidth);
    if (i == 0) {
      EXPECT_NE(before, pvReadFile(path));
    }
  }
  pvViewBitmap after(LoadFiBitmap(path, false, 0, 0, 0));
  // Four quarter turns make a full one, so any lossy re-encoding on the way would show as changed
  // pixels. Both 640 and 480 are multiples of 16, so the JPEG blocks fill the picture and a
  // lossless turn has no partial ones at the edges.
  EXPECT_TRUE(pvViewSamePixels(original.get(), after.get()));
  EXPECT_FALSE(app.IsModified());
  wxMenuBar* bar = frame->GetMenuBar();
  // The check applies only if the window has a menu bar with a Save item.
  if (bar && bar->FindItem(pvID_SAVE)) {
    EXPECT_FALSE(bar->IsEnabled(pvID_SAVE));
  }
}

TEST_F(pvViewGuiTest, RotationsThatCannotTouchTheFileHappenInMemoryAndMarkModified) {
  ASSERT_TRUE(SizeView(800, 600));
  struct Case {
    const char* name;
    int width, height;
    bool fixedRotation;
  } cases[] = {
      {"picture.png", 300, 200, false},
      {"fixed.jpg", 640, 480, true},  // the turn belongs to the fixed rotation
  };
  for (const Case& c : cases) ASSERT_TRUE(pvWritePicture(dir.Join(c.name), c.width, c.height));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join(c.name);
    const std::string bytes = pvReadFile(path);
    wxGetApp().settings.fixedRotation = c.fixedRotation;
    ASSERT_TRUE(Locate(path));
    ASSERT_FALSE(wxGetApp().IsModified());

    ASSERT_TRUE(view->Rotate(true));
    EXPECT_TRUE(wxGetApp().IsModified());
    EXPECT_EQ(bytes, pvReadFile(path));
    EXPECT_EQ(c.height, view->bitmapWidth);
    EXPECT_EQ(c.width, view->bitmapHeight);
    EXPECT_EQ("blue red white green", pvViewQuadrants(view->GetBitmap()));
    EXPECT_EQ(view->displayImage.GetWidth(), view->displayWidth);
    // The size field follows the turn.
    EXPECT_EQ(wxString::Format("%dx%dx24", c.height, c.width), Status(4));

    // Once modified, a JPEG is never rewritten by a turn.
    ASSERT_TRUE(view->Rotate(false));
    EXPECT_EQ("red green blue white", pvViewQuadrants(view->GetBitmap()));
    EXPECT_EQ(bytes, pvReadFile(path));
    // The edits are dropped, or the next picture would ask about them.
    wxGetApp().SetModified(false);
  }
}

TEST_F(pvViewGuiTest, RotatingAJpegWithExifOrientationTurnsItAsShown) {
  if (!pvViewHaveExiftool()) GTEST_SKIP() << "exiftool is not installed";
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("mirrored.jpg");
  ASSERT_TRUE(pvWritePicture(path, 640, 480));
  ASSERT_TRUE(pvViewSetOrientation(path, 5));  // transposed: a mirror and a turn
  // Has the picture decoded whole instead of reduced for the window.
  wxGetApp().settings.loadCompletely = true;
  ASSERT_TRUE(Locate(path));
  const std::string shown = pvViewQuadrants(view->GetBitmap());

  // The expected colours are not spelled out: the view must change, and the reopened file must
  // match it. A turn that handled the orientation wrongly would make the file open differently
  // from what was shown.
  ASSERT_TRUE(view->Rotate(false));
  EXPECT_FALSE(wxGetApp().IsModified());
  EXPECT_NE(shown, pvViewQuadrants(view->GetBitmap()));
  pvViewBitmap reopened(LoadFiBitmap(path, false, 0, 0, 0));
  EXPECT_EQ(pvViewQuadrants(view->GetBitmap()), pvViewQuadrants(reopened.get()));
}

TEST_F(pvViewGuiTest, CropKeepsTheSelectedPartAndRefusesAnEmptySelection) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("crop.png");
  ASSERT_TRUE(pvWritePicture(path, 640, 480));
  ASSERT_TRUE(Locate(path));
  FIBITMAP* shown = view->GetBitmap();

  // A selection is in ten-thousandths of the picture, here with no width. The bitmap pointer
  // compared below shows that the picture was not even replaced by an equal copy.
  view->selection = wxRect(1000, 1000, 0, 5000);
  EXPECT_FALSE(view->Crop(true));
  EXPECT_EQ(shown, view->GetBitmap());
  EXPECT_EQ(640, view->bitmapWidth);
  EXPECT_DOUBLE_EQ(10000.0, view->scale);

  // The top-left quarter (red), fitted to the window.
  view->selection = wxRect(0, 0, 5000, 5000);
  EXPECT_TRUE(view->Crop(true));
  EXPECT_EQ(320, view->bitmapWidth);
  EXPECT_EQ(240, view->bitmapHeight);
  EXPECT_EQ("red red red red", pvViewQuadrants(view->GetBitmap()));
  // The cropped 320x240 fits 800x600 at 800 / 320 = 2.5 times.
  EXPECT_DOUBLE_EQ(25000.0, view->scale);

  // The bottom-right quarter of the full picture, as the loader's
  // full-quality picture brings it back with keep-selection on.
  view->selection = wxRect(5000, 5000, 5000, 5000);
  // The last argument keeps the selection, which is applied to the freshly loaded 640x480 picture
  // and not to the red quarter; otherwise the result could not be white.
  EXPECT_TRUE(view->ShowPicture(path, false, true));
  EXPECT_EQ(320, view->bitmapWidth);
  EXPECT_EQ("white white white white", pvViewQuadrants(view->GetBitmap()));
  EXPECT_FALSE(wxGetApp().IsModified());
}

TEST_F(pvViewGuiTest, RescaleReplacesThePictureAndMarksItModified) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("rescale.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  // Moves the scale to 11000, so that the 10000 expected after the rescale proves that the zoom
  // was not carried over.
  view->Zoom(1000, true);

  EXPECT_FALSE(view->Rescale(0));
  // A factor of 1000 would mean 300000x200000 pixels.
  EXPECT_FALSE(view->Rescale(1000));  // far beyond what can be held
  EXPECT_EQ(300, view->bitmapWidth);
  EXPECT_FALSE(wxGetApp().IsModified());

  EXPECT_TRUE(view->Rescale(0.5));
  EXPECT_EQ(150, view->bitmapWidth);
  EXPECT_EQ(100, view->bitmapHeight);
  EXPECT_DOUBLE_EQ(10000.0, view->scale);
  EXPECT_EQ(150, view->displayWidth);
  EXPECT_TRUE(wxGetApp().IsModified());
}

TEST_F(pvViewGuiTest, FullScreenInAndOut) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("full.png");
  ASSERT_TRUE(pvWritePicture(path, 2000, 1500));
  ASSERT_TRUE(Locate(path));
  // The context menu ends in a separator and "Quit"; the status-bar item
  // goes before that separator.
  const size_t items = view->contextMenu->GetMenuItemCount();
  const wxColour normalBackground = view->GetBackgroundColour();

  // The window holding the view in the frame's sizer loses its border.
  wxWindow* body = view;
  while (body->GetParent() != frame) body = body->GetParent();
  // A sizer's GetItem finds only windows it holds directly, which is why the loop climbs to the
  // frame's own child.
  ASSERT_TRUE(frame->GetSizer() && frame->GetSizer()->GetItem(body));

  view->SetFullScreen(true);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_TRUE(view->IsInFullScreen());
  EXPECT_EQ(0, frame->GetSizer()->GetItem(body)->GetBorder());
  EXPECT_TRUE(wxGetApp().viewReady);
  EXPECT_EQ(*wxBLACK, view->GetBackgroundColour());
  ASSERT_TRUE(view->contextMenu->FindItem(pvID_FULLSCREEN_STATUS_BAR));
  EXPECT_EQ(pvID_FULLSCREEN_STATUS_BAR, view->contextMenu->FindItemByPosition(items - 2)->GetId());
  EXPECT_TRUE(view->contextMenu->FindItemByPosition(items - 1)->IsSeparator());
  const wxSize screen = wxGetDisplaySize();
  // The window manager enlarges the window in its own time, so the size is waited for.
  ASSERT_TRUE(pvWaitUntil([&] {
    return view->GetClientSize().x >= screen.x && view->GetClientSize().y >= screen.y;
  })) << view->GetClientSize().x
      << "x" << view->GetClientSize().y;
  pvPumpEvents(100);
  const wxSize client = view->GetClientSize();
  // The fit is limited by height, which assumes a screen at least as wide as 4:3.
  ASSERT_TRUE(pvWaitUntil([&] { return view->displayHeight == client.y; }));
  // Starts at -1, so that the zeros below must come from the call. Zero units mean that the
  // window's own scrolling is off.
  int xUnit = -1, yUnit = -1;
  view->GetScrollPixelsPerUnit(&xUnit, &yUnit);
  EXPECT_EQ(0, xUnit);
  EXPECT_EQ(0, yUnit);

  // Without scroll bars the view scrolls by its viewport.
  EXPECT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  // Takes a screen of at most 1990x1480, so that the picture has room to move by (10, 20).
  view->ScrollTo(10, 20);
  EXPECT_EQ(wxPoint(10, 20), view->viewport.GetPosition());
  EXPECT_EQ(wxSize(std::min(2000, client.x), std::min(1500, client.y)), view->viewport.GetSize());
  view->ScrollTo(100000, 100000);
  // A request past the end stops at the last position: on a 1920x1080 screen that is (80, 420).
  EXPECT_EQ(wxPoint(std::max(0, 2000 - client.x), std::max(0, 1500 - client.y)),
            view->viewport.GetPosition());
  view->ScrollTo(10, 20);
  const size_t before = PaintCount();
  view->Zoom(pvZOOM_FIXED_SCALE, true);
  // Repeated because a zoom may move the viewport, and the readout below counts on (10, 20).
  view->ScrollTo(10, 20);
  ASSERT_TRUE(WaitPaint(before));

  // The mouse readout works there too, and the cursor hides after 3 s.
  wxMouseEvent motion(wxEVT_MOTION);
  motion.SetPosition(wxPoint(100, 100));
  motion.SetEventObject(view);
  view->GetEventHandler()->ProcessEvent(motion);
  // Mouse less centring offset plus viewport position: with no offset, (100, 100) reads as
  // 110,120.
  EXPECT_EQ(wxString::Format("%d,%d / 2000,1500", 100 - view->drawOffset.x + 10,
                             100 - view->drawOffset.y + 20),
            Status(6));
  EXPECT_TRUE(view->cursorTimer.IsRunning());
  // The hidden cursor is a blank pixmap, so GDK's cursor type tells it from a visible one.
  EXPECT_NE(GDK_CURSOR_IS_PIXMAP, gdk_cursor_get_cursor_type(view->GetCursor().GetCursor()));
  // The limit of 5000 leaves room beyond the 3 s of the timer.
  ASSERT_TRUE(pvWaitUntil([&] { return !view->cursorTimer.IsRunning(); }, 5000));
  pvPumpEvents(20);
  EXPECT_EQ(GDK_CURSOR_IS_PIXMAP, gdk_cursor_get_cursor_type(view->GetCursor().GetCursor()));

  view->SetFullScreen(false);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ(2, frame->GetSizer()->GetItem(body)->GetBorder());
  EXPECT_FALSE(view->contextMenu->FindItem(pvID_FULLSCREEN_STATUS_BAR));
  EXPECT_EQ(normalBackground, view->GetBackgroundColour());
  EXPECT_NE(GDK_CURSOR_IS_PIXMAP, gdk_cursor_get_cursor_type(view->GetCursor().GetCursor()));
  // Leaving full screen also takes effect later, so the scroll units are read once the client area
  // has shrunk.
  ASSERT_TRUE(pvWaitUntil([&] { return view->GetClientSize().x < client.x; }));
  view->GetScrollPixelsPerUnit(&xUnit, &yUnit);
  EXPECT_EQ(1, xUnit);
  EXPECT_TRUE(frame->IsShown());
}

TEST_F(pvViewGuiTest, FullScreenTakesThePanesBesideTheViewOutAndPutsThemBack) {
  frame->Action(pvID_PANEL_FILESYSTEM);
  frame->Action(pvID_PANEL_THUMBNAIL);
  struct Split {
    wxSplitterWindow* splitter;
    wxWindow* window1;
    wxWindow* window2;
  };
  std::vector<Split> splits;
  // Climbs from the view to the frame and notes each splitter that is split, with its windows in
  // order.
  for (wxWindow* w = view->GetParent(); w && w != frame; w = w->GetParent())
    if (auto* splitter = wxDynamicCast(w, wxSplitterWindow))
      if (splitter->IsSplit())
        splits.push_back({splitter, splitter->GetWindow1(), splitter->GetWindow2()});
  if (splits.empty()) GTEST_SKIP() << "this main window shows no pane beside the view";

  const wxString path = dir.Join("panes.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  view->SetFullScreen(true);
  for (const Split& split : splits) EXPECT_FALSE(split.splitter->IsSplit());
  // The pane taken out must be the one beside the view, not the view.
  EXPECT_TRUE(view->IsShownOnScreen());

  view->SetFullScreen(false);
  for (const Split& split : splits) {
    EXPECT_TRUE(split.splitter->IsSplit());
    // Both sides are compared, as splitting again with the windows swapped would also count as
    // split.
    EXPECT_EQ(split.window1, split.splitter->GetWindow1());
    EXPECT_EQ(split.window2, split.splitter->GetWindow2());
  }
}

TEST_F(pvViewGuiTest, LeavingFullScreenAfterAFullStartShowsTheWindow) {
  pvApp& app = wxGetApp();
  const wxString path = dir.Join("start.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  // A hidden frame with initState 2 imitates a start straight into full screen; leaving it has to
  // show the window and return initState to 0.
  app.initState = 2;
  frame->Hide();
  view->SetFullScreen(true);
  EXPECT_TRUE(frame->IsFullScreen());
  view->SetFullScreen(false);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(0, app.initState);
}

// The summary's "DateTime" is when the photo was taken where the camera
// said so, and the file's own time only where it did not.
TEST_F(pvViewGuiTest, TheSummarysDateTimeIsWhenThePhotoWasTaken) {
  if (!pvViewHaveExiftool()) GTEST_SKIP() << "exiftool is not installed";
  struct Case {
    const char* name;
    const char* tags;
    const char* line;
  } cases[] = {
      {"taken.jpg", "-ModifyDate='2024:05:06 07:08:09' -DateTimeOriginal='2019:06:15 14:30:00'",
       "DateTime: 2019:06:15 14:30:00"},
      {"changed.jpg", "-ModifyDate='2024:05:06 07:08:09'", "DateTime: 2024:05:06 07:08:09"},
  };
  pvSettings& settings = wxGetApp().settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join(c.name);
    ASSERT_TRUE(pvWritePicture(path, 64, 48));
    const std::string command = std::string("exiftool -q -overwrite_original ") + c.tags + " '" +
                                std::string(path.utf8_str()) + "' >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    ASSERT_TRUE(Locate(path));
    for (wxArrayString& fields : settings.summaryFields) fields.clear();
    settings.summaryFields[FIMD_EXIF_MAIN].push_back("DateTime");
    const std::vector<wxString> lines = view->SummaryLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(c.line, std::string(lines[0].utf8_str()));
  }
}

TEST_F(pvViewGuiTest, SummaryDrawsTheChosenTagsAtItsPosition) {
  const wxString path = dir.Join("summary.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  ASSERT_TRUE(
      FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, view->GetBitmap(), "Comment", "hello summary"));
  pvSettings& settings = wxGetApp().settings;
  for (wxArrayString& fields : settings.summaryFields) fields.clear();
  settings.summaryFields[FIMD_COMMENTS].push_back("Comment");
  settings.summaryFields[FIMD_COMMENTS].push_back("Absent");
  settings.summaryPosition = wxPoint(20, 30);
  settings.summaryColor = wxColour(0, 255, 0);

  wxBitmap canvas(400, 200);
  {
    wxMemoryDC dc(canvas);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    view->DrawSummary(dc);
    const int lineHeight = int(dc.GetTextExtent("dp").GetHeight() * 1.1);
    // The box around the one line there is, with a margin all round.
    const int margin = 20 - view->summaryRect.x;
    EXPECT_GT(margin, 0);
    EXPECT_EQ(30 - margin, view->summaryRect.y);
    EXPECT_EQ(dc.GetTextExtent("Comment: hello summary").GetWidth() + 2 * margin,
              view->summaryRect.width);
    EXPECT_EQ(lineHeight + 2 * margin, view->summaryRect.height);
  }
  const wxImage drawn = canvas.ConvertToImage();
  int green = 0;
  for (int y = 30; y < 60; ++y)
    for (int x = 20; x < 200; ++x)
      if (drawn.GetGreen(x, y) > 128 && drawn.GetRed(x, y) < 100) ++green;
  EXPECT_GT(green, 20);
  EXPECT_EQ(0, drawn.GetGreen(10, 100));

  // On a white picture the box is a translucent dark one.
  wxBitmap light(400, 200);
  {
    wxMemoryDC dc(light);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    view->DrawSummary(dc);
  }
  const wxImage onWhite = light.ConvertToImage();
  const wxPoint corner = view->summaryRect.GetTopLeft() + wxPoint(1, 1);
  EXPECT_LT(onWhite.GetRed(corner.x, corner.y), 140);
  EXPECT_GT(onWhite.GetRed(corner.x, corner.y), 20);
  EXPECT_EQ(255, onWhite.GetRed(10, 150));
}

TEST_F(pvViewGuiTest, FileSizeOfFilesAndArchiveMembers) {
  // 5000 bytes are 4.88 KB of 1024 and the 3000 below are 2.93, so cutting off the fraction would
  // show as 4 and 2 instead of 5 and 3.
  const std::string member(5000, 'x');
  const wxString zip = dir.Join("a.zip");
  const wxString tar = dir.Join("a.tar");
  const wxString gz = dir.Join("b.jpg.gz");
  ASSERT_TRUE(pvWriteZip(zip, {{"in dir/m.jpg", member}}));
  ASSERT_TRUE(pvWriteTar(tar, {{"m.jpg", member}}));
  ASSERT_TRUE(pvWriteGzip(gz, std::string(3000, 'y')));
  // The member is stored with a slash and asked for with a backslash; both must lead to it.
  EXPECT_EQ("5 KB",
            view->FormatFileSize(wxFileSystem::FileNameToURL(zip) + "#zip:in dir\\m.jpg", true));
  EXPECT_EQ("5 KB", view->FormatFileSize(wxFileSystem::FileNameToURL(tar) + "#tar:m.jpg", true));
  EXPECT_EQ("3 KB", view->FormatFileSize(wxFileSystem::FileNameToURL(gz) + "#gzip:", true));
  EXPECT_EQ(pvFormatByteCount(wxFileName::GetSize(zip).GetValue()), view->FormatFileSize(zip));
  // A missing file gives an empty text, not a size of zero, and so does a missing member.
  EXPECT_EQ("", view->FormatFileSize(dir.Join("missing.jpg")));
  EXPECT_EQ("", view->FormatFileSize(wxFileSystem::FileNameToURL(zip) + "#zip:none.jpg", true));
}

TEST_F(pvViewGuiTest, APictureThatDoesNotLoadLeavesAnEmptyViewThatNamesIt) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 300, 200));
  ASSERT_TRUE(Locate(good));
  const wxString broken = dir.Join("broken.png");
  ASSERT_TRUE(pvWriteFile(broken, "not a picture"));
  pvTakeImageMessages();

  EXPECT_FALSE(view->ShowPicture(broken, false, false));
  EXPECT_EQ(nullptr, view->GetBitmap());
  EXPECT_FALSE(view->Zoom(pvZOOM_ORIGINAL, true));
  EXPECT_FALSE(view->Rotate(true));
  EXPECT_FALSE(view->Crop(true));
  // The last picture does not stay on the screen under another name.
  EXPECT_FALSE(view->displayImage.IsOk());
  EXPECT_EQ(broken + " cannot be shown. The file is not a picture or is damaged.", Status(0));
  EXPECT_EQ(view->FormatFileSize(broken), Status(1));
  EXPECT_EQ("", Status(4));
  EXPECT_EQ("", Status(5));
  EXPECT_EQ("", view->DescribePictureSize(false));
  EXPECT_FALSE(view->ShowPicture("", false, false));
}

// Browsing onto a broken file opens no box (the test's dialog hook would
// report one): the view names the file and says why, in the user's words,
// where the picture would be and in the status bar. A cut picture that still
// decodes is shown, with the note in the status bar.
TEST_F(pvViewGuiTest, ABrokenFileSaysWhyInTheViewAndTheStatusBarWithoutABox) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(good, 300, 200));
  ASSERT_TRUE(Locate(good));
  const wxString whole = dir.Join("whole.jpg");
  ASSERT_TRUE(pvWritePicture(whole, 640, 480));
  const std::string jpeg = pvReadFile(whole);
  const struct {
    const char* name;
    std::string content;
    bool shown;
    const char* reason;
  } cases[] = {
      {"text.jpg", "This is a letter, not a picture.\n", false,
       "The file is not a picture or is damaged."},
      {"empty.jpg", "", false, "The file is empty."},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), true,
       "The picture is cut short; its lower part is missing."},
  };
  // The program's own routing, which shows the library's texts in boxes.
  wxGetApp().InstallImageMessageHandler();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = dir.Join(c.name);
    ASSERT_TRUE(pvWriteFile(path, c.content));
    EXPECT_EQ(c.shown, view->ShowPicture(path, false, false));
    EXPECT_EQ(c.reason, view->GetProblem());
    EXPECT_EQ(c.shown, view->displayImage.IsOk());
    if (c.shown) {
      EXPECT_EQ(path + ": " + c.reason, Status(0));
      continue;
    }
    EXPECT_EQ(path + " cannot be shown. " + c.reason, Status(0));
    // The placeholder draws the name and the reason on the background.
    const wxSize client = view->GetClientSize();
    wxBitmap canvas(client);
    {
      wxMemoryDC dc(canvas);
      dc.SetBackground(wxBrush(view->GetBackgroundColour()));
      dc.Clear();
      view->OnDraw(dc);
    }
    const wxImage drawn = canvas.ConvertToImage();
    const wxColour back = view->GetBackgroundColour();
    int written = 0;
    for (int y = 0; y < drawn.GetHeight(); ++y)
      for (int x = 0; x < drawn.GetWidth(); ++x)
        if (std::abs(drawn.GetRed(x, y) - back.Red()) > 60) ++written;
    EXPECT_GT(written, 50);
  }
  pvSetImageMessageHandler(nullptr);
  pvSetDecodeFailureHandler(nullptr);
}

}  // namespace
