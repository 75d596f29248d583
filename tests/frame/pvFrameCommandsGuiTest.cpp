/*
 * Drives the main window's view, rotation, zoom, summary and slide show commands by the different
 * ways a command can arrive, and checks the settings, menus, status text and picture view that
 * result. A test writes a picture to disk, shows it with ShowPicture, sends a command with Run or
 * Action and then reads the frame, its pictureView and wxGetApp().settings. Dialogs are answered
 * by an expectation that wxTEST_DIALOG puts around the command. Work that a command leaves to
 * later events, such as quitting or ending a slide show, needs events to be pumped before it can
 * be checked.
 */
#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/slider.h>
#include <wx/splash.h>
#include <wx/uiaction.h>

#include "browse/pvGenericDirCtrl.h"
#include "dialogs/pvDialogExpectations.h"
#include "engine/pvImageEngine.h"
#include "pvFrameCommandsTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvViewMath.h"

#include "app/pvPositionDialog.h"

namespace {

// pvRoute::tool is left out because Run reports a failure when the toolbar has no tool with the
// id.
const pvRoute kMenuRoutes[] = {pvRoute::action, pvRoute::menu, pvRoute::popup};

// Finds the first splash window that is still alive. wxWidgets deletes top-level windows late, so
// a splash that has closed itself can stay in wxTopLevelWindows for a while; IsBeingDeleted keeps
// it from counting as shown.
wxSplashScreen* FindSplash() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* splash = dynamic_cast<wxSplashScreen*>(window))
      if (!splash->IsBeingDeleted()) return splash;
  return nullptr;
}

}  // namespace

class pvFrameViewCommandsTest : public pvFrameCommandsTest {};

TEST_F(pvFrameViewCommandsTest, IdsThatAreNoCommandsAnswerFalseAndChangeNothing) {
  const int ids[] = {6015, 6016, 6020, 6034, 6044, 6048, 6059, 6066, 6068, 6077,
                     6086, 6087, 6094, 6000, 6098, 6107, 5006, 5014, 0,    -1};
  // An unknown id must fall through the dispatcher to a false result. The two checks after the
  // loop make sure that none of the ids reached the code that quits.
  for (int id : ids) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(frame->Action(id));
  }
  EXPECT_FALSE(wxGetApp().quitting);
  EXPECT_FALSE(wxPendingDelete.Member(frame));
}

TEST_F(pvFrameViewCommandsTest, ViewOptionsAndFiltersSetTheirSettingsFromEveryRoute) {
  // A reference, not a copy, so that each read below sees what the command has just stored.
  pvSettings& settings = wxGetApp().settings;
  wxMenuBar* bar = frame->GetMenuBar();
  struct Style {
    int id, style;
  };
  const Style styles[] = {{pvID_STYLE_FIT, -1},
                          {pvID_STYLE_EXTEND, -2},
                          {pvID_STYLE_FIXED_SCALE, -4},
                          {pvID_STYLE_AUTO_FIT, -3}};
  for (pvRoute route : kMenuRoutes) {
    SCOPED_TRACE(pvRouteName(route));
    for (const Style& s : styles) {
      // 0 is none of the four expected styles, so a command that stored nothing would fail the
      // comparison.
      settings.fixedStyle = 0;
      EXPECT_TRUE(Run(s.id, route));
      EXPECT_EQ(s.style, settings.fixedStyle) << s.id;
      EXPECT_TRUE(bar->IsChecked(s.id)) << s.id;
    }
    // Counting through the ids relies on the filter commands being numbered without gaps from box
    // to Lanczos.
    for (int id = pvID_FILTER_BOX; id <= pvID_FILTER_LANCZOS; ++id) {
      // A start value equal to the filter's own number would let a command that stores nothing
      // pass, hence box starts from 5 and the others from 0.
      settings.scaleFilter = id == pvID_FILTER_BOX ? 5 : 0;
      EXPECT_TRUE(Run(id, route));
      EXPECT_EQ(ScaleFilterFromCommand(id), settings.scaleFilter) << id;
      EXPECT_TRUE(bar->IsChecked(id)) << id;
    }
    struct Toggle {
      int id;
      bool* setting;
    };
    const Toggle toggles[] = {{pvID_FIXED_ROTATION, &settings.fixedRotation},
                              {pvID_FIXED_LEFTTOP, &settings.fixedLeftTop},
                              {pvID_LOAD_COMPLETELY, &settings.loadCompletely},
                              {pvID_PREFETCH, &settings.prefetch},
                              {pvID_SLIDE_REPEAT, &settings.slideShowRepeat}};
    for (const Toggle& t : toggles) {
      // The start value is read instead of assumed, so the test does not depend on the defaults.
      // With before true, the first run must give false in the setting and in the menu check, and
      // the second run true again.
      const bool before = *t.setting;
      EXPECT_TRUE(Run(t.id, route));
      EXPECT_EQ(!before, *t.setting) << t.id;
      EXPECT_EQ(!before, bar->IsChecked(t.id)) << t.id;
      // The second run also puts the setting back, so the next route starts from the same state.
      EXPECT_TRUE(Run(t.id, route));
      EXPECT_EQ(before, *t.setting) << t.id;
      EXPECT_EQ(before, bar->IsChecked(t.id)) << t.id;
    }
  }
}

