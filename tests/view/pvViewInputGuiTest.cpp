// The picture view's input: wheel, keys, mouse, popup menu, and the handler
// the main window's panes share, in the real main window.

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/pvApp.h"
#include "browse/pvGenericDirCtrl.h"
#include "browse/pvMultipleScrolled.h"
#include "browse/pvVirtualDirCtrl.h"
#include "engine/pvLoadThread.h"
#include "engine/pvTrace.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "pvViewTestSupport.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "view/pvScrollHandler.h"
#include "view/pvSingleScrolled.h"
#include "view/pvViewHost.h"
#include "view/pvViewMath.h"

namespace {

// Stands in for the main window as the view's host: records the commands,
// runs none of them, and answers the rest as the main window does.
class RecordingHost : public pvViewHost {
 public:
  explicit RecordingHost(pvFrame* frame) : frame(frame) {}
  bool Action(int id, const wxString&, const wxString&) override {
    ids.push_back(id);
    return answer;
  }
  bool IsFullScreen() const override { return frame->IsFullScreen(); }
  wxString CurrentLocation(bool location, bool wantFile) const override {
    return frame->CurrentLocation(location, wantFile);
  }
  pvFrame* frame;
  std::vector<int> ids;
  bool answer = true;
};

// Catches the main window's quit command so that the test's window stays.
class QuitCatcher : public wxEvtHandler {
 public:
  QuitCatcher() { Bind(wxEVT_MENU, &QuitCatcher::OnMenu, this, pvID_QUIT); }
  int quits = 0;

 private:
  void OnMenu(wxCommandEvent&) { ++quits; }
};

class pvViewInputGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    pvApp& app = wxGetApp();
    ResetSettings(&app.settings);
    app.initState = 0;
    app.viewReady = true;
    app.executingCommand = false;
    frame = pvTestMakeFrame();
    ASSERT_TRUE(frame);
    view = frame->pictureView;
    ASSERT_TRUE(view);
    frame->Show();
    pvWaitUntil([&] { return frame->IsShownOnScreen(); });
    app.SetModified(false);
  }

  void TearDown() override {
    pvApp& app = wxGetApp();
    app.StopLoadThread();
    pvSetTraceSink({});
    pvSetTraceEnabled(false);
    if (view) view->host = frame;
    if (frame && frame->IsFullScreen()) frame->ShowFullScreen(false);
    pvTestDestroyFrame();
    ResetSettings(&app.settings);
    app.initState = 0;
    app.executingCommand = false;
  }

  bool SizeView(int w, int h) {
    const wxSize want(w, h);
    for (int attempt = 0; attempt < 5 && view->GetClientSize() != want; ++attempt) {
      frame->SetSize(frame->GetSize() + want - view->GetClientSize());
      pvWaitUntil([&] { return view->GetClientSize() == want; }, 2000);
    }
    pvPumpEvents(30);
    return view->GetClientSize() == want;
  }

  void StartLoader() {
    pvApp& app = wxGetApp();
    app.loaderStopRequest = false;
    app.loadThread = new pvLoadThread(frame, &app);
    if (!app.loadThread->Start(30)) {
      delete app.loadThread;
      app.loadThread = nullptr;
    }
  }

  // Pictures decoded whole, not for the window, so that they scroll at 100 %.
  void DecodeWhole() { wxGetApp().settings.loadCompletely = true; }

  // The way the program shows a picture: the main window locates it.
  bool Locate(const wxString& path) {
    frame->Action(pvID_LOCATE, path);
    return pvWaitUntil([&] { return view->GetLocation() == path && view->GetBitmap(); });
  }

  // A folder of `count` pictures a.png, b.png, ...; returns their paths.
  std::vector<wxString> MakeFolder(int count, int width = 300, int height = 200) {
    std::vector<wxString> paths;
    const wxString folder = dir.MakeDir("pictures");
    for (int i = 0; i < count; ++i) {
      const wxString path = folder + "/" + wxString(wxUniChar('a' + i)) + ".png";
      EXPECT_TRUE(pvWritePicture(path, width, height));
      paths.push_back(path);
    }
    return paths;
  }

  void Wheel(int rotation, bool ctrl, wxPoint at = wxPoint(100, 100)) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    event.m_controlDown = ctrl;
    event.SetPosition(at);
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
  }

  void Button(wxEventType type, wxPoint at, bool ctrl) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_controlDown = ctrl;
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
  }
  // A motion with the left button down.
  void Move(wxPoint to) {
    wxMouseEvent event(wxEVT_MOTION);
    event.SetPosition(to);
    event.m_leftDown = true;
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
  }
  void Drag(wxPoint from, wxPoint to, bool ctrl) {
    Button(wxEVT_LEFT_DOWN, from, ctrl);
    Button(wxEVT_LEFT_UP, to, ctrl);
  }

  // Sends a key down as the toolkit would to the window in focus.
  bool Key(wxWindow* window, int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
  }

  // Gives the view the keyboard as a click would.
  void FocusView() {
    frame->Raise();
    view->SetFocus();
    pvWaitUntil([&] { return wxWindow::FindFocus() == view; }, 2000);
    pvPumpEvents(50);
  }

  // The picture pixel (in working-bitmap pixels) under client point `m`.
  wxRealPoint PixelUnder(wxPoint m) {
    const wxPoint start =
        view->IsInFullScreen() ? view->viewport.GetPosition() : view->GetViewStart();
    const wxPoint offset =
        pvCentreOffset(wxSize(view->displayWidth, view->displayHeight), view->GetClientSize());
    return wxRealPoint((start.x + m.x - offset.x) * 10000.0 / view->scale,
                       (start.y + m.y - offset.y) * 10000.0 / view->scale);
  }

  pvFrame* frame = nullptr;
  pvSingleScrolled* view = nullptr;
  pvTempDir dir;
};

