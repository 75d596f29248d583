/*
 * Checks how the main window presents itself and how it ends: the About dialog, closing it while
 * idle, during a long operation or with the loader at work, and the tray icon that replaces it
 * when minimized. The About dialog is modal, so an expectation object answers it and copies its
 * contents into an AboutSeen for the test to read. Closing queues the window for deletion, so the
 * tests can still inspect it until pending events run. Tray clicks and menu choices are events
 * sent straight to the icon object.
 */
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "app/pvApp.h"
#include "dialogs/pvDialogExpectations.h"
#include "engine/pvFreeImage.h"
#include "engine/pvLoadThread.h"
#include "frame/pvAboutDialog.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvTaskBarIcon.h"
#include "frame/pvTrayProbe.h"
#include "pvFrameGuiTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

namespace {

// What the About dialog showed.
struct AboutSeen {
  wxString title;
  wxWindow* parent = nullptr;
  std::vector<std::string> texts;
  int bitmaps = 0;
  bool okButton = false;
};

// Goes through all levels, since texts and buttons may sit in nested panels. Results add up over
// the recursion: okButton is or-ed, so a later button with another id cannot clear it.
void Collect(wxWindow* window, AboutSeen* seen) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child))
      seen->texts.push_back(pvUtf8(text->GetLabel()));
    if (dynamic_cast<wxStaticBitmap*>(child)) ++seen->bitmaps;
    if (auto* button = dynamic_cast<wxButton*>(child))
      seen->okButton = seen->okButton || button->GetId() == wxID_OK;
    Collect(child, seen);
  }
}

// OnInvoked() runs in place of the modal loop, and the id it returns becomes the result of
// ShowModal(). It is const, so what it finds goes out through the pointer; the AboutSeen must
// outlive the expectation.
class ExpectAbout : public wxExpectModalBase<pvAboutDialog, ExpectAbout> {
 public:
  explicit ExpectAbout(AboutSeen* seen) : seen(seen) {}

 protected:
  int OnInvoked(pvAboutDialog* dialog) const override {
    seen->title = dialog->GetTitle();
    seen->parent = dialog->GetParent();
    Collect(dialog, seen);
    return wxID_OK;
  }
  wxString GetDefaultDescription() const override { return "the About dialog"; }

 private:
  AboutSeen* seen;
};

// Takes any event handler, so the same check serves the window and the tray icon. wxTEST_DIALOG
// reports a failure if the command opens no such dialog.
void ExpectAboutFrom(wxEvtHandler* handler, AboutSeen* seen) {
  wxCommandEvent about(wxEVT_MENU, pvID_ABOUT);
  wxTEST_DIALOG(handler->ProcessEvent(about), ExpectAbout(seen));
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

class pvFrameLifeTest : public pvFrameGuiTest {};

TEST_F(pvFrameLifeTest, AboutShowsCreditsAndTheVersionsInUse) {
  AboutSeen seen;
  ExpectAboutFrom(frame->GetEventHandler(), &seen);
  EXPECT_EQ("About", seen.title);
  EXPECT_EQ(frame, seen.parent);
  EXPECT_EQ(2, seen.bitmaps);
  EXPECT_TRUE(seen.okButton);
  ASSERT_GE(seen.texts.size(), 5u);
  EXPECT_TRUE(Contains(seen.texts, "Version: 1.7pre [178]"));
  // Asked of the library at run time, so the expected text follows the wxWidgets in use.
  const wxVersionInfo wx = wxGetLibraryVersionInfo();
  EXPECT_TRUE(Contains(seen.texts, pvUtf8(wxString::Format("wxWidgets %d.%d.%d", wx.GetMajor(),
                                                           wx.GetMinor(), wx.GetMicro()))));
  EXPECT_FALSE(Contains(seen.texts, "wxWidgets 2.8.11"));
  EXPECT_TRUE(Contains(seen.texts, std::string("FreeImage ") + FreeImage_GetVersion()));
  // English: no catalogue, no translator line.
  EXPECT_EQ(5u, seen.texts.size());
}

TEST_F(pvFrameLifeTest, AboutIsLaidOutWithNothingClipped) {
  // Shown without a modal loop, so the test carries on while it is open. Being a local, it is
  // destroyed before TearDown() destroys its parent.
  pvAboutDialog about(frame);
  about.Show();
  pvPumpEvents(50);
  pvExpectNothingClipped(&about);
}

TEST_F(pvFrameLifeTest, CloseDuringALongOperationRequestsInterruptionFirst) {
  pvApp& app = wxGetApp();
  ShowFrame();
  ASSERT_TRUE(app.SetInterruptible(true));
  pvPumpEvents(20);
  // The item has to be enabled here, or finding it disabled after the close would prove nothing.
  ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(pvID_INTERRUPT));
  ASSERT_FALSE(app.IsInterruptRequested());

  // An unforced close can be vetoed; true means it was not, even with the operation still marked
  // as running.
  EXPECT_TRUE(frame->Close(false));
  EXPECT_TRUE(app.IsInterruptRequested());
  EXPECT_TRUE(app.quitting);
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(pvID_INTERRUPT));
  EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(pvID_INTERRUPT));
  EXPECT_EQ(nullptr, frame->trayIcon);
  // The frame is only queued for deletion, which keeps the checks above valid. Pumping events
  // before them could delete it.
  EXPECT_TRUE(wxPendingDelete.Member(frame));
}

