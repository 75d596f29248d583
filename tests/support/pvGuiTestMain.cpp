// Main of the in-process GUI tests: starts the toolkit with a test
// application derived from pvApp (so wxGetApp() works as in the program),
// turns toolkit asserts into test failures and makes sure no dialog can ever
// wait for a user who is not there.

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include <cstring>

#include "app/pvApp.h"
#include "engine/pvPathBytes.h"
#include "frame/pvFrame.h"
#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"

namespace {

class pvTestApp : public pvApp {
 public:
  bool OnInit() override {
    InitCore(argc > 0 ? argv[0] : wxString());
    viewReady = true;
    return true;
  }
  int OnExit() override {
    DestroyTestFrame();
    return pvApp::OnExit();
  }
  pvFrame* MakeTestFrame(bool pictureFirst) {
    DestroyTestFrame();
    frame = new pvFrame(pictureFirst);
    frame->SetSize(1000, 618);
    frame->Centre(wxBOTH);
    SetTopWindow(frame);
    return frame;
  }
  void DestroyTestFrame() {
    if (!frame) return;
    frame->Destroy();
    frame = nullptr;
    pvPumpEvents(10);
    quitting = false;
    // A request to reveal a picture belongs to the window that queued it.
    exploreRequests.clear();
    processingExplore = false;
    suppressShow = false;
  }
};

// Last line of defence: any modal dialog that no wxTEST_DIALOG expects fails
// the running test and is cancelled at once.
class pvUnexpectedDialogGuard : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dlg) override {
    ADD_FAILURE() << "Unexpected dialog \"" << dlg->GetTitle().utf8_str().data()
                  << "\" was shown and cancelled";
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "wx assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
      << msg.utf8_str().data();
}

}  // namespace

pvFrame* pvTestMakeFrame(bool pictureFirst) {
  return static_cast<pvTestApp&>(wxGetApp()).MakeTestFrame(pictureFirst);
}

void pvTestDestroyFrame() { static_cast<pvTestApp&>(wxGetApp()).DestroyTestFrame(); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();

  pvTempHome home;
  wxSetAssertHandler(AssertToFailure);
  wxApp::SetInstance(new pvTestApp);
  if (!wxEntryStart(argc, argv)) {
    fprintf(stderr, "cannot start the toolkit (is there a display?)\n");
    return 1;
  }
  pvUsePathBytesForFileNames();
  int rc = 1;
  if (wxTheApp->CallOnInit()) {
    pvUnexpectedDialogGuard guard;
    guard.Register();
    rc = RUN_ALL_TESTS();
    guard.Unregister();
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return rc;
}