TEST_F(pvFrameViewCommandsTest, TurningFixedRotationAndLeftTopOffForgetsTheirValues) {
  pvSettings& settings = wxGetApp().settings;
  // Both values are non-zero, so that the reset to 0 and to (0, 0) when the options go off can be
  // seen.
  settings.fixedRotation = true;
  settings.rotation = 3;
  settings.fixedLeftTop = true;
  settings.leftTop = wxPoint(40, 70);
  ASSERT_TRUE(frame->Action(pvID_FIXED_ROTATION));
  ASSERT_TRUE(frame->Action(pvID_FIXED_LEFTTOP));
  EXPECT_FALSE(settings.fixedRotation);
  EXPECT_EQ(0, settings.rotation);
  EXPECT_FALSE(settings.fixedLeftTop);
  EXPECT_EQ(wxPoint(0, 0), settings.leftTop);
  // Turning them on keeps what is there.
  settings.rotation = 2;
  // Both options are off at this point. Values written now must survive switching them on, which
  // shows that the reset belongs to switching off alone.
  settings.leftTop = wxPoint(5, 6);
  ASSERT_TRUE(frame->Action(pvID_FIXED_ROTATION));
  ASSERT_TRUE(frame->Action(pvID_FIXED_LEFTTOP));
  EXPECT_EQ(2, settings.rotation);
  EXPECT_EQ(wxPoint(5, 6), settings.leftTop);
}

// The setting counts quarter turns, clockwise being positive, and keeps the sign that the C++
// remainder gives: one turn counterclockwise from 0 is -1 and not 3, and the fourth gives -4 % 4 =
// 0.
TEST_F(pvFrameViewCommandsTest, RotatingKeepsTheSignedRemainderOfTheRotationSetting) {
  pvSettings& settings = wxGetApp().settings;
  const wxString path = dir.Join("wide.png");
  ASSERT_TRUE(pvWritePicture(path, 300, 200));
  ShowPicture(path);
  pvSingleScrolled* view = frame->pictureView;

  const pvRoute routes[] = {pvRoute::action, pvRoute::menu, pvRoute::tool, pvRoute::popup};
  for (pvRoute route : routes) {
    SCOPED_TRACE(pvRouteName(route));
    // This resets the number alone, not the bitmap. The bitmap is upright here because each pass
    // of the loop ends with as many turns one way as it needs to come back.
    settings.rotation = 0;
    ASSERT_TRUE(Run(pvID_ROTATE_CCW, route));
    EXPECT_EQ(-1, settings.rotation);
    // A quarter turn swaps the sides of the 300 x 200 picture, so the width tells whether the
    // bitmap was really turned and not just the setting changed.
    EXPECT_EQ(200, view->bitmapWidth);
    // With the turn above these make four, a full circle: the setting is back at 0 and the width
    // at 300.
    for (int turn = 0; turn < 3; ++turn) ASSERT_TRUE(Run(pvID_ROTATE_CCW, route));
    EXPECT_EQ(0, settings.rotation);
    EXPECT_EQ(300, view->bitmapWidth);
    ASSERT_TRUE(Run(pvID_ROTATE_CW, route));
    EXPECT_EQ(1, settings.rotation);
    EXPECT_EQ(200, view->bitmapWidth);
    // Undoes the clockwise turn, so that the next route starts with an upright picture and its
    // first width check holds.
    ASSERT_TRUE(Run(pvID_ROTATE_CCW, route));
    EXPECT_EQ(0, settings.rotation);
  }
  // The picture was turned in memory only.
  EXPECT_TRUE(wxGetApp().IsModified());
}

TEST_F(pvFrameViewCommandsTest, RotatingWithoutAPictureLeavesTheSettingAlone) {
  pvSettings& settings = wxGetApp().settings;
  // Even with the rotation fixed and a value present, the commands have no bitmap to turn. They
  // still answer true, but 2 must not become 3 or 1.
  settings.fixedRotation = true;
  settings.rotation = 2;
  EXPECT_TRUE(frame->Action(pvID_ROTATE_CW));
  EXPECT_TRUE(frame->Action(pvID_ROTATE_CCW));
  EXPECT_EQ(2, settings.rotation);
}

TEST_F(pvFrameViewCommandsTest, ZoomingPastAReducedDecodeShowsTheFullPicture) {
  const wxString path = dir.Join("big.jpg");
  // Large enough for the view to hold a reduced decode, which the assertion on the width below
  // makes a precondition of the test.
  ASSERT_TRUE(pvWritePicture(path, 3200, 2400));
  ShowPicture(path);
  pvSingleScrolled* view = frame->pictureView;
  const int reduced = view->bitmapWidth;
  ASSERT_LT(reduced, 3200) << "the view should hold a reduced decode";
  // Scales count in units where 10000 is 100%, so one zoom step of 1000 is ten percentage points.
  // ShownScale is measured against the full picture, which keeps it comparable when the bitmap
  // held changes size.
  const double shown = view->ShownScale();

  // A step out needs no more pixels than the reduced decode has...
  ASSERT_TRUE(frame->Action(pvID_ZOOM_OUT));
  EXPECT_EQ(reduced, view->bitmapWidth);
  EXPECT_NEAR(shown - 1000, view->ShownScale(), 1);
  // ...a step in past it does: without a loader the full picture is
  // decoded at once and shown at the scale asked for.
  ASSERT_TRUE(frame->Action(pvID_ZOOM_IN));
  // The first step in only returns to the scale at the start; this one goes past it, to shown +
  // 1000.
  ASSERT_TRUE(frame->Action(pvID_ZOOM_IN));
  // The right side is the scale at which the reduced decode is shown pixel for pixel. With reduced
  // = 800 that is 10000 * 800 / 3200 = 2500, and a larger scale needs the full decode. How far the
  // decode was reduced depends on the window size, so the width is checked under this condition.
  if (shown + 1000 > 10000 * reduced / 3200.0) {
    EXPECT_EQ(3200, view->bitmapWidth);
  }
  // Holds whichever decode is in use: changing the bitmap must not make the picture jump to
  // another size.
  EXPECT_NEAR(shown + 1000, view->ShownScale(), 1);

  ASSERT_TRUE(frame->Action(pvID_ZOOM_100));
  EXPECT_EQ(3200, view->bitmapWidth);
  EXPECT_EQ(2400, view->bitmapHeight);
  EXPECT_DOUBLE_EQ(10000, view->scale);
  EXPECT_EQ("100%", Status(5));
  // Decoding in full for a zoom must not switch on the option that loads every picture completely.
  EXPECT_FALSE(wxGetApp().settings.loadCompletely);
}