TEST_F(pvViewInputGuiTest, CtrlWheelZoomsAboutTheMouseAndNeverScrollsPastThePicture) {
  DecodeWhole();
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("big.png");
  ASSERT_TRUE(pvWritePicture(path, 2000, 1500));
  ASSERT_TRUE(Locate(path));
  const wxPoint mice[] = {{400, 300}, {10, 20}, {790, 590}, {123, 456}};
  for (const wxPoint& mouse : mice) {
    SCOPED_TRACE(testing::Message() << "mouse " << mouse.x << "," << mouse.y);
    ASSERT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
    view->ScrollTo(600, 400);
    pvPumpEvents(20);
    ASSERT_EQ(wxPoint(600, 400), view->GetViewStart());
    // Up zooms in by ten points, down zooms out; each keeps the point.
    const struct {
      int rotation;
      double scale;
    } steps[] = {{120, 11000}, {120, 12000}, {-120, 11000}, {-120, 10000}, {-120, 9000}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.scale);
      const wxRealPoint before = PixelUnder(mouse);
      Wheel(step.rotation, true, mouse);
      pvPumpEvents(20);
      ASSERT_DOUBLE_EQ(step.scale, view->scale);
      const wxRealPoint after = PixelUnder(mouse);
      EXPECT_NEAR(before.x, after.x, 2.0);
      EXPECT_NEAR(before.y, after.y, 2.0);
      const wxPoint start = view->GetViewStart();
      EXPECT_GE(start.x, 0);
      EXPECT_GE(start.y, 0);
      EXPECT_LE(start.x, view->displayWidth - view->GetClientSize().x);
      EXPECT_LE(start.y, view->displayHeight - view->GetClientSize().y);
    }
  }
  EXPECT_EQ(" 90%", frame->GetStatusBar()->GetStatusText(5));

  // Out until the picture is smaller than the window: it is centred, the
  // scroll position stays at the origin.
  while (view->displayWidth >= 800) Wheel(-120, true, {700, 500});
  pvPumpEvents(20);
  EXPECT_EQ(wxPoint(0, 0), view->GetViewStart());
  // And in again about the corner of the window: nothing past the picture.
  for (int i = 0; i < 4; ++i) Wheel(120, true, {799, 599});
  pvPumpEvents(20);
  EXPECT_LE(view->GetViewStart().x, view->displayWidth - view->GetClientSize().x);
}

