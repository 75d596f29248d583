// The main window made as small as anyone may ask for, with every pane and
// status field drawn into: GTK's criticals and warnings about widgets sized
// below zero and pixman's "*** BUG ***" about regions of negative size on
// stderr each mean our layout gave the toolkit a size it cannot have.

#include "frame/pvFrame.h"
#include "frame/pvStatusBar.h"
#include "pvFrameGuiTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

class pvFrameLayoutLogTest : public pvFrameGuiTest {};

TEST_F(pvFrameLayoutLogTest, WindowSizedTinyLaysOutAndDrawsWithoutComplaint) {
  const wxString picture = dir.Join("shown.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 800, 600));
  // All panes shown, as the program starts and the thumbnail key adds.
  frame->ShowPanels(true, false);
  ShowFrame();
  frame->SetThumbnailPanel(true);
  frame->pictureView->ShowPicture(picture, false, false);
  pvPumpEvents(200);

  pvStderrCapture capture(dir.Join("stderr.txt"));
  for (const wxSize size : {wxSize(1, 1), wxSize(60, 40), wxSize(300, 120)}) {
    SCOPED_TRACE(testing::Message() << "asked for " << size.x << "x" << size.y);
    frame->SetClientSize(size);
    pvPumpEvents(300);
    // The window keeps the room its panes need.
    const wxSize client = frame->GetClientSize();
    const wxSize least = frame->GetMinClientSize();
    EXPECT_GE(client.x, least.x);
    EXPECT_GE(client.y, least.y);
    // Whatever room is left, every pane and status field is drawn into.
    frame->pictureView->ShowPicture(picture, false, false);
    for (int field = 0; field < frame->statusBar->GetFieldsCount(); ++field)
      frame->statusBar->SetStatusText("text", field);
    frame->statusBar->StartGauge(5);
    frame->statusBar->StepGauge();
    frame->Refresh();
    frame->Update();
    pvPumpEvents(100);
  }
  frame->SetClientSize(1000, 500);
  pvPumpEvents(300);
  EXPECT_EQ("", pvToolkitComplaints(capture.Text()));
}

// The status bar is given no height before the window has its size (the
// first layouts of a start, an iconized start) and less width than its fixed
// fields in a narrow window: a field's rectangle less its borders is then
// negative, and repainting it for a new text must not pass that on.
TEST_F(pvFrameLayoutLogTest, StatusTextsOfFieldsWithoutRoomAreKeptNotRepainted) {
  ShowFrame();
  pvStatusBar* bar = frame->statusBar;
  pvStderrCapture capture(dir.Join("stderr.txt"));
  for (const wxSize size : {wxSize(0, 0), wxSize(1, 1), wxSize(40, 3)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    bar->SetSize(size);
    for (int field = 0; field < bar->GetFieldsCount(); ++field) {
      const wxString text = wxString::Format("field %d at %dx%d", field, size.x, size.y);
      bar->SetStatusText(text, field);
      EXPECT_EQ(text, bar->GetStatusText(field));
    }
  }
  pvPumpEvents(100);
  EXPECT_EQ("", pvToolkitComplaints(capture.Text()));
}