TEST_F(pvFrameViewCommandsTest, ZoomCommandsFromEveryRouteLeaveTheZoomStyleAlone) {
  const wxString path = dir.Join("photo.png");
  // Four times as wide as high, so that fitting the width and filling the height give clearly
  // different results. In a view of 800 x 500, fit shows 800 x 200 and extend 2000 x 500.
  ASSERT_TRUE(pvWritePicture(path, 1600, 400));
  ShowPicture(path);
  pvSingleScrolled* view = frame->pictureView;
  pvSettings& settings = wxGetApp().settings;
  // Taken once before zooming, since scroll bars that appear later take room from the client area.
  const wxSize client = view->GetClientSize();

  const pvRoute routes[] = {pvRoute::action, pvRoute::menu, pvRoute::popup};
  for (pvRoute route : routes) {
    SCOPED_TRACE(pvRouteName(route));
    ASSERT_TRUE(Run(pvID_ZOOM_100, route));
    EXPECT_DOUBLE_EQ(10000, view->scale);
    ASSERT_TRUE(Run(pvID_ZOOM_IN, route));
    EXPECT_DOUBLE_EQ(11000, view->scale);
    // Two steps out from 11000 pass 10000 and end at 9000, which shows steps being added and not
    // multiplied.
    ASSERT_TRUE(Run(pvID_ZOOM_OUT, route));
    ASSERT_TRUE(Run(pvID_ZOOM_OUT, route));
    EXPECT_DOUBLE_EQ(9000, view->scale);
    ASSERT_TRUE(Run(pvID_ZOOM_FIT, route));
    // The whole picture is inside the window, its width filling it.
    EXPECT_LE(view->displayWidth, view->GetSize().GetWidth());
    EXPECT_LE(view->displayHeight, view->GetSize().GetHeight());
    // Two pixels are allowed for rounding and borders.
    EXPECT_GE(view->displayWidth, client.GetWidth() - 2);
    ASSERT_TRUE(Run(pvID_ZOOM_EXTEND, route));
    // The height fills the window, the width overflows.
    EXPECT_GE(view->displayHeight, client.GetHeight() - 2);
    EXPECT_GT(view->displayWidth, client.GetWidth());
    ASSERT_TRUE(Run(pvID_ZOOM_AUTO_FIT, route));
    EXPECT_LE(view->displayWidth, view->GetSize().GetWidth());
    // Fit, extend and 100% have run by now, and none of them may have stored a style: the setting
    // is still the auto-fit value -3 that it had before the loop.
    EXPECT_EQ(-3, settings.fixedStyle);
  }
  // The toolbar's zoom tools.
  Run(pvID_ZOOM_100, pvRoute::tool);
  // The absolute 100% comes first, so the two steps after it have a known start: 10000, 11000 and
  // back to 10000.
  EXPECT_DOUBLE_EQ(10000, view->scale);
  Run(pvID_ZOOM_IN, pvRoute::tool);
  EXPECT_DOUBLE_EQ(11000, view->scale);
  Run(pvID_ZOOM_OUT, pvRoute::tool);
  EXPECT_DOUBLE_EQ(10000, view->scale);
  Run(pvID_ZOOM_FIT, pvRoute::tool);
  // True while the view is narrower than the picture's 1600 pixels.
  EXPECT_LT(view->scale, 10000);
}

TEST_F(pvFrameViewCommandsTest, ScaleRescalesByTheAnsweredRatioAndCancelKeepsThePicture) {
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);
  pvSingleScrolled* view = frame->pictureView;

  // Cancelling still counts as handled, so the result is true. That the picture was left alone
  // shows in the width and in the unmodified state.
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SCALE)), pvExpectTextEntry("", wxID_CANCEL));
  EXPECT_EQ(400, view->bitmapWidth);
  EXPECT_FALSE(wxGetApp().IsModified());

  // The answer is a factor for both sides: 0.5 turns 400 x 300 into 200 x 150. The last two
  // arguments check the prompt and the caption of the dialog.
  wxTEST_DIALOG(SendMenu(pvID_SCALE),
                pvExpectTextEntry("0.5", wxID_OK, "Please enter the scale ratio:", "Scale"));
  EXPECT_EQ(200, view->bitmapWidth);
  EXPECT_EQ(150, view->bitmapHeight);
  EXPECT_TRUE(wxGetApp().IsModified());
}

