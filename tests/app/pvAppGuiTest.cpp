/*
 * Drives the application object and its main window with real toolkit widgets: message boxes,
 * logging at exit, guarded flags, language, command-line commands, reloading and failing decoders.
 * The tests share one application, log target and decoder pool, so those that replace a target,
 * program, time limit or handler set it again before they end. Most make the frame themselves and
 * destroy it last. Effects that arrive through the event loop are waited for with pvWaitUntil,
 * while the absence of an effect is checked after pumping events for a fixed time.
 */
#include <gtk/gtk.h>
#include <wx/apptrait.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/pvApp.h"
#include "app/pvCommandLine.h"
#include "app/pvLogGui.h"
#include "engine/pvDecodeFailureNotice.h"
#include "engine/pvDecoderPool.h"
#include "engine/pvFreeImage.h"
#include "engine/pvImageEngine.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"
#include "view/pvSingleScrolled.h"

namespace {

// The text of the box comes back through `seen`, so the caller can compare it whole.
void ExpectUsageBox(wxString* seen) {
  wxTEST_DIALOG(wxGetApp().ShowUsage(), pvExpectMessageBox(wxID_OK, wxString(), "Pictova", seen));
}

TEST(App, UsageBoxShowsTheUsageText) {
  wxString seen;
  ExpectUsageBox(&seen);
  EXPECT_EQ(seen, pvCommandLine::UsageText());
}

// The toolkit's clean-up shows what is left to show after the display has
// closed, and GTK aborts on a dialog without a display.
TEST(App, AMessageLoggedAsTheWindowClosesIsWrittenOutNotShownInABox) {
  pvLogGui::Install();
  // The toolkit's window log collects messages and shows them at idle time, so this one is still
  // pending when Retire is called.
  wxLogError("Cannot open file '%s'.", "late.jpg");  // no idle time follows
  FILE* out = std::tmpfile();
  ASSERT_NE(nullptr, out);
  pvLogGui::Retire(out);  // a box here fails the test (unexpected dialog)
  wxLogError("logged after the end");
  // The buffer is made larger than the expected output, then cut to the number of bytes fread
  // returned.
  std::string text(4096, '\0');
  std::rewind(out);
  text.resize(std::fread(&text[0], 1, text.size(), out));
  // SetActiveTarget hands the old target back to the caller, who has to delete it.
  delete wxLog::SetActiveTarget(nullptr);  // before the file it writes to closes
  std::fclose(out);
  EXPECT_NE(std::string::npos, text.find("pictova: Cannot open file 'late.jpg'.\n")) << text;
  EXPECT_NE(std::string::npos, text.find("logged after the end")) << text;
  // The toolkit's clean-up drops the target and makes one on demand: it must
  // not be one that shows boxes either.
  std::unique_ptr<wxLog> remade(wxTheApp->GetTraits()->CreateLogTarget());
  EXPECT_EQ(nullptr, dynamic_cast<wxLogGui*>(remade.get()));
  // Later tests in this process need the window log again.
  pvLogGui::Install();
}

TEST(App, TheToolkitStartsWithoutOpenGLAndProgramsStartedLaterDoNotInheritThat) {
  // Child processes inherit the environment, so the variable must be gone by now, while the
  // context request below must still be refused.
  EXPECT_EQ(nullptr, std::getenv("GDK_GL"));
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  // The GDK window exists only once the widget is realized, and the context call needs it.
  ASSERT_TRUE(pvWaitUntil([&] { return gtk_widget_get_window(frame->GetHandle()) != nullptr; }));
  GError* error = nullptr;
  GdkGLContext* context =
      gdk_window_create_gl_context(gtk_widget_get_window(frame->GetHandle()), &error);
  EXPECT_EQ(nullptr, context);
  if (context) g_object_unref(context);
  g_clear_error(&error);
  pvTestDestroyFrame();
}

// The setters return whether the change was accepted, not the new value:
// SetInterruptRequested(false) returns true. Without a window the modified and file-selected flags
// are refused, while the interrupt flag is still taken.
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
  // A refused change leaves the flag as it was, so clearing is refused here too and the picture
  // still counts as modified.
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
  // The GUI thread handles no events while it waits here, so a setter that waited for that thread
  // would hang the test. The flag itself must be readable straight after the join.
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_TRUE(app.IsInterruptible());
  // Gives events posted by the worker's call time to reach the window before it is destroyed.
  pvPumpEvents(20);
  EXPECT_TRUE(app.SetInterruptible(false));
  pvTestDestroyFrame();
}

