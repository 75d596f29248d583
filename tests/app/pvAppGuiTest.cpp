#include <wx/filename.h>
#include <wx/intl.h>

#include <thread>

#include "app/pvApp.h"
#include "app/pvCommandLine.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"

namespace {

void ExpectUsageBox(wxString* seen) {
  wxTEST_DIALOG(wxGetApp().ShowUsage(), pvExpectMessageBox(wxID_OK, wxString(), "Pictova", seen));
}

TEST(App, UsageBoxShowsTheUsageText) {
  wxString seen;
  ExpectUsageBox(&seen);
  EXPECT_EQ(seen, pvCommandLine::UsageText());
}

TEST(App, GuardedFlagsNeedAMainWindowForSaveCommands) {
  pvApp& app = wxGetApp();
  pvTestDestroyFrame();
  EXPECT_FALSE(app.SetModified(true));
  EXPECT_FALSE(app.IsModified());
  EXPECT_FALSE(app.SetFileSelected(true));
  EXPECT_TRUE(app.SetInterruptRequested(true));
  EXPECT_TRUE(app.IsInterruptRequested());
  EXPECT_TRUE(app.SetInterruptRequested(false));

  pvFrame* frame = pvTestMakeFrame();
  EXPECT_TRUE(app.SetModified(true));
  EXPECT_TRUE(app.IsModified());
  frame->archiveShown = true;  // archive mode: nothing can be saved
  EXPECT_FALSE(app.SetModified(false));
  EXPECT_TRUE(app.IsModified());
  frame->archiveShown = false;
  EXPECT_TRUE(app.SetModified(false));
  pvTestDestroyFrame();
}

TEST(App, FlagsSetFromAWorkerThreadReachTheWindowOnTheGuiThread) {
  pvApp& app = wxGetApp();
  pvTestMakeFrame();
  bool result = false;
  std::thread worker([&] { result = app.SetInterruptible(true); });
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_TRUE(app.IsInterruptible());
  pvPumpEvents(20);
  EXPECT_TRUE(app.SetInterruptible(false));
  pvTestDestroyFrame();
}

TEST(App, LanguageWithoutACatalogueFallsBackToEnglish) {
  pvApp& app = wxGetApp();
  pvTempDir empty;
  EXPECT_TRUE(app.SetLanguage(empty.Path(), wxLANGUAGE_ENGLISH));
  EXPECT_FALSE(app.SetLanguage(empty.Path(), wxLANGUAGE_FRENCH));
  EXPECT_EQ(wxGetTranslation("&Save"), "&Save");
}

TEST(App, CommandsFromTheCommandLineRun) {
  pvApp& app = wxGetApp();
  pvFrame* frame = pvTestMakeFrame();
  pvTempDir dir;
  ASSERT_TRUE(pvWritePicture(dir.Join("a.png"), 40, 30));
  EXPECT_FALSE(app.ExecuteCommand("locate"));  // no path: nothing
  app.ExecuteCommand("locate|" + dir.Join("a.png"));
  EXPECT_EQ(frame->CurrentLocation(true, true), dir.Join("a.png"));
  EXPECT_FALSE(app.ExecuteCommand("LOCATE|" + dir.Join("a.png")));  // keywords are exact
  EXPECT_FALSE(app.quitting);
  EXPECT_FALSE(app.ExecuteCommand("rescale"));
  EXPECT_TRUE(app.quitting);
  pvTestDestroyFrame();
}

}  // namespace