TEST_F(pvFrameViewCommandsTest, ReloadShowsThePictureAsTheFileIsNow) {
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);
  // Reload depends on where the focus is. With the focus on the folder tree it reads the folder
  // again, as the next test shows, so the view is given the focus here.
  frame->pictureView->SetFocus();
  ASSERT_TRUE(pvWritePicture(path, 200, 100));
  for (pvRoute route : {pvRoute::tool, pvRoute::menu}) {
    SCOPED_TRACE(pvRouteName(route));
    // The width differs from the one shown before in each pass, 400 to 200 and then 200 to 120, so
    // a picture left over from the previous pass cannot satisfy the check.
    ASSERT_TRUE(pvWritePicture(path, route == pvRoute::tool ? 200 : 120, 100));
    Run(pvID_RELOAD, route);
    EXPECT_EQ(route == pvRoute::tool ? 200 : 120, frame->pictureView->bitmapWidth);
  }
}

TEST_F(pvFrameViewCommandsTest, ReloadWithTheFocusOnTheTreeReadsTheFolderAgain) {
  const wxString path = dir.Join("a.png");
  ASSERT_TRUE(pvWritePicture(path, 40, 30));
  ShowPicture(path);
  frame->SetFilesystemPanel(true);
  pvPumpEvents(30);
  // Written after the tree has listed the folder for a.png, so reload has to make the new file
  // known to it.
  ASSERT_TRUE(pvWritePicture(dir.Join("b.png"), 40, 30));
  frame->dirCtrl->GetTreeCtrl()->SetFocus();
  // GTK may move the focus in a later event. Sending the command before the tree has it would
  // reload the picture instead of the folder.
  ASSERT_TRUE(
      pvWaitUntil([&] { return wxWindow::FindFocus() == frame->dirCtrl->GetTreeCtrl(); }, 2000));
  ASSERT_TRUE(frame->Action(pvID_RELOAD));
  EXPECT_TRUE(frame->dirCtrl->LocatePath(dir.Join("b.png")));
  EXPECT_EQ(pvUtf8(dir.Join("b.png")), pvUtf8(frame->dirCtrl->GetFilePath()));
}

TEST_F(pvFrameViewCommandsTest, GoHomeAndFavoriteSelectTheirFoldersFromMenuAndTools) {
  pvSettings& settings = wxGetApp().settings;
  ShowFrame();
  frame->SetFilesystemPanel(true);
  settings.favorite = dir.MakeDir("favourite");
  for (pvRoute route : {pvRoute::menu, pvRoute::tool}) {
    SCOPED_TRACE(pvRouteName(route));
    // The favorite comes first and home second, so each command has to move the selection, also in
    // the second pass, which starts from home.
    Run(pvID_GO_FAVORITE, route);
    EXPECT_EQ(pvUtf8(settings.favorite), pvUtf8(frame->dirCtrl->GetPath()));
    Run(pvID_GO_HOME, route);
    EXPECT_EQ(pvUtf8(wxGetHomeDir()), pvUtf8(frame->dirCtrl->GetPath()));
  }
}

TEST_F(pvFrameViewCommandsTest, FullScreenNeedsAPictureAndStartsWithoutTheStatusBar) {
  ShowFrame();
  // Without a picture the command is refused with false and the window stays as it was.
  EXPECT_FALSE(frame->Action(pvID_FULL_SCREEN));
  EXPECT_FALSE(frame->IsFullScreen());

  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);
  // Set by hand so that entering full screen has something to switch off.
  frame->statusBarShown = true;
  for (pvRoute route : {pvRoute::action, pvRoute::menu, pvRoute::tool}) {
    SCOPED_TRACE(pvRouteName(route));
    ASSERT_TRUE(Run(pvID_FULL_SCREEN, route));
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(frame->statusBarShown);
    // The same command leaves full screen again, which gives the next route a windowed start.
    ASSERT_TRUE(Run(pvID_FULL_SCREEN, route));
    EXPECT_FALSE(frame->IsFullScreen());
  }
}

TEST_F(pvFrameViewCommandsTest, StatusBarCommandActsOnlyInFullScreenFromMenuAndPopup) {
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);
  for (pvRoute route : {pvRoute::action, pvRoute::menu, pvRoute::popup}) {
    SCOPED_TRACE(pvRouteName(route));
    // In a window the command is accepted but does nothing, so the result is true while
    // statusBarShown stays false.
    EXPECT_TRUE(Run(pvID_FULLSCREEN_STATUS_BAR, route));
    EXPECT_FALSE(frame->statusBarShown);
  }
  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  // Looked up after entering full screen, where the popup menu has to offer the status bar item.
  wxMenu* popup = frame->pictureView->contextMenu;
  ASSERT_TRUE(popup->FindItem(pvID_FULLSCREEN_STATUS_BAR));
  for (pvRoute route : {pvRoute::action, pvRoute::menu, pvRoute::popup}) {
    SCOPED_TRACE(pvRouteName(route));
    Run(pvID_FULLSCREEN_STATUS_BAR, route);
    EXPECT_TRUE(frame->statusBarShown);
    EXPECT_TRUE(popup->IsChecked(pvID_FULLSCREEN_STATUS_BAR));
    // The second run restores the hidden state for the next route, and the popup's check mark has
    // to follow both changes.
    Run(pvID_FULLSCREEN_STATUS_BAR, route);
    EXPECT_FALSE(frame->statusBarShown);
    EXPECT_FALSE(popup->IsChecked(pvID_FULLSCREEN_STATUS_BAR));
  }
  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  EXPECT_FALSE(frame->IsFullScreen());
}

