/*
 * Checks the prompts as a user meets them: the real prompt functions run inside wxTEST_DIALOG,
 * which answers each dialog they open from a list of expectations. The expectations are used up in
 * order, so their number and kinds state exactly how often a prompt must be shown again and
 * whether a message box comes between. AskScaleRatio returns the ratio or -1, while
 * AskPositiveNumber also stores an accepted number in the variable it is given. A last test looks
 * at the number dialog itself.
 */
#include <string>

#include "app/pvNumberEntryDialog.h"
#include "app/pvPrompts.h"
#include "dialogs/pvDialogExpectations.h"

namespace {

const char kScaleMessage[] = "Please enter the scale ratio:";
const char kNotANumber[] = "It is not a valid number!\nPlease try again...";
const char kIntervalMessage[] = "Please input interval in second:";

// Serves tests with a single expected dialog; a second prompt would find no expectation and fail
// the test.
double AskScale(double initial, const pvExpectTextEntry& first) {
  double result = 0;
  wxTEST_DIALOG(result = AskScaleRatio(nullptr, initial), first);
  return result;
}

TEST(AskScaleRatio, AcceptedAnswerIsReturnedAndTheDefaultIsTheInitialValue) {
  wxString seenDefault;
  EXPECT_DOUBLE_EQ(
      AskScale(1.0, pvExpectTextEntry("0.5", wxID_OK, kScaleMessage, "Scale", &seenDefault)), 0.5);
  EXPECT_EQ(seenDefault, "1.0000");
  EXPECT_DOUBLE_EQ(AskScale(0.25, pvExpectTextEntry("2.5", wxID_OK, "", "", &seenDefault)), 2.5);
  EXPECT_EQ(seenDefault, "0.2500");
}

TEST(AskScaleRatio, EmptyAnswerAndCancelReturnMinusOne) {
  EXPECT_DOUBLE_EQ(AskScale(1.0, pvExpectTextEntry("")), -1);
  // The typed 0.5 would be valid, so the -1 comes from the cancel button alone.
  EXPECT_DOUBLE_EQ(AskScale(1.0, pvExpectTextEntry("0.5", wxID_CANCEL)), -1);
}

TEST(AskScaleRatio, TextThatIsNoNumberIsExplainedAndAskedAgain) {
  double result = 0;
  wxString secondDefault;
  // The sequence is prompt, message box, prompt. The second prompt offers the initial 1.5 again as
  // 1.5000, not the rejected text.
  wxTEST_DIALOG(result = AskScaleRatio(nullptr, 1.5), pvExpectTextEntry("abc"),
                pvExpectMessageBox(wxID_OK, kNotANumber, "Message"),
                pvExpectTextEntry("0.5", wxID_OK, kScaleMessage, "Scale", &secondDefault));
  EXPECT_DOUBLE_EQ(result, 0.5);
  EXPECT_EQ(secondDefault, "1.5000");
}

TEST(AskScaleRatio, ZeroAndNegativeAnswersAreAskedAgainWithoutAMessage) {
  // A message box here would not match the next text prompt and fail.
  double result = 0;
  wxString lastDefault;
  wxTEST_DIALOG(result = AskScaleRatio(nullptr, 1.0), pvExpectTextEntry("-2"),
                pvExpectTextEntry("0"), pvExpectTextEntry("0.0000"),
                pvExpectTextEntry("3", wxID_OK, "", "", &lastDefault));
  EXPECT_DOUBLE_EQ(result, 3);
  EXPECT_EQ(lastDefault, "1.0000");
}

int AskInterval(int& value, const pvExpectNumberEntry& first) {
  int result = 0;
  wxTEST_DIALOG(result = AskPositiveNumber(kIntervalMessage, "Interval", value, 0, 60), first);
  return result;
}

TEST(AskPositiveNumber, AcceptedNumberIsReturnedAndStored) {
  int value = 5;
  EXPECT_EQ(AskInterval(value, pvExpectNumberEntry(12, wxID_OK, kIntervalMessage, "Interval")), 12);
  EXPECT_EQ(value, 12);
}

TEST(AskPositiveNumber, CancelReturnsMinusOneAndKeepsTheValue) {
  int value = 5;
  EXPECT_EQ(AskInterval(value, pvExpectNumberEntry(30, wxID_CANCEL)), -1);
  EXPECT_EQ(value, 5);
}

TEST(AskPositiveNumber, ZeroIsRefusedAndAskedAgainFromTheStoredValue) {
  int value = 5;
  int result = 0;
  long secondStart = 0;
  // The range lets the dialog return 0, so the refusal has to come from AskPositiveNumber after
  // the dialog closes.
  wxTEST_DIALOG(result = AskPositiveNumber(kIntervalMessage, "Interval", value, 0, 60),
                pvExpectNumberEntry(0),
                pvExpectDialog<pvNumberEntryDialog>([&](pvNumberEntryDialog* prompt) {
                  // Records what the second prompt starts with: the rejected 0 must not have been
                  // stored, so it is still 5.
                  secondStart = prompt->GetValue();
                  EXPECT_EQ(prompt->GetMin(), 0);
                  EXPECT_EQ(prompt->GetMax(), 60);
                  prompt->SetValue(7);
                  return wxID_OK;
                }));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(secondStart, 5);
}

TEST(AskPositiveNumber, CaptionLosesItsAcceleratorAndTheRangeHoldsTheAnswer) {
  int value = 2;
  int result = 0;
  // The spin control keeps a typed number within 1 to 10.
  wxTEST_DIALOG(
      result = AskPositiveNumber(
          "Please input the maximum number of concurrent tasks:", "&Max Concurrent", value, 1, 10),
      pvExpectNumberEntry(
          25, wxID_OK, "Please input the maximum number of concurrent tasks:", "Max Concurrent"));
  // The 25 becomes 10 in the dialog, and that is the number returned and stored.
  EXPECT_EQ(result, 10);
  EXPECT_EQ(value, 10);
}

TEST(NumberEntryDialog, LaidOutLikeTheToolkitPromptAndAnswersOnlyInRange) {
  pvNumberEntryDialog dialog(nullptr, kIntervalMessage, "", "Interval", 5, 0, 60);
  EXPECT_EQ(std::string(dialog.GetTitle().utf8_str()), "Interval");
  EXPECT_EQ(std::string(pvStaticTexts(&dialog).utf8_str()), kIntervalMessage);
  EXPECT_EQ(dialog.GetValue(), 5);
  // Values outside 0 to 60 move to the nearer end rather than being ignored: -3 gives 0, 61 gives
  // 60.
  dialog.SetValue(-3);
  EXPECT_EQ(dialog.GetValue(), 0);
  dialog.SetValue(61);
  EXPECT_EQ(dialog.GetValue(), 60);
  EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);

  dialog.Show();
  pvPumpEvents(100);
  pvExpectNothingClipped(&dialog);
  dialog.Hide();
}

}  // namespace