TEST_F(pvViewInputGuiTest, CtrlWheelInFullScreenMovesTheViewportAboutTheMouse) {
  DecodeWhole();
  const wxString path = dir.Join("full.png");
  ASSERT_TRUE(pvWritePicture(path, 4000, 3000));
  ASSERT_TRUE(Locate(path));
  view->SetFullScreen(true);
  pvWaitUntil([&] { return view->GetClientSize().x >= wxGetDisplaySize().x; });
  pvPumpEvents(100);
  ASSERT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  view->ScrollTo(1000, 800);
  const wxPoint mouse(300, 200);
  const wxRealPoint before = PixelUnder(mouse);
  Wheel(120, true, mouse);
  EXPECT_DOUBLE_EQ(11000.0, view->scale);
  const wxRealPoint after = PixelUnder(mouse);
  EXPECT_NEAR(before.x, after.x, 2.0);
  EXPECT_NEAR(before.y, after.y, 2.0);
}

TEST_F(pvViewInputGuiTest, WheelSendsNextAndPreviousAndGathersTouchpadDeltas) {
  const wxString path = dir.Join("one.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  RecordingHost host(frame);
  view->host = &host;

  Wheel(-120, false);
  Wheel(120, false);
  EXPECT_EQ((std::vector<int>{pvID_NEXT_IN_DIR, pvID_PREV_IN_DIR}), host.ids);

  // A touchpad brings tenths of a notch: nine of them are not yet a step,
  // the tenth is, and the rest of the swipe is not another.
  host.ids.clear();
  for (int i = 0; i < 9; ++i) Wheel(-12, false);
  EXPECT_TRUE(host.ids.empty());
  Wheel(-12, false);
  EXPECT_EQ(std::vector<int>{pvID_NEXT_IN_DIR}, host.ids);
  for (int i = 0; i < 5; ++i) Wheel(-12, false);
  EXPECT_EQ(std::vector<int>{pvID_NEXT_IN_DIR}, host.ids);

  // With Ctrl the gathered deltas zoom instead.
  host.ids.clear();
  for (int i = 0; i < 10; ++i) Wheel(12, true);
  EXPECT_EQ(std::vector<int>{pvID_ZOOM_IN}, host.ids);
}

TEST_F(pvViewInputGuiTest, WheelAndPageKeysStepThroughTheFolder) {
  const std::vector<wxString> pictures = MakeFolder(3);
  ASSERT_TRUE(Locate(pictures[0]));
  Wheel(-120, false);
  ASSERT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[1]; }))
      << view->GetLocation();
  Wheel(120, false);
  ASSERT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[0]; }))
      << view->GetLocation();

  // Typed for real with the keyboard in the view, where start-up puts it
  // before it yields once (which takes the toolkit's focus away for a
  // moment).
  FocusView();
  wxSafeYield(nullptr, true);
  pvPumpEvents(100);
  wxUIActionSimulator sim;
  sim.Char(WXK_PAGEDOWN);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[1]; }, 3000))
      << view->GetLocation();
  sim.Char(WXK_END);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[2]; }, 3000))
      << view->GetLocation();
  sim.Char(WXK_PAGEUP);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[1]; }, 3000))
      << view->GetLocation();
  sim.Char(WXK_HOME);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[0]; }, 3000))
      << view->GetLocation();
  EXPECT_EQ(view, wxWindow::FindFocus());

  // With the keyboard in the folder tree, the page keys step too.
  frame->Action(pvID_PANEL_FILESYSTEM);
  wxWindow* tree = frame->dirCtrl->GetTreeCtrl();
  pvPumpEvents(100);
  tree->SetFocus();
  ASSERT_TRUE(pvWaitUntil([&] { return wxWindow::FindFocus() == tree; }, 2000));
  sim.Char(WXK_PAGEDOWN);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[1]; }, 3000))
      << view->GetLocation();
  sim.Char(WXK_PAGEUP);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[0]; }, 3000))
      << view->GetLocation();
  EXPECT_EQ(tree, wxWindow::FindFocus());
}