TEST_F(pvFrameViewCommandsTest, EscapeWithNothingToLeaveClosesTheProgram) {
  ShowFrame();
  // Catches the quit command on its way to the window, which would
  // otherwise close for real.
  struct QuitCatcher : wxEvtHandler {
    int quits = 0;
    // Returning true ends the handling, so the frame's own quit handler is not reached. Other
    // events go to the base class, which passes them along the handler chain as usual.
    bool ProcessEvent(wxEvent& event) override {
      if (event.GetEventType() == wxEVT_MENU && event.GetId() == pvID_QUIT) {
        ++quits;
        return true;
      }
      return wxEvtHandler::ProcessEvent(event);
    }
  };
  auto* catcher = new QuitCatcher;
  // A pushed handler sees events before the window does, which is what lets it take the quit
  // command.
  frame->PushEventHandler(catcher);
  ASSERT_TRUE(frame->Action(pvID_ESCAPE));
  // The quit is posted, not run inside the command.
  EXPECT_EQ(0, catcher->quits);
  EXPECT_TRUE(pvWaitUntil([&] { return catcher->quits == 1; }, 2000));
  // Passing true deletes the catcher, so its count has to be read before this line. It also has to
  // be off the window before the frame is closed below.
  frame->PopEventHandler(true);

  // Unintercepted, it closes the window as Quit does.
  ASSERT_TRUE(frame->Action(pvID_ESCAPE));
  EXPECT_FALSE(wxGetApp().quitting);
  // Runs the posted quit directly, without an event loop. The closed frame then waits in
  // wxPendingDelete, where the last check finds it.
  wxTheApp->ProcessPendingEvents();
  EXPECT_TRUE(wxGetApp().quitting);
  EXPECT_TRUE(wxPendingDelete.Member(frame));
}

TEST_F(pvFrameViewCommandsTest, EscapeFromTheViewsKeysLeavesFullScreenAndStaysOpen) {
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);
  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  ASSERT_TRUE(frame->IsFullScreen());
  // The view's key handling sends Escape as a menu command.
  Run(pvID_ESCAPE, pvRoute::popup);
  EXPECT_FALSE(frame->IsFullScreen());
  // A quit is posted and not run at once, so checking straight after the command would pass even
  // if one were on its way.
  pvPumpEvents(100);
  EXPECT_FALSE(wxGetApp().quitting);
  EXPECT_FALSE(wxPendingDelete.Member(frame));
}

TEST_F(pvFrameViewCommandsTest, OpacityIsStoredAndCancelSaysSo) {
  pvSettings& settings = wxGetApp().settings;
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);

  // The 10 that was typed must be dropped on cancel, leaving the opacity at its initial 255.
  // Unlike the scale command, this one answers false when cancelled.
  wxTEST_DIALOG(EXPECT_FALSE(frame->Action(pvID_OPACITY)), pvExpectNumberEntry(10, wxID_CANCEL));
  EXPECT_EQ("Operation has been canceled.", Status());
  EXPECT_EQ(255, settings.opacity);

  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_OPACITY)),
                pvExpectNumberEntry(200, wxID_OK,
                                    "Please input a number between 0 and 255:\n(0 is fully "
                                    "transparent, and 255 is fully opaque)",
                                    "Opaque"));
  EXPECT_EQ(200, settings.opacity);

  // In full screen the window itself takes it; leaving makes it opaque.
  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  wxTEST_DIALOG(Run(pvID_OPACITY, pvRoute::popup), pvExpectNumberEntry(128));
  EXPECT_EQ(128, settings.opacity);
  // The window becomes opaque again on leaving, but the stored 128 must not be overwritten by
  // that.
  ASSERT_TRUE(frame->Action(pvID_FULL_SCREEN));
  EXPECT_EQ(128, settings.opacity);
}

