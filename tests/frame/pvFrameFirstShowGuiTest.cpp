// The first show of the main window, as the program starts: under a window
// manager (pv_frame_first_show_gui_tests_wm) the size of the frame the
// manager draws around windows is known only once a window is mapped, and
// the toolkit held the window back until then, realized 2 x 1 pixels and laid
// out at that size on the way: tool bar, trees and status fields sized below
// zero (GTK criticals and warnings, pixman's "*** BUG ***" on stderr). It
// does so only while it knows no such frame, before the first window of a
// process is shown; so this binary holds this test alone.

#include <algorithm>
#include <climits>

#include "frame/pvFrame.h"
#include "pvFrameGuiTestSupport.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

class pvFrameFirstShowTest : public pvFrameGuiTest {};

TEST_F(pvFrameFirstShowTest, WindowIsMappedAtItsSizeAndLaidOutWithoutComplaint) {
  const wxString picture = dir.Join("shown.jpg");
  ASSERT_TRUE(pvWritePicture(picture, 800, 600));
  wxSize smallest(INT_MAX, INT_MAX);
  frame->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
    const wxSize client = frame->GetClientSize();
    smallest.x = std::min(smallest.x, client.x);
    smallest.y = std::min(smallest.y, client.y);
    event.Skip();
  });
  const wxSize built = frame->GetClientSize();

  pvStderrCapture capture(dir.Join("stderr.txt"));
  // As the program shows it: the folder tree on, then the first picture.
  frame->ShowPanels(true, false);
  frame->Show();
  ASSERT_TRUE(pvWaitUntil([&] { return frame->IsShownOnScreen(); }));
  wxSize last;
  pvWaitUntil(
      [&] {
        const wxSize now = frame->GetClientSize();
        const bool settled = now == last;
        last = now;
        pvPumpEvents(100);
        return settled;
      },
      5000);
  frame->pictureView->ShowPicture(picture, false, false);
  pvPumpEvents(300);

  // Never laid out smaller than it was built (the window manager's frame
  // goes around the window, not into it).
  EXPECT_GE(smallest.x, built.x) << "client area seen " << smallest.x << "x" << smallest.y;
  EXPECT_GE(smallest.y, built.y) << "client area seen " << smallest.x << "x" << smallest.y;
  EXPECT_EQ(built, frame->GetClientSize());
  EXPECT_EQ("", pvToolkitComplaints(capture.Text()));
}