TEST_F(pvViewInputGuiTest, ArrowsScrollALargePictureBeforeTheyChangePictures) {
  DecodeWhole();
  ASSERT_TRUE(SizeView(800, 600));
  const std::vector<wxString> pictures = MakeFolder(2, 2400, 400);
  ASSERT_TRUE(Locate(pictures[0]));
  RecordingHost host(frame);
  view->host = &host;

  // Fitted, nothing scrolls: the arrows move in the tree.
  struct Case {
    int key, id;
  } fitted[] = {{WXK_RIGHT, pvID_MOVE_RIGHT},
                {WXK_LEFT, pvID_MOVE_LEFT},
                {WXK_UP, pvID_MOVE_UP},
                {WXK_DOWN, pvID_MOVE_DOWN}};
  for (const Case& c : fitted) {
    SCOPED_TRACE(c.key);
    host.ids.clear();
    EXPECT_TRUE(Key(view, c.key));
    EXPECT_EQ(std::vector<int>{c.id}, host.ids);
  }

  // At 100 % the picture is wider than the window: Right and Left are the
  // window's (they scroll it), Up and Down still move in the tree.
  ASSERT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  pvPumpEvents(20);
  host.ids.clear();
  EXPECT_FALSE(view->NavigateByKey(wxKeyEvent(wxEVT_KEY_DOWN)));
  view->ScrollTo(0, 0);
  FocusView();
  wxUIActionSimulator sim;
  sim.Char(WXK_RIGHT);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetViewStart().x > 0; }, 2000));
  EXPECT_TRUE(host.ids.empty());
  EXPECT_EQ(pictures[0], view->GetLocation());
  host.ids.clear();
  Key(view, WXK_DOWN);
  EXPECT_EQ(std::vector<int>{pvID_MOVE_DOWN}, host.ids);

  // In full screen there are no scroll bars: the arrows step.
  view->SetFullScreen(true);
  pvPumpEvents(100);
  host.ids.clear();
  Key(view, WXK_RIGHT);
  Key(view, WXK_UP);
  EXPECT_EQ((std::vector<int>{pvID_NEXT_IN_DIR, pvID_PREV_IN_DIR}), host.ids);

  // For real: Right in full screen shows the next picture.
  view->host = frame;
  FocusView();
  sim.Char(WXK_RIGHT);
  EXPECT_TRUE(pvWaitUntil([&] { return view->GetLocation() == pictures[1]; }, 3000))
      << view->GetLocation();
}

TEST_F(pvViewInputGuiTest, ADragPansAsThePointerMovesAndStoresLeftTop) {
  DecodeWhole();
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("pan.png");
  ASSERT_TRUE(pvWritePicture(path, 3000, 2400));
  ASSERT_TRUE(Locate(path));
  ASSERT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  view->ScrollTo(500, 400);
  pvPumpEvents(20);
  pvSettings& settings = wxGetApp().settings;

  // 100 pixels to the left: the picture follows the hand while it moves.
  Button(wxEVT_LEFT_DOWN, {400, 300}, false);
  EXPECT_EQ(wxPoint(500, 400), view->GetViewStart());
  Move({350, 280});
  EXPECT_EQ(wxPoint(550, 420), view->GetViewStart());
  Move({300, 300});
  EXPECT_EQ(wxPoint(600, 400), view->GetViewStart());
  Button(wxEVT_LEFT_UP, {300, 300}, false);
  EXPECT_EQ(wxPoint(600, 400), view->GetViewStart());
  EXPECT_EQ(wxPoint(600, 400), settings.leftTop);

  // Past the edge the window stops at it; the setting keeps the request.
  Drag({100, 100}, {700, 600}, false);
  EXPECT_EQ(wxPoint(0, 0), view->GetViewStart());
  EXPECT_EQ(wxPoint(0, -100), settings.leftTop);

  // In full screen the viewport moves, kept on the picture.
  view->SetFullScreen(true);
  pvWaitUntil([&] { return view->GetClientSize().x >= wxGetDisplaySize().x; });
  pvPumpEvents(100);
  ASSERT_TRUE(view->Zoom(pvZOOM_ORIGINAL, true));
  view->ScrollTo(0, 0);
  Button(wxEVT_LEFT_DOWN, {400, 300}, false);
  Move({350, 280});
  EXPECT_EQ(wxPoint(50, 20), view->viewport.GetPosition());
  Button(wxEVT_LEFT_UP, {300, 250}, false);
  EXPECT_EQ(wxPoint(100, 50), view->viewport.GetPosition());
  EXPECT_EQ(wxPoint(100, 50), settings.leftTop);
  Drag({0, 0}, {500, 500}, false);
  EXPECT_EQ(wxPoint(0, 0), view->viewport.GetPosition());
}