TEST_F(pvFrameViewCommandsTest, NumberOptionsStoreTheAnswerAndCancelKeepsTheSetting) {
  pvSettings& settings = wxGetApp().settings;
  // One row for each command that stores a plain number; setting points into the live settings, so
  // the loop can prepare and read the value without knowing which one it is.
  struct Case {
    int id;
    int* setting;
    const char* message;
    const char* caption;
  };
  const Case cases[] = {
      {pvID_SLIDE_INTERVAL, &settings.slideShowInterval,
       "Please input interval in second:", "Interval"},
      {pvID_RESCALE_MAX_CONCURRENT, &settings.rescaleMaxConcurrent,
       "Please input the maximum number of concurrent tasks:", "Max Concurrent"},
      {pvID_WEBALBUM_MAX_CONCURRENT, &settings.picasaWebMaxConcurrent,
       "Please input the maximum number of concurrent tasks:", "Max Concurrent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    *c.setting = 2;
    wxTEST_DIALOG(EXPECT_TRUE(frame->Action(c.id)),
                  pvExpectNumberEntry(7, wxID_OK, c.message, c.caption));
    EXPECT_EQ(7, *c.setting);
    // Cancel is answered with true here, unlike opacity. The 9 must not replace the 7 stored just
    // before.
    wxTEST_DIALOG(EXPECT_TRUE(frame->Action(c.id)), pvExpectNumberEntry(9, wxID_CANCEL));
    EXPECT_EQ(7, *c.setting);
  }
  wxTEST_DIALOG(SendMenu(pvID_SLIDE_INTERVAL), pvExpectNumberEntry(11));
  EXPECT_EQ(11, settings.slideShowInterval);
}

TEST_F(pvFrameViewCommandsTest, SummaryPositionAndColourAreStoredAndCancelSaysSo) {
  pvSettings& settings = wxGetApp().settings;
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 400, 300));
  ShowPicture(path);
  ASSERT_TRUE(frame->Action(pvID_SUMMARY));

  wxString title;
  int maxLeft = 0;
  // Runs while the dialog is open and acts as the user. What the test needs afterwards is copied
  // into title and maxLeft, because the dialog is no longer there to ask when the command has
  // returned.
  auto place = [&](pvPositionDialog* dialog) {
    title = dialog->GetTitle();
    std::vector<wxSlider*> sliders;
    for (wxWindow* child : dialog->GetChildren())
      if (auto* slider = dynamic_cast<wxSlider*>(child)) sliders.push_back(slider);
    EXPECT_EQ(2u, sliders.size());
    // Gives up with cancel, because the lines below index both sliders.
    if (sliders.size() != 2) return wxID_CANCEL;
    maxLeft = sliders[0]->GetMax();
    sliders[0]->SetValue(30);
    sliders[1]->SetValue(40);
    // The answer comes from the test and not from a click on OK, so the slider values have to be
    // copied into the dialog's data by hand.
    dialog->TransferDataFromWindow();
    return wxID_OK;
  };
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SUMMARY_POSITION)),
                pvExpectDialog<pvPositionDialog>(place));
  EXPECT_EQ("Position", pvUtf8(title));
  // The left slider has to reach across the whole client width of the view, so its maximum depends
  // on the window size.
  EXPECT_EQ(frame->pictureView->GetClientSize().GetWidth(), maxLeft);
  EXPECT_EQ(wxPoint(30, 40), settings.summaryPosition);

  auto choose = [](wxColourDialog* dialog) {
    EXPECT_EQ("Color", pvUtf8(dialog->GetTitle()));
    // The toolkit reads the choice back from the native chooser after the
    // hook answered; set it there as the user's click would.
    dialog->GetColourData().SetColour(wxColour(10, 20, 30));
    // GDK takes channels from 0 to 1, so the 8-bit values 10, 20 and 30 are divided by 255.
    const GdkRGBA rgba = {10 / 255.0, 20 / 255.0, 30 / 255.0, 1.0};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* chooser = gtk_color_selection_dialog_get_color_selection(
        GTK_COLOR_SELECTION_DIALOG(dialog->GetHandle()));
    gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(chooser), &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return int(wxID_OK);
  };
  wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SUMMARY_COLOR)),
                pvExpectDialog<wxColourDialog>(choose));
  EXPECT_EQ(wxColour(10, 20, 30), settings.summaryColor);

  // The second round starts from the stored colour, so an unchanged setting after cancel shows
  // that nothing was written.
  wxTEST_DIALOG(EXPECT_FALSE(frame->Action(pvID_SUMMARY_COLOR)),
                pvExpectDialog<wxColourDialog>([](wxColourDialog*) { return int(wxID_CANCEL); }));
  EXPECT_EQ("Operation has been canceled.", Status());
  EXPECT_EQ(wxColour(10, 20, 30), settings.summaryColor);
}

TEST_F(pvFrameViewCommandsTest, SummaryTogglesFromMenuAndPopupWithBothChecks) {
  ShowFrame();
  wxMenu* popup = frame->pictureView->contextMenu;
  // Adds the item to the popup so that there is a second check mark beside the menu bar's for the
  // command to keep in step.
  popup->AppendCheckItem(pvID_SUMMARY, "S&ummary\t`");
  for (pvRoute route : {pvRoute::menu, pvRoute::popup}) {
    SCOPED_TRACE(pvRouteName(route));
    Run(pvID_SUMMARY, route);
    EXPECT_TRUE(frame->summaryShown);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(pvID_SUMMARY));
    EXPECT_TRUE(popup->IsChecked(pvID_SUMMARY));
    Run(pvID_SUMMARY, route);
    EXPECT_FALSE(frame->summaryShown);
    EXPECT_FALSE(popup->IsChecked(pvID_SUMMARY));
  }
}

// ---------------------------------------------------------------------------
// Slide show

class pvFrameSlideShowTest : public pvFrameCommandsTest {
 protected:
  // The base class has to run first, because it creates the frame whose popup menu is used here.
  // The slide show item is appended so that tests can follow its label in both menus.
  void SetUp() override {
    pvFrameCommandsTest::SetUp();
    path = dir.Join("photo.png");
    ASSERT_TRUE(pvWritePicture(path, 400, 300));
    popup = frame->pictureView->contextMenu;
    popup->Append(pvID_SLIDE_SHOW, "&Slide Show\tSPACE");
  }
  // Waits until the show has seen the interrupt request and ended.
  bool WaitForTheShowToEnd() {
    // The show stops when it notices the request, not inside the command that made it, so events
    // are pumped for up to three seconds.
    return pvWaitUntil([&] { return !frame->slideShowRunning; }, 3000);
  }
  // Compares the full label with its & and key text, in the menu bar and in the popup, since both
  // have to be renamed together.
  void ExpectLabel(const char* label) {
    EXPECT_EQ(label, MenuLabel(pvID_SLIDE_SHOW));
    EXPECT_EQ(label, pvUtf8(popup->FindItem(pvID_SLIDE_SHOW)->GetItemLabel()));
  }
  // Shows the picture and starts the show with an interval of 3 seconds. The command returns while
  // the show is running; the show goes on as events are pumped. An ASSERT that fails in here ends
  // this helper and not the calling test.
  void Start() {
    ShowPicture(path);
    wxTEST_DIALOG(EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW)),
                  pvExpectNumberEntry(3, wxID_OK, "Please input interval in second:", "Interval"));
    ASSERT_TRUE(frame->slideShowRunning);
  }

  wxString path;
  wxMenu* popup = nullptr;
};

