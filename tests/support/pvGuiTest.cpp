/*
 * Answers or cancels modal dialogs during a GUI test, and keeps events flowing while a test waits.
 * An expected message box reaches OnInvoked, which stores its texts before comparing them; a
 * mismatch fails the test, but the box still gets its answer. Waiting rests on one polling loop
 * that runs events between checks.
 */
#include "support/pvGuiTest.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

int pvTestDialogHook::Enter(wxDialog* dlg) {
  const int result = wxTestingModalHook::Enter(dlg);
  // The stock hook returns wxID_NONE for a dialog it did not expect, which
  // lets the dialog run for real and the test hang; cancel it instead.
  return result == wxID_NONE ? wxID_CANCEL : result;
}

void pvTestDialogHook::ReportFailure(const wxString& msg) {
  ADD_FAILURE_AT(where, lineNo) << msg.utf8_str().data();
}

int pvExpectMessageBox::OnInvoked(wxMessageDialog* dlg) const {
  if (seenMessage) *seenMessage = dlg->GetMessage();
  if (seenCaption) *seenCaption = dlg->GetCaption();
  if (!message.empty()) {
    EXPECT_EQ(std::string(message.utf8_str()), std::string(dlg->GetMessage().utf8_str()));
  }
  if (!caption.empty()) {
    EXPECT_EQ(std::string(caption.utf8_str()), std::string(dlg->GetCaption().utf8_str()));
  }
  return answer;
}

wxString pvExpectMessageBox::GetDefaultDescription() const {
  return message.empty() ? wxString("a message box") : "message box \"" + message + "\"";
}

bool pvUnderWindowManager() {
  const char* wm = std::getenv("PV_WINDOW_MANAGER");
  return wm && *wm;
}

bool pvWaitUntil(const std::function<bool()>& done, int timeoutMs) {
  wxStopWatch watch;
  while (!done()) {
    if (watch.Time() > timeoutMs) return done();
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
      wxYield();
    }
    wxMilliSleep(2);
  }
  return true;
}

void pvPumpEvents(int ms) {
  wxStopWatch watch;
  // The condition itself ends the wait; the extra second is only a ceiling, so 50 ms gets a limit
  // of 1050.
  pvWaitUntil([&] { return watch.Time() >= ms; }, ms + 1000);
}