TEST_F(pvViewInputGuiTest, CtrlDragCropsToTheMarkedPartAndAClickChangesNothing) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("crop.png");
  ASSERT_TRUE(pvWritePicture(path, 640, 480));
  struct Case {
    const char* name;
    wxPoint from, to;
    wxSize size;
    const char* colours;
  } cases[] = {
      // Drawn at 100 %, centred at (80, 60): the top-left quarter.
      {"top left quarter", {80, 60}, {400, 300}, {320, 240}, "red red red red"},
      {"dragged backwards", {720, 540}, {400, 300}, {320, 240}, "white white white white"},
      // Starting outside the picture: cut to it.
      {"from outside", {0, 0}, {400, 300}, {320, 240}, "red red red red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(view->ShowPicture(path, false, false));
    pvPumpEvents(20);
    ASSERT_DOUBLE_EQ(10000.0, view->scale);
    Drag(c.from, c.to, true);
    EXPECT_EQ(c.size, wxSize(view->bitmapWidth, view->bitmapHeight));
    EXPECT_EQ(c.colours, pvViewQuadrants(view->GetBitmap()));
    EXPECT_EQ(pvZOOM_FIT, -1);
    EXPECT_EQ(800, view->displayWidth);  // fitted to the window
  }

  // A Ctrl-click marks nothing: picture, selection and scale stay.
  ASSERT_TRUE(view->ShowPicture(path, false, false));
  view->Zoom(1000, true);
  FIBITMAP* shown = view->GetBitmap();
  const wxRect selection = view->selection;
  Drag({300, 300}, {300, 300}, true);
  EXPECT_EQ(shown, view->GetBitmap());
  EXPECT_EQ(selection, view->selection);
  EXPECT_DOUBLE_EQ(11000.0, view->scale);
  // Nor does a drag wholly beside the picture.
  Drag({0, 0}, {40, 30}, true);
  EXPECT_EQ(shown, view->GetBitmap());
  EXPECT_EQ(selection, view->selection);
}

TEST_F(pvViewInputGuiTest, ACropOnAReducedPictureIsMadeAgainOfTheOriginalPixels) {
  ASSERT_TRUE(SizeView(800, 600));
  const wxString path = dir.Join("large.jpg");
  ASSERT_TRUE(pvWritePicture(path, 4000, 3000));
  StartLoader();
  ASSERT_TRUE(wxGetApp().loadThread);
  ASSERT_TRUE(Locate(path));
  ASSERT_EQ(wxSize(800, 600), wxSize(view->bitmapWidth, view->bitmapHeight));
  // Let the loader's window-sized picture arrive first.
  pvPumpEvents(1500);

  // The top-left quarter of what is shown...
  Drag({0, 0}, {400, 300}, true);
  EXPECT_EQ(wxRect(0, 0, 5000, 5000), view->selection);
  // ...becomes the top-left quarter of the 4000 x 3000 original once the
  // full picture has been decoded in the background.
  ASSERT_TRUE(pvWaitUntil([&] { return view->bitmapWidth == 2000; }, 20000))
      << view->bitmapWidth << "x" << view->bitmapHeight;
  EXPECT_EQ(1500, view->bitmapHeight);
  EXPECT_EQ("red red red red", pvViewQuadrants(view->GetBitmap()));

  // A second crop marks a part of that part: the right half of it, made
  // again of the original, is the right half of the top-left quarter.
  Drag({400, 0}, {800, 600}, true);
  EXPECT_EQ(wxRect(2500, 0, 2500, 5000), view->selection);
  view->ShowPicture(path, false, true);
  EXPECT_EQ(wxSize(1000, 1500), wxSize(view->bitmapWidth, view->bitmapHeight));
}