TEST_F(pvFrameSlideShowTest, StartAsksTheIntervalAndRunsInFullScreen) {
  pvApp& app = wxGetApp();
  Start();
  EXPECT_EQ(3, app.settings.slideShowInterval);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->slideShowPaused);
  ExpectLabel("Pause &Slide Show\tSPACE");
  EXPECT_TRUE(app.IsInterruptible());
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_INTERRUPT));
  // The show begins with one folder, the one that holds the picture on display.
  ASSERT_EQ(1u, frame->slideShowFolders.size());
  EXPECT_EQ(pvUtf8(dir.Path()), pvUtf8(frame->slideShowFolders[0]));
  EXPECT_EQ(pvUtf8(path), pvUtf8(frame->pictureView->GetLocation()));

  // Interrupt ends it and leaves full screen; the label stays.
  ASSERT_TRUE(frame->Action(pvID_INTERRUPT));
  ASSERT_TRUE(WaitForTheShowToEnd());
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ("Interrupted by user.", Status());
  EXPECT_FALSE(app.IsInterruptible());
  // The request has to be cleared when the show ends, or the next interruptible work would stop at
  // once.
  EXPECT_FALSE(app.IsInterruptRequested());
  ExpectLabel("Pause &Slide Show\tSPACE");
}

// A message box stops the show it arose in, but one shown while nothing ran
// leaves no request behind for the next show to trip over.
TEST_F(pvFrameSlideShowTest, AMessageStopsTheRunningShowButNotTheNextOne) {
  pvApp& app = wxGetApp();
  ShowPicture(path);
  wxTEST_DIALOG(app.ShowImageMessage("a.jpg: Not a JPEG file", false),
                pvExpectMessageBox(wxID_OK, "a.jpg: Not a JPEG file"));
  EXPECT_FALSE(app.IsInterruptRequested());
  Start();
  // Gives a request left behind by the earlier message time to stop the show before the check that
  // it still runs.
  pvPumpEvents(300);
  EXPECT_TRUE(frame->slideShowRunning);
  EXPECT_NE("Interrupted by user.", Status());

  wxTEST_DIALOG(app.ShowImageMessage("b.jpg: Not a JPEG file", false),
                pvExpectMessageBox(wxID_OK, "b.jpg: Not a JPEG file"));
  ASSERT_TRUE(WaitForTheShowToEnd());
  EXPECT_FALSE(app.IsInterruptRequested());
  EXPECT_FALSE(app.IsInterruptible());
}

TEST_F(pvFrameSlideShowTest, StartNeedsAPictureAndCancelStartsNothing) {
  ShowFrame();
  // With no picture the command answers true and explains itself in the status bar; no interval is
  // asked for. Cancelling the interval below answers false instead.
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  EXPECT_EQ("Please select a picture.", Status());
  EXPECT_FALSE(frame->slideShowRunning);
  EXPECT_TRUE(frame->slideShowFolders.empty());

  ShowPicture(path);
  wxTEST_DIALOG(EXPECT_FALSE(frame->Action(pvID_SLIDE_SHOW)), pvExpectNumberEntry(3, wxID_CANCEL));
  EXPECT_FALSE(frame->slideShowRunning);
  EXPECT_FALSE(frame->IsFullScreen());
}

TEST_F(pvFrameSlideShowTest, FromTheCommandLineNoIntervalIsAsked) {
  pvApp& app = wxGetApp();
  ShowPicture(path);
  app.settings.slideShowInterval = 5;
  // Set around the one call and cleared straight after it, because the flag belongs to the
  // application and not to this frame.
  app.executingCommand = true;
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  app.executingCommand = false;
  EXPECT_TRUE(frame->slideShowRunning);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_EQ(5, app.settings.slideShowInterval);
  // Ends the show before the fixture takes the frame down.
  frame->Action(pvID_ESCAPE);
  ASSERT_TRUE(WaitForTheShowToEnd());
}

TEST_F(pvFrameSlideShowTest, PauseKeepsFullScreenAndThePictureContinueRunsAgain) {
  pvApp& app = wxGetApp();
  Start();
  // Pausing from the keyboard's Space (a menu command) and from the popup.
  Run(pvID_SLIDE_SHOW, pvRoute::menu);
  EXPECT_TRUE(frame->slideShowPaused);
  ExpectLabel("Continue &Slide Show\tSPACE");
  EXPECT_TRUE(FindSplash());
  // Pausing really ends the running show. What marks it as paused is slideShowPaused together with
  // the full screen that is kept.
  ASSERT_TRUE(WaitForTheShowToEnd());
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_EQ(pvUtf8(path), pvUtf8(frame->pictureView->GetLocation()));
  EXPECT_FALSE(app.IsInterruptible());
  EXPECT_FALSE(app.IsInterruptRequested());

  // No dialog expectation stands around this call: continuing uses the interval already given and
  // does not ask again.
  Run(pvID_SLIDE_SHOW, pvRoute::popup);
  EXPECT_TRUE(frame->slideShowRunning);
  EXPECT_FALSE(frame->slideShowPaused);
  EXPECT_TRUE(frame->IsFullScreen());
  ExpectLabel("Pause &Slide Show\tSPACE");
  EXPECT_TRUE(app.IsInterruptible());

  // The splash closes itself.
  EXPECT_TRUE(pvWaitUntil([] { return FindSplash() == nullptr; }, 5000));
  frame->Action(pvID_ESCAPE);
  ASSERT_TRUE(WaitForTheShowToEnd());
}

