/*
 * Checks the panel that pairs a path text with a browse button, in its folder mode and its file
 * mode. A click is sent to the button as an event, and the expectation classes stand in for the
 * user when the modal chooser opens, so no test waits for input. The expectation's type is itself
 * a check, because a chooser of the other class does not satisfy it. Each panel is created as a
 * child of the host dialog, which the fixture makes before a test and destroys after it.
 */
#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvPathPanel.h"
#include "pvFrameGuiTestSupport.h"

namespace {

// Answers a folder prompt as a user choosing `path` (empty: cancels).
class ExpectDirDialog : public wxExpectModalBase<wxDirDialog, ExpectDirDialog> {
 public:
  // OnInvoked is const, so what the dialog showed leaves through the pointer. The caller's string
  // must outlive the modal call.
  ExpectDirDialog(const wxString& path, wxString* shownPath) : path(path), shownPath(shownPath) {}

 protected:
  int OnInvoked(wxDirDialog* dialog) const override {
    *shownPath = dialog->GetPath();
    // The shown path has been copied out by now, so a cancelled prompt still reports it.
    if (path.empty()) return wxID_CANCEL;
    dialog->SetPath(path);
    return wxID_OK;
  }
  // Appears in the failure message when the expected dialog does not open.
  wxString GetDefaultDescription() const override { return "a folder dialog"; }

 private:
  wxString path;
  wxString* shownPath;
};

// The counterpart for files; it also hands back the wildcard, which tells whether the chooser
// filters by type.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog> {
 public:
  ExpectFileDialog(const wxString& path, wxString* shownFolder, wxString* wildcard)
      : path(path), shownFolder(shownFolder), wildcard(wildcard) {}

 protected:
  int OnInvoked(wxFileDialog* dialog) const override {
    *shownFolder = dialog->GetDirectory();
    *wildcard = dialog->GetWildcard();
    if (path.empty()) return wxID_CANCEL;
    dialog->SetPath(path);
    return wxID_OK;
  }
  wxString GetDefaultDescription() const override { return "a file dialog"; }

 private:
  wxString path;
  wxString* shownFolder;
  wxString* wildcard;
};

// ProcessEvent runs the handler before it returns, so the modal dialog opens and closes within
// this call. That is what lets the helpers below wrap it in wxTEST_DIALOG, whose hook is in place
// only while the wrapped code runs.
void Click(pvPathPanel* panel) {
  wxCommandEvent click(wxEVT_BUTTON, pvID_PATH_BROWSE);
  click.SetEventObject(panel->FindWindow(pvID_PATH_BROWSE));
  panel->FindWindow(pvID_PATH_BROWSE)->GetEventHandler()->ProcessEvent(click);
}

void BrowseFolder(pvPathPanel* panel, const wxString& answer, wxString* shown) {
  wxTEST_DIALOG(Click(panel), ExpectDirDialog(answer, shown));
}

void BrowseFile(pvPathPanel* panel, const wxString& answer, wxString* shown, wxString* wildcard) {
  wxTEST_DIALOG(Click(panel), ExpectFileDialog(answer, shown, wildcard));
}

}  // namespace

class pvPathPanelTest : public pvFrameGuiTest {
 protected:
  void SetUp() override {
    pvFrameGuiTest::SetUp();
    host = new wxDialog(frame, wxID_ANY, wxString("host"));
  }
  void TearDown() override {
    // The host is a child of the frame, so it is destroyed before the base class takes its own
    // fixture down. The panels go with it and need no delete in the tests.
    host->Destroy();
    pvFrameGuiTest::TearDown();
  }
  wxDialog* host = nullptr;
};

TEST_F(pvPathPanelTest, LayoutNamesAndValue) {
  auto* panel = new pvPathPanel(host, true, "/start");
  EXPECT_EQ("panel", panel->GetName());
  EXPECT_EQ("/start", panel->GetValue());
  panel->SetValue("/other");
  EXPECT_EQ("/other", panel->GetValue());
  EXPECT_EQ("text", panel->GetTextCtrl()->GetName());
  auto* button = dynamic_cast<wxBitmapButton*>(panel->FindWindow(pvID_PATH_BROWSE));
  ASSERT_TRUE(button);
  EXPECT_EQ("button", button->GetName());
  EXPECT_TRUE(button->GetBitmap().IsOk());
  // The text takes the width, the button sits right of it.
  panel->SetSize(400, panel->GetBestSize().GetHeight());
  panel->Layout();
  EXPECT_EQ(0, panel->GetTextCtrl()->GetPosition().x);
  // GetRight is the last pixel inside the rectangle, 399 for a button that ends flush with a width
  // of 400, hence the added 1.
  EXPECT_EQ(400, button->GetRect().GetRight() + 1);
  // One past the text's last pixel, then a gap of 5 pixels.
  EXPECT_EQ(panel->GetTextCtrl()->GetRect().GetRight() + 1 + 5, button->GetPosition().x);
}

// GTK's own choosers report a path only after a real user accepted one, so
// the hook can check which chooser opens and cancel it, but not answer it.
TEST_F(pvPathPanelTest, FolderModeAsksForAFolderAndCancelKeepsTheText) {
  auto* panel = new pvPathPanel(host, true, dir.Path());
  wxString shown;
  // The empty answer makes the expectation cancel.
  BrowseFolder(panel, wxString(), &shown);
  EXPECT_EQ(dir.Path(), panel->GetValue());
}

TEST_F(pvPathPanelTest, FileModeAsksForAnyFileAndCancelKeepsTheText) {
  auto* panel = new pvPathPanel(host, false, dir.Path());
  wxString shown, wildcard;
  BrowseFile(panel, wxString(), &shown, &wildcard);
  EXPECT_EQ("*.*", wildcard);
  EXPECT_EQ(dir.Path(), panel->GetValue());
}
