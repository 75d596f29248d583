/*
 * Checks the status bar inside a real frame: the widths of its fields, the gauge placed over one
 * of them, and the way the gauge counts. Expected widths are measured with the bar's own font at
 * run time, so they hold on any desktop theme. StartGauge sets the range and clears the value, and
 * StepGauge then counts up from there, so a step means something only after a start.
 */
#include <wx/dcclient.h>
#include <wx/gauge.h>

#include "frame/pvFrame.h"
#include "frame/pvStatusBar.h"
#include "pvFrameGuiTestSupport.h"

class pvStatusBarTest : public pvFrameGuiTest {};

TEST_F(pvStatusBarTest, SevenFieldsMeasuredFromTheirSampleTexts) {
  pvStatusBar* bar = frame->statusBar;
  ASSERT_TRUE(bar);
  EXPECT_EQ("statusBar", bar->GetName());
  EXPECT_EQ(frame, bar->GetParent());
  EXPECT_TRUE(bar->HasFlag(wxSTB_SIZEGRIP));
  ASSERT_EQ(7, bar->GetFieldsCount());
  wxClientDC dc(bar);
  const char* samples[] = {nullptr,
                           " 99999KB ",
                           " 99.999s ",
                           nullptr,
                           " 99999x99999x999 ",
                           " 9999% ",
                           " 99999,99999 / 99999,99999 "};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // wxWidgets reads -1 as a field that takes the remaining width. Field 3 is fixed at 100 for
    // the gauge, so neither has a sample text.
    const int expected = i == 0 ? -1 : i == 3 ? 100 : dc.GetTextExtent(samples[i]).GetWidth();
    EXPECT_EQ(expected, bar->GetStatusWidth(i));
  }
  // Field 0 takes what the others leave; every text field has room for
  // its widest value.
  EXPECT_GT(dc.GetTextExtent(" 99999x99999x999 ").GetWidth(),
            dc.GetTextExtent("9999x999").GetWidth());
}

TEST_F(pvStatusBarTest, GaugeSitsInFieldThreeAndFollowsResizes) {
  ShowFrame();
  wxGauge* gauge = frame->statusBar->GetGauge();
  ASSERT_TRUE(gauge);
  EXPECT_EQ("gauge", gauge->GetName());
  EXPECT_EQ(frame->statusBar, gauge->GetParent());
  EXPECT_EQ(100, gauge->GetRange());
  for (int width : {1000, 700, 1300}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(SetClientWidth(width));
    wxRect field;
    ASSERT_TRUE(frame->statusBar->GetFieldRect(3, field));
    // Both rectangles are relative to the bar, which is the gauge's parent, so they compare
    // without conversion.
    EXPECT_EQ(field, gauge->GetRect());
  }
}

TEST_F(pvStatusBarTest, GaugeStepsWrapToZeroAtTheRange) {
  pvStatusBar* bar = frame->statusBar;
  wxGauge* gauge = bar->GetGauge();
  gauge->SetValue(40);
  bar->StartGauge(3);
  EXPECT_EQ(3, gauge->GetRange());
  EXPECT_EQ(0, gauge->GetValue());
  // With a range of 3 the third step would reach 3 and becomes 0 instead, so the gauge never shows
  // as full.
  const int expected[] = {1, 2, 0, 1, 2, 0};
  for (int value : expected) {
    bar->StepGauge();
    EXPECT_EQ(value, gauge->GetValue());
  }
  // The gauge keeps its last state until the next start.
  bar->StepGauge();
  bar->StartGauge(1);
  EXPECT_EQ(0, gauge->GetValue());
  // With a range of 1 the first step already reaches the range, so the value stays 0.
  bar->StepGauge();
  EXPECT_EQ(0, gauge->GetValue());
  // An empty or negative range never steps.
  for (int range : {0, -5}) {
    // A negative range is stored as 0, and the step must cope with it without dividing or
    // counting.
    bar->StartGauge(range);
    bar->StepGauge();
    EXPECT_EQ(0, gauge->GetValue());
    EXPECT_EQ(0, gauge->GetRange());
  }
}