TEST_F(pvFrameLifeTest, CloseWithoutALongOperationRequestsNoInterruption) {
  pvApp& app = wxGetApp();
  // The window was never shown here, so quitting has to work on a hidden one too.
  SendMenu(pvID_QUIT);
  EXPECT_FALSE(app.IsInterruptRequested());
  EXPECT_TRUE(app.quitting);
  EXPECT_TRUE(wxPendingDelete.Member(frame));
}

// The loader keeps working while the window goes: nothing it finishes later
// may reach the destroyed window, and stopping it afterwards is clean.
TEST_F(pvFrameLifeTest, CloseWhileTheLoaderWorksEndsCleanly) {
  pvApp& app = wxGetApp();
  const wxString path = dir.Join("large.jpg");
  // Six million pixels, to give the loader work that is likely to last into the close.
  ASSERT_TRUE(pvWritePicture(path, 3000, 2000));
  app.loaderStopRequest = false;
  app.loadThread = new pvLoadThread(frame, &app);
  ASSERT_TRUE(app.loadThread->Start(30));
  ShowFrame();
  ASSERT_TRUE(frame->Action(pvID_LOCATE, path));
  frame->Close(false);
  // Destroys the window before the loader is stopped, which is the order under test. The pointer
  // is then cleared so that TearDown() does not call into the dead frame, and the pumped events
  // give late results from the loader time to arrive.
  pvTestDestroyFrame();
  frame = nullptr;
  pvPumpEvents(200);
  app.StopLoadThread();
  EXPECT_EQ(nullptr, app.loadThread);
}

TEST_F(pvFrameLifeTest, MinimizeWithoutANotificationAreaKeepsTheWindowReachable) {
  ASSERT_FALSE(pvTrayIsAvailable()) << "this test expects a desktop without a tray";
  // Started hidden ("icon" start) or shown: either way a window stays.
  ASSERT_FALSE(frame->IsShown());
  // Action() has to leave the window visible when there is no tray, whereas the tests below call
  // Minimize(true) directly and expect it hidden. The first call starts from a hidden window, the
  // second from a shown one.
  EXPECT_TRUE(frame->Action(pvID_MINIMIZE));
  EXPECT_TRUE(frame->IsShown());
  EXPECT_FALSE(frame->trayIcon->IsIconInstalled());
  EXPECT_TRUE(frame->Action(pvID_MINIMIZE));
  EXPECT_TRUE(frame->IsShown());
}

TEST_F(pvFrameLifeTest, TrayIconStandsInForTheHiddenWindowUntilRestored) {
  ShowFrame();
  pvTaskBarIcon* tray = frame->trayIcon;
  ASSERT_TRUE(tray);
  frame->Minimize(true);
  EXPECT_FALSE(frame->IsShown());
  EXPECT_TRUE(tray->IsIconInstalled());

  // ProcessEvent() handles the event before it returns, so the checks can follow without pumping.
  wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DCLICK, tray);
  tray->ProcessEvent(click);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_FALSE(tray->IsIconInstalled());

  // Hidden a second time, because the double click brought the window back and the menu command
  // needs its own start.
  frame->Minimize(true);
  wxCommandEvent restore(wxEVT_MENU, pvID_RESTORE);
  tray->ProcessEvent(restore);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_FALSE(tray->IsIconInstalled());
}

TEST_F(pvFrameLifeTest, TrayMenuOffersRestoreAboutAndQuit) {
  // Called directly, the method hands the menu to the caller, so the test has to delete it.
  std::unique_ptr<wxMenu> menu(frame->trayIcon->CreatePopupMenu());
  ASSERT_TRUE(menu);
  ASSERT_EQ(3u, menu->GetMenuItemCount());
  const std::pair<int, const char*> items[] = {
      {pvID_RESTORE, "&Restore"}, {pvID_ABOUT, "&About"}, {pvID_QUIT, "&Quit\tCtrl+Q"}};
  // Looked up by position, so the order of the items is checked along with their ids and labels.
  for (size_t i = 0; i < 3; ++i) {
    wxMenuItem* item = menu->FindItemByPosition(i);
    EXPECT_EQ(items[i].first, item->GetId());
    EXPECT_EQ(items[i].second, item->GetItemLabel());
  }

  // "&About" is the main window's dialog, on the main window.
  AboutSeen seen;
  ExpectAboutFrom(frame->trayIcon, &seen);
  EXPECT_EQ(frame, seen.parent);
  EXPECT_TRUE(Contains(seen.texts, "Version: 1.7pre [178]"));
}

TEST_F(pvFrameLifeTest, QuitFromTheTrayClosesTheHiddenWindowAndRemovesTheIcon) {
  // Kept in a local because quitting sets frame->trayIcon to null. The icon is handling the quit
  // event itself, so it must stay alive until ProcessEvent() returns, and the check on it below
  // must come before any events are pumped.
  pvTaskBarIcon* tray = frame->trayIcon;
  frame->Minimize(true);
  ASSERT_TRUE(tray->IsIconInstalled());
  wxCommandEvent quit(wxEVT_MENU, pvID_QUIT);
  tray->ProcessEvent(quit);
  EXPECT_TRUE(wxGetApp().quitting);
  EXPECT_TRUE(wxPendingDelete.Member(frame));
  // The icon object goes once its own event is over.
  EXPECT_FALSE(tray->IsIconInstalled());
  EXPECT_EQ(nullptr, frame->trayIcon);
}