TEST_F(pvViewInputGuiTest, ThePopupMenuHoldsTheCommandsInTheirStates) {
  pvApp& app = wxGetApp();
  wxMenu* menu = view->contextMenu;
  ASSERT_TRUE(menu);
  std::vector<int> ids;
  for (wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->GetId());
  std::vector<int> expected = {pvID_SLIDE_SHOW, wxID_SEPARATOR, pvID_PREV_IN_DIR, pvID_NEXT_IN_DIR,
                               pvID_FIRST_IN_DIR, pvID_LAST_IN_DIR, wxID_SEPARATOR, 6000,
                               pvID_POPUP_EDIT, pvID_POPUP_VIEW, wxID_SEPARATOR, pvID_EXPLORE,
                               // The two external tools every new setting starts with.
                               pvID_EXTERNAL_EDITOR, pvID_TOOL_FIRST, pvID_TOOL_FIRST + 1,
                               wxID_SEPARATOR, pvID_SET_WALLPAPER, pvID_NONE_WALLPAPER,
                               pvID_BACKGROUND_COLOR, wxID_SEPARATOR, pvID_PROPERTIES,
                               pvID_METADATA, pvID_SUMMARY, wxID_SEPARATOR, pvID_QUIT};
  EXPECT_EQ(expected, ids);
  EXPECT_EQ("&Slide Show\tSPACE", menu->GetLabel(pvID_SLIDE_SHOW));
  EXPECT_EQ("S&ummary\t`", menu->GetLabel(pvID_SUMMARY));
  EXPECT_EQ("Zoom &Extend\t\\", menu->GetLabel(pvID_ZOOM_EXTEND));
  EXPECT_EQ("Pa&ge Setup", menu->GetLabel(pvID_PAGE_SETUP));
  EXPECT_EQ("&Reload\tF5", menu->GetLabel(pvID_RELOAD));
  EXPECT_EQ("&Scale", menu->GetLabel(pvID_SCALE));
  EXPECT_EQ(frame->CanSetTransparent(), menu->FindItem(pvID_OPACITY) != nullptr);
  EXPECT_TRUE(menu->FindItem(pvID_SUMMARY)->IsCheckable());

  // Save follows the modified flag, Save As the file-selected flag.
  EXPECT_FALSE(menu->IsEnabled(pvID_SAVE));
  app.SetModified(true);
  EXPECT_TRUE(menu->IsEnabled(pvID_SAVE));
  app.SetModified(false);
  EXPECT_FALSE(menu->IsEnabled(pvID_SAVE));
  app.SetFileSelected(true);
  EXPECT_TRUE(menu->IsEnabled(pvID_SAVE_AS));
  app.SetFileSelected(false);
  EXPECT_FALSE(menu->IsEnabled(pvID_SAVE_AS));
  // Summary's check follows the command.
  frame->Action(pvID_SUMMARY);
  EXPECT_TRUE(menu->IsChecked(pvID_SUMMARY));

  // Built again (a change of language), it keeps the states.
  app.SetModified(true);
  frame->RebuildTexts();
  menu = view->contextMenu;
  EXPECT_TRUE(menu->IsEnabled(pvID_SAVE));
  EXPECT_FALSE(menu->IsEnabled(pvID_SAVE_AS));
  EXPECT_TRUE(menu->IsChecked(pvID_SUMMARY));
  frame->Action(pvID_SUMMARY);
  EXPECT_FALSE(menu->IsChecked(pvID_SUMMARY));
  app.SetModified(false);

  // The external tools go after "External Editor", and can be taken out.
  view->InsertToolItems(wxArrayString{2, std::vector<wxString>{"Gimp", "Viewer"}.data()});
  EXPECT_EQ(pvID_TOOL_FIRST, menu->FindItemByPosition(13)->GetId());
  EXPECT_EQ("Open with Gimp", menu->FindItemByPosition(13)->GetItemLabel());
  EXPECT_EQ(pvID_TOOL_FIRST + 1, menu->FindItemByPosition(14)->GetId());
  EXPECT_TRUE(menu->FindItemByPosition(15)->IsSeparator());
  view->RemoveToolItems();
  EXPECT_FALSE(menu->FindItem(pvID_TOOL_FIRST));
  EXPECT_EQ(expected.size() - 2, menu->GetMenuItemCount());
}

TEST_F(pvViewInputGuiTest, PopupCommandsReachTheDispatcherOnce) {
  // The view's handler sends them on; a command the dispatcher does not take
  // goes to the window, never back to the main window's own menu handling.
  RecordingHost host(frame);
  pvScrollHandler::Uninstall(view);
  pvScrollHandler::Install(view, &host);
  for (int id : {pvID_PAGE_SETUP, pvID_NEXT_IN_DIR, pvID_SUMMARY}) {
    SCOPED_TRACE(id);
    host.ids.clear();
    wxCommandEvent choose(wxEVT_MENU, id);
    choose.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(std::vector<int>{id}, host.ids);
  }
  host.answer = false;
  host.ids.clear();
  wxCommandEvent refused(wxEVT_MENU, pvID_PAGE_SETUP);
  refused.SetEventObject(view);
  view->GetEventHandler()->ProcessEvent(refused);
  EXPECT_EQ(std::vector<int>{pvID_PAGE_SETUP}, host.ids);
  pvScrollHandler::Uninstall(view);
  pvScrollHandler::Install(view, frame);
}