TEST(App, LanguageWithoutACatalogueFallsBackToEnglish) {
  pvApp& app = wxGetApp();
  pvTempDir empty;
  EXPECT_TRUE(app.SetLanguage(empty.Path(), wxLANGUAGE_ENGLISH));
  EXPECT_FALSE(app.SetLanguage(empty.Path(), wxLANGUAGE_FRENCH));
  // A lookup without a translation returns the source text, which is the English fallback.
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
  // Checked just before the rescale command, so that the change to true below can only come from
  // that command.
  EXPECT_FALSE(app.quitting);
  // False does not mean that nothing happened here: the command also sets the quitting flag.
  EXPECT_FALSE(app.ExecuteCommand("rescale"));
  EXPECT_TRUE(app.quitting);
  pvTestDestroyFrame();
}

}  // namespace

namespace {

// The result goes through a pointer because the dialog macro runs the call as a statement. The
// expected title is plain "Reload" although callers pass "&Reload\tF5": the mnemonic mark and the
// shortcut must be stripped from the caption.
bool AnswerReload(const wxString& caption, int answer, bool* result) {
  wxTEST_DIALOG(*result = wxGetApp().ReloadOriginal(caption),
                pvExpectMessageBox(answer,
                                   "Current file has been modified,\nreload original file now?",
                                   "Reload"));
  return true;
}

TEST(App, ReloadOriginalReplacesAReducedDecodeAndAsksBeforeDroppingEdits) {
  pvApp& app = wxGetApp();
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  pvTempDir dir;
  const wxString photo = dir.Join("big.jpg");
  ASSERT_TRUE(pvWritePicture(photo, 2400, 1800));
  ASSERT_TRUE(frame->pictureView->ShowPicture(photo, false, false));
  ASSERT_NE(frame->pictureView->GetBitmap(), nullptr);
  // Confirms that the first decode really was reduced; otherwise the reload below would prove
  // nothing.
  EXPECT_LT(FreeImage_GetWidth(frame->pictureView->GetBitmap()), 2400u);

  EXPECT_TRUE(app.ReloadOriginal(wxString()));
  EXPECT_EQ(FreeImage_GetWidth(frame->pictureView->GetBitmap()), 2400u);
  // The full decode holds for this one reload and must not switch the setting on.
  EXPECT_FALSE(app.settings.loadCompletely);
  // Nothing left to reload: the full picture is shown.
  EXPECT_FALSE(app.ReloadOriginal(wxString()));

  // An edited picture is reloaded only when the user says so.
  ASSERT_TRUE(app.SetModified(true));
  // Starts as the opposite of the expected answer, so the check fails if the call never writes it.
  bool result = true;
  AnswerReload("&Reload\tF5", wxID_NO, &result);
  EXPECT_FALSE(result);
  // The question comes up a second time, which shows that answering No kept the edits and the
  // modified flag.
  AnswerReload("&Reload\tF5", wxID_YES, &result);
  EXPECT_TRUE(result);
  EXPECT_FALSE(app.IsModified());
  pvTestDestroyFrame();
}

// The decoder built for tests crashes on names holding "crash-the-decoder":
// the window must name the file in the status bar, once, and go on showing
// other pictures.
TEST(App, APictureThatCrashesItsDecoderIsNamedInTheStatusBarOnce) {
  pvApp& app = wxGetApp();
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  app.InstallImageMessageHandler();
  pvDecoderPool::Get().SetProgram(PV_FAULTY_DECODER);
  // Failures are remembered for the whole process, so the list is emptied for this test to start
  // fresh.
  pvForgetDecodeFailures();
  pvTempDir dir;
  const wxString broken = dir.Join("crash-the-decoder.png");
  const wxString good = dir.Join("good.png");
  ASSERT_TRUE(pvWritePicture(broken, 64, 48));
  ASSERT_TRUE(pvWritePicture(good, 64, 48));
  const wxString notice = broken + " cannot be decoded";

  frame->pictureView->ShowPicture(broken, false, false);
  EXPECT_TRUE(pvWaitUntil([&] { return frame->GetStatusBar()->GetStatusText(0) == notice; }))
      << frame->GetStatusBar()->GetStatusText(0);

  // Overwrites the notice, since a repeated one would otherwise look the same as the first.
  frame->SetStatusText("before", 0);
  frame->pictureView->ShowPicture(broken, false, false);
  pvPumpEvents(300);
  EXPECT_NE(notice, frame->GetStatusBar()->GetStatusText(0));

  // A good picture must still decode after the crash, with the same faulty program installed.
  EXPECT_TRUE(frame->pictureView->ShowPicture(good, false, false));
  EXPECT_NE(frame->pictureView->GetBitmap(), nullptr);

  pvDecoderPool::Get().SetProgram("");
  pvSetImageMessageHandler(nullptr);
  pvSetDecodeFailureHandler(nullptr);
  pvForgetDecodeFailures();
  pvTestDestroyFrame();
}

// A picture whose decoder never answers costs one time-limited attempt,
// however many times the view, the loader and the command ask for it, and
// is named once.
TEST(App, APictureThatHangsItsDecoderIsTriedOnceAndNamedOnce) {
  pvApp& app = wxGetApp();
  pvFrame* frame = pvTestMakeFrame();
  frame->Show();
  app.InstallImageMessageHandler();
  pvDecoderPool& pool = pvDecoderPool::Get();
  pool.SetProgram(PV_FAULTY_DECODER);
  // Kept so that the pool gets its own limit back at the end. The 1.5 seconds set next keep the
  // wait for the hanging decoder short.
  const std::chrono::milliseconds timeLimit = pool.GetTimeLimit();
  pool.SetTimeLimit(std::chrono::milliseconds(1500));
  pvForgetDecodeFailures();
  int notices = 0;
  // Counts every report as it arrives, then passes the status text on with CallAfter, so the
  // window is touched only on the GUI thread. The location is captured by copy because the call
  // runs after this handler has returned.
  pvSetDecodeFailureHandler([&](const wxString& location) {
    ++notices;
    wxTheApp->CallAfter(
        [frame, location] { frame->SetStatusText(pvDecodeFailureText(location), 0); });
  });
  pvTempDir dir;
  const wxString stuck = dir.Join("hang-the-decoder.png");
  ASSERT_TRUE(pvWritePicture(stuck, 64, 48));
  // The pool counts requests across tests, so only the difference from this value matters.
  const long before = pool.GetRequestCount();

  app.ExecuteCommand("locate|" + stuck);
  EXPECT_TRUE(pvWaitUntil(
      [&] { return frame->GetStatusBar()->GetStatusText(0) == stuck + " cannot be decoded"; }));
  // Asks for the same picture a second time; neither the request count nor the notice count may
  // grow.
  frame->pictureView->ShowPicture(stuck, false, false);
  pvPumpEvents(500);
  EXPECT_EQ(1, pool.GetRequestCount() - before);
  EXPECT_EQ(1, notices);

  pool.SetTimeLimit(timeLimit);
  pool.SetProgram("");
  pvSetImageMessageHandler(nullptr);
  // The handler refers to the local counter, so it has to be removed before the test returns.
  pvSetDecodeFailureHandler(nullptr);
  pvForgetDecodeFailures();
  pvTestDestroyFrame();
}

}  // namespace
