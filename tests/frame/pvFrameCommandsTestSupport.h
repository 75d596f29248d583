#ifndef PV_TESTS_FRAME_PVFRAMECOMMANDSTESTSUPPORT_H
#define PV_TESTS_FRAME_PVFRAMECOMMANDSTESTSUPPORT_H

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <string>

#include "app/pvApp.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "pvFrameGuiTestSupport.h"
#include "view/pvSingleScrolled.h"

/// The ways a command reaches the dispatcher.
enum class pvRoute {
  action,  ///< a direct call, as the command line and other commands do
  menu,    ///< a menu-bar item or accelerator: a menu event to the window
  tool,    ///< a toolbar tool click
  popup,   ///< an item of the picture view's popup menu
};

inline const char* pvRouteName(pvRoute route) {
  switch (route) {
    case pvRoute::action:
      return "Action";
    case pvRoute::menu:
      return "menu";
    case pvRoute::tool:
      return "tool";
    case pvRoute::popup:
      return "popup menu";
  }
  return "?";
}

/// A main window per test with helpers that run commands by every route.
class pvFrameCommandsTest : public pvFrameGuiTest {
 protected:
  void TearDown() override {
    frame->slideShowRunning = false;
    pvFrameGuiTest::TearDown();
  }

  /// Runs command `id` through `route`; the dispatcher's result for a direct
  /// call, true otherwise.
  bool Run(int id, pvRoute route) {
    switch (route) {
      case pvRoute::action:
        return frame->Action(id);
      case pvRoute::menu:
        SendMenu(id);
        return true;
      case pvRoute::tool: {
        wxToolBar* tools = frame->GetToolBar();
        EXPECT_TRUE(tools && tools->FindById(id)) << "no tool " << id;
        if (tools && tools->FindById(id)) tools->OnLeftClick(id, false);
        return true;
      }
      case pvRoute::popup: {
        // What the view's popup menu sends when an item is chosen: a menu
        // event from the menu, handled by the view.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame->pictureView->contextMenu);
        frame->pictureView->GetEventHandler()->ProcessEvent(event);
        return true;
      }
    }
    return false;
  }

  std::string Status(int field = 0) const {
    return pvUtf8(frame->GetStatusBar()->GetStatusText(field));
  }
  void ClearStatus() { frame->SetStatusText(wxString(), 0); }

  /// Shows the frame and selects `path` in the tree, which shows it in the
  /// view.
  void ShowPicture(const wxString& path) {
    if (!frame->IsShown()) ShowFrame();
    ASSERT_TRUE(frame->Action(pvID_LOCATE, path));
    WaitForExplore();
    pvPumpEvents(30);
    ASSERT_EQ(pvUtf8(path), pvUtf8(frame->pictureView->GetLocation()));
    ASSERT_TRUE(frame->pictureView->GetBitmap());
  }

  std::string MenuLabel(int id) const {
    return pvUtf8(frame->GetMenuBar()->FindItem(id)->GetItemLabel());
  }
};

#endif