TEST_F(pvViewInputGuiTest, TheSharedHandlerTakesKeypadZoomEscapeAndFullScreenClicks) {
  RecordingHost host(frame);
  auto* pane = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(50, 50));
  std::vector<int> reached;  // what the window itself saw
  pane->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { reached.push_back(e.GetKeyCode()); });
  pane->Bind(wxEVT_LEFT_DCLICK, [&](wxMouseEvent&) { reached.push_back(-1); });
  pane->Bind(wxEVT_MIDDLE_UP, [&](wxMouseEvent&) { reached.push_back(-2); });
  pvScrollHandler::Install(pane, &host);

  struct Case {
    int key, id;
  } keys[] = {{WXK_NUMPAD_ADD, pvID_ZOOM_IN},
              {WXK_NUMPAD_SUBTRACT, pvID_ZOOM_OUT},
              {WXK_NUMPAD_MULTIPLY, pvID_ZOOM_100},
              {WXK_NUMPAD_DIVIDE, pvID_ZOOM_FIT},
              {WXK_ESCAPE, pvID_ESCAPE},
              {WXK_PAGEDOWN, 0},
              {'A', 0}};
  for (const Case& c : keys) {
    SCOPED_TRACE(c.key);
    host.ids.clear();
    reached.clear();
    Key(pane, c.key);
    EXPECT_EQ(c.id ? std::vector<int>{c.id} : std::vector<int>{}, host.ids);
    EXPECT_EQ(c.id ? std::vector<int>{} : std::vector<int>{c.key}, reached);
  }
  // A command the dispatcher refuses goes on to the window.
  host.answer = false;
  reached.clear();
  Key(pane, WXK_ESCAPE);
  EXPECT_EQ(std::vector<int>{WXK_ESCAPE}, reached);
  host.answer = true;

  host.ids.clear();
  reached.clear();
  for (wxEventType type : {wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_UP}) {
    wxMouseEvent click(type);
    click.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_EQ((std::vector<int>{pvID_FULL_SCREEN, pvID_FULL_SCREEN}), host.ids);
  EXPECT_TRUE(reached.empty());

  pvScrollHandler::Uninstall(pane);
  EXPECT_EQ(pane, pane->GetEventHandler());
  pane->Destroy();

  // The main window put one on each of its four panes.
  for (wxWindow* window :
       {static_cast<wxWindow*>(frame->dirCtrl->GetTreeCtrl()),
        static_cast<wxWindow*>(frame->archiveCtrl), static_cast<wxWindow*>(frame->pictureView),
        static_cast<wxWindow*>(frame->thumbnailPanel)})
    EXPECT_TRUE(dynamic_cast<pvScrollHandler*>(window->GetEventHandler()));
}

TEST_F(pvViewInputGuiTest, TypedKeysInTheViewZoomAndRunTheShow) {
  ASSERT_TRUE(SizeView(800, 600));
  const std::vector<wxString> pictures = MakeFolder(2);
  ASSERT_TRUE(Locate(pictures[0]));
  FocusView();
  wxUIActionSimulator sim;
  sim.Char(WXK_NUMPAD_ADD);
  EXPECT_TRUE(pvWaitUntil([&] { return view->scale == 11000; }, 2000)) << view->scale;
  sim.Char(WXK_NUMPAD_MULTIPLY);
  EXPECT_TRUE(pvWaitUntil([&] { return view->scale == 10000; }, 2000)) << view->scale;
  sim.Char(WXK_NUMPAD_SUBTRACT);
  EXPECT_TRUE(pvWaitUntil([&] { return view->scale == 9000; }, 2000)) << view->scale;
  sim.Char(WXK_NUMPAD_DIVIDE);
  EXPECT_TRUE(pvWaitUntil([&] { return view->scale == 26666; }, 2000)) << view->scale;
  EXPECT_EQ("266%", frame->GetStatusBar()->GetStatusText(5));

  // Space starts the show from the view (no interval asked here), and
  // pauses it.
  wxGetApp().executingCommand = true;
  sim.Char(WXK_SPACE);
  EXPECT_TRUE(pvWaitUntil([&] { return frame->slideShowRunning; }, 3000));
  FocusView();
  sim.Char(WXK_SPACE);
  EXPECT_TRUE(pvWaitUntil([&] { return frame->slideShowPaused; }, 3000));
}