TEST_F(pvFrameSlideShowTest, EscapeStopsARunningShowAndForgetsItsFolders) {
  Start();
  // A second folder and a non-zero index make it visible that Escape clears both.
  frame->slideShowFolders.push_back(dir.MakeDir("more"));
  frame->slideShowFolderIndex = 1;
  Run(pvID_ESCAPE, pvRoute::popup);
  // Label and folders change within the command, while the request stays set until the show has
  // seen it. That is why these checks come before the wait and the full screen check after it.
  EXPECT_TRUE(wxGetApp().IsInterruptRequested());
  ExpectLabel("&Slide Show\tSPACE");
  EXPECT_TRUE(frame->slideShowFolders.empty());
  EXPECT_EQ(0, frame->slideShowFolderIndex);
  ASSERT_TRUE(WaitForTheShowToEnd());
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ("Interrupted by user.", Status());
  // The show ended: nothing was closed.
  pvPumpEvents(100);
  EXPECT_FALSE(wxGetApp().quitting);
}

TEST_F(pvFrameSlideShowTest, EscapeAndFullScreenLeaveAPausedShowAndForgetIt) {
  // Both commands have to leave the same state behind. The second pass calls Start again on the
  // same frame, which also shows that a show can be started afresh after one was forgotten.
  for (int id : {pvID_ESCAPE, pvID_FULL_SCREEN}) {
    SCOPED_TRACE(id);
    Start();
    frame->Action(pvID_SLIDE_SHOW);
    ASSERT_TRUE(WaitForTheShowToEnd());
    ASSERT_TRUE(frame->slideShowPaused);
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(frame->Action(id));
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->slideShowPaused);
    EXPECT_TRUE(frame->slideShowFolders.empty());
    ExpectLabel("&Slide Show\tSPACE");
    // Lets a quit that Escape might have posted run before the check that the program stays open.
    pvPumpEvents(50);
    EXPECT_FALSE(wxGetApp().quitting);
  }
}

TEST_F(pvFrameSlideShowTest, FullScreenStopsARunningShowWhichLeavesFullScreen) {
  Start();
  // While a show runs, the command asks it to stop and the end of the show leaves full screen.
  Run(pvID_FULL_SCREEN, pvRoute::tool);
  EXPECT_TRUE(wxGetApp().IsInterruptRequested());
  ExpectLabel("&Slide Show\tSPACE");
  EXPECT_TRUE(frame->slideShowFolders.empty());
  ASSERT_TRUE(WaitForTheShowToEnd());
  EXPECT_FALSE(frame->IsFullScreen());
}

TEST_F(pvFrameSlideShowTest, OutsideFullScreenTheCommandStopsARunningShow) {
  Start();
  // Leaves full screen through the view and not through the command, which would stop the show.
  // The show therefore keeps running in a window, where its command stops it instead of pausing
  // it.
  frame->pictureView->SetFullScreen(false);
  ASSERT_FALSE(frame->IsFullScreen());
  EXPECT_TRUE(frame->Action(pvID_SLIDE_SHOW));
  EXPECT_FALSE(frame->slideShowPaused);
  ASSERT_TRUE(WaitForTheShowToEnd());
  EXPECT_EQ("Interrupted by user.", Status());
  EXPECT_FALSE(frame->IsFullScreen());
}

// The keys reach the same commands as the menus (the accelerator table
// holds them all); a few of this dispatcher's, typed for real.
TEST_F(pvFrameViewCommandsTest, KeysRunTheirCommands) {
  pvSettings& settings = wxGetApp().settings;
  const wxString path = dir.Join("photo.png");
  ASSERT_TRUE(pvWritePicture(path, 1600, 400));
  ShowPicture(path);
  // Simulated keys go to whichever window has the keyboard, so the frame is raised and the view
  // focused, and the events for that are pumped before the first key.
  frame->Raise();
  frame->pictureView->SetFocus();
  pvPumpEvents(100);
  pvSingleScrolled* view = frame->pictureView;
  wxUIActionSimulator sim;

  sim.Char(WXK_LEFT, wxMOD_ALT);
  // A typed key arrives as a later event. Waiting for the effect of each key keeps the next one
  // from acting on a state that is not there yet.
  EXPECT_TRUE(pvWaitUntil([&] { return settings.rotation == -1; }, 2000));
  sim.Char(WXK_RIGHT, wxMOD_ALT);
  EXPECT_TRUE(pvWaitUntil([&] { return settings.rotation == 0; }, 2000));
  sim.Char('.');
  EXPECT_TRUE(pvWaitUntil([&] { return view->scale == 10000; }, 2000));
  sim.Char('\'');
  EXPECT_TRUE(pvWaitUntil([&] { return view->scale < 10000; }, 2000));
  sim.Char(WXK_RETURN, wxMOD_ALT);
  EXPECT_TRUE(pvWaitUntil([&] { return frame->IsFullScreen(); }, 2000));
  // Has to come while the window is in full screen, since the status bar command does nothing
  // outside it.
  sim.Char('B', wxMOD_CONTROL);
  EXPECT_TRUE(pvWaitUntil([&] { return frame->statusBarShown; }, 2000));
  sim.Char(WXK_RETURN);
  EXPECT_TRUE(pvWaitUntil([&] { return !frame->IsFullScreen(); }, 2000));
}
