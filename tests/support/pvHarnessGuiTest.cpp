/*
 * Tests the GUI test support itself: expected boxes get their answer, unexpected ones become
 * failures, and waits process events but still end. Where a failure is the right outcome,
 * GoogleTest's failure-catching macro absorbs it and checks its text.
 */
#include <gtest/gtest-spi.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "support/pvGuiTest.h"

namespace {

int AskOverwrite() {
  return wxMessageBox("Overwrite the file?", "Message", wxYES_NO | wxICON_QUESTION);
}

int AnswerOverwrite(int answer, wxString* seen) {
  int result = 0;
  wxTEST_DIALOG(result = AskOverwrite(),
                pvExpectMessageBox(answer, "Overwrite the file?", "Message", seen));
  return result;
}

TEST(Harness, MessageBoxIsAnsweredThroughTheHookAndItsTextAsserted) {
  wxString seen;
  // The hook answers with a dialog id (wxID_YES), which wxMessageBox turns into its own flag
  // (wxYES).
  EXPECT_EQ(AnswerOverwrite(wxID_YES, &seen), wxYES);
  EXPECT_EQ(seen, "Overwrite the file?");
  EXPECT_EQ(AnswerOverwrite(wxID_NO, nullptr), wxNO);
}

TEST(Harness, UnexpectedDialogFailsTheTestInsteadOfHanging) {
  // Nothing expects this box: the guard must cancel it and report a failure.
  int result = 0;
  EXPECT_NONFATAL_FAILURE(result = wxMessageBox("Surprise", "Message", wxOK | wxCANCEL),
                          "Unexpected dialog");
  EXPECT_EQ(result, wxCANCEL);
}

TEST(Harness, WrongDialogInsideAnExpectationIsReportedAndCancelled) {
  int result = 0;
  auto run = [&] {
    wxTEST_DIALOG(result = wxMessageBox("Other text", "Message", wxOK | wxCANCEL),
                  pvExpectMessageBox(wxID_OK, "Expected text"));
  };
  // The box has the expected type, so OnInvoked runs; its text comparison supplies the one
  // failure, which quotes the expected words.
  EXPECT_NONFATAL_FAILURE(run(), "Expected text");
}

TEST(Harness, WaitUntilRunsTimersAndGivesUpAtItsDeadline) {
  bool fired = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
  timer.StartOnce(30);
  EXPECT_TRUE(pvWaitUntil([&] { return fired; }, 3000));
  EXPECT_FALSE(pvWaitUntil([] { return false; }, 50));
}

TEST(Harness, AFrameCanBeShownAndClosed) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Pictova");
  frame->SetSize(1000, 618);
  frame->Show();
  EXPECT_TRUE(pvWaitUntil([&] { return frame->IsShownOnScreen(); }));
  EXPECT_EQ(frame->GetSize(), wxSize(1000, 618));
  // Destroy only schedules a top-level window for deletion; the pumping afterwards gives it a
  // chance to happen within this test.
  frame->Destroy();
  pvPumpEvents(20);
}

}  // namespace