TEST_F(pvViewInputGuiTest, TheMainKeyboardsZoomKeysZoomAsTheKeypadsDo) {
  ASSERT_TRUE(SizeView(800, 600));
  const std::vector<wxString> pictures = MakeFolder(1);
  ASSERT_TRUE(Locate(pictures[0]));
  FocusView();
  wxUIActionSimulator sim;
  // As a US keyboard types them: "+" is Shift and "=", "*" Shift and "8".
  struct Key {
    int key, modifiers;
    double scale;
  } keys[] = {
      {'=', wxMOD_SHIFT, 11000},
      {'8', wxMOD_SHIFT, 10000},
      {'-', wxMOD_NONE, 9000},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << char(k.key) << " modifiers " << k.modifiers);
    sim.Char(k.key, k.modifiers);
    EXPECT_TRUE(pvWaitUntil([&] { return view->scale == k.scale; }, 2000)) << view->scale;
  }
}

TEST_F(pvViewInputGuiTest, EscapeStopsAShowLeavesFullScreenOrQuits) {
  const std::vector<wxString> pictures = MakeFolder(2);
  ASSERT_TRUE(Locate(pictures[0]));
  auto* catcher = new QuitCatcher;
  frame->PushEventHandler(catcher);
  wxUIActionSimulator sim;

  // A running show stops, and leaves full screen with it.
  wxGetApp().executingCommand = true;
  ASSERT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  wxGetApp().executingCommand = false;
  ASSERT_TRUE(frame->slideShowRunning);
  FocusView();
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(
      pvWaitUntil([&] { return !frame->slideShowRunning && !frame->IsFullScreen(); }, 5000));
  EXPECT_EQ(0, catcher->quits);

  // Full screen without a show: left.
  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  ASSERT_TRUE(frame->IsFullScreen());
  FocusView();
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(pvWaitUntil([&] { return !frame->IsFullScreen(); }, 3000));
  pvPumpEvents(100);
  EXPECT_EQ(0, catcher->quits);

  // The normal window: as "Quit".
  FocusView();
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(pvWaitUntil([&] { return catcher->quits == 1; }, 3000));
  frame->PopEventHandler(true);
}

TEST_F(pvViewInputGuiTest, TheShownFileIsDraggedOutAsAFileButNoArchiveMember) {
  const wxString path = dir.Join("drag me.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ASSERT_TRUE(Locate(path));
  std::unique_ptr<wxDataObject> data(view->CreateDragData());
  ASSERT_TRUE(data);
  auto* files = dynamic_cast<wxFileDataObject*>(data.get());
  ASSERT_TRUE(files);
  EXPECT_EQ(wxArrayString(1, &path), files->GetFilenames());
  // Offered to other programs as a URI list, which file managers take.
  std::vector<wxDataFormat> formats(data->GetFormatCount());
  data->GetAllFormats(formats.data());
  bool uriList = false;
  for (const wxDataFormat& format : formats)
    if (format.GetId() == "text/uri-list" || format == wxDF_FILENAME) uriList = true;
  EXPECT_TRUE(uriList);
  const size_t size = data->GetDataSize(wxDF_FILENAME);
  std::string bytes(size, '\0');
  ASSERT_TRUE(data->GetDataHere(wxDF_FILENAME, bytes.data()));
  EXPECT_NE(std::string::npos, bytes.find("file://")) << bytes;
  EXPECT_NE(std::string::npos, bytes.find("drag%20me.png")) << bytes;

  const wxString zip = dir.Join("a.zip");
  ASSERT_TRUE(pvWriteZip(zip, {{"m.png", pvReadFile(path)}}));
  view->ShowPicture(wxFileSystem::FileNameToURL(zip) + "#zip:m.png", true, false);
  EXPECT_EQ(nullptr, view->CreateDragData());
}

}  // namespace
