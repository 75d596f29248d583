#ifndef PV_TESTS_PVGUITEST_H
#define PV_TESTS_PVGUITEST_H

// Helpers for in-process GUI tests. Include this header instead of
// <wx/testing.h>: it installs our dialog hook class, which reports failures to
// GoogleTest and cancels a dialog nobody expected instead of letting it run.

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <functional>

class pvTestDialogHook;
#define wxTEST_DIALOG_HOOK_CLASS pvTestDialogHook
#include <wx/testing.h>

class pvTestDialogHook : public wxTestingModalHook {
 public:
  explicit pvTestDialogHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
      : wxTestingModalHook(file, line, func), where(file ? file : __FILE__), lineNo(line) {}

 protected:
  int Enter(wxDialog* dlg) override;
  void ReportFailure(const wxString& msg) override;

 private:
  const char* where;
  int lineNo;
};

/// Expects a message box and answers it with `answer` (wxID_OK, wxID_YES,
/// wxID_NO, wxID_CANCEL). Non-empty `message`/`caption` are compared exactly.
/// The texts shown are stored in `*seenMessage`/`*seenCaption` when given.
class pvExpectMessageBox : public wxExpectModalBase<wxMessageDialog, pvExpectMessageBox> {
 public:
  explicit pvExpectMessageBox(int answer, const wxString& message = wxString(),
                              const wxString& caption = wxString(), wxString* seenMessage = nullptr,
                              wxString* seenCaption = nullptr)
      : answer(answer),
        message(message),
        caption(caption),
        seenMessage(seenMessage),
        seenCaption(seenCaption) {}

 protected:
  int OnInvoked(wxMessageDialog* dlg) const override;
  wxString GetDefaultDescription() const override;

 private:
  int answer;
  wxString message;
  wxString caption;
  wxString* seenMessage;
  wxString* seenCaption;
};

/// Processes events until `done` holds or `timeoutMs` passes; returns whether
/// it held. Timers, idle handlers, CallAfter and pending events all run.
bool pvWaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

/// Processes pending events for about `ms` milliseconds.
void pvPumpEvents(int ms = 50);

/// Whether a window manager runs on the test's display (the test was started
/// by scripts/with-wm.sh, through `run-headless.sh --wm`). Under one, windows
/// are mapped, placed, resized and put in full screen asynchronously: wait
/// for the geometry instead of reading it right after asking for it.
bool pvUnderWindowManager();

class pvFrame;
/// Creates the program's main window (1000 x 618, centred, not shown) as the
/// application's frame, replacing any earlier one; `pictureFirst` as the
/// window's constructor takes it.
pvFrame* pvTestMakeFrame(bool pictureFirst = false);
/// Destroys the test's main window, if any, and clears the quitting flag.
void pvTestDestroyFrame();

#endif
