/*
 * Gives each test a fresh main window, drives it with sizes and menu events, and turns menus,
 * strings and stderr output into plain values to compare. SetUp() resets the settings before the
 * window is made; TearDown() destroys the window before it clears the application flags, which
 * live on in the one pvApp all tests share. Text caught from stderr goes through a file, which
 * pvToolkitComplaints() then filters.
 */
#include "pvFrameGuiTestSupport.h"

#include <wx/intl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "app/pvApp.h"
#include "frame/pvFrame.h"
#include "support/pvFixtures.h"
#include "view/pvSingleScrolled.h"

namespace {

// Depth first, two more spaces per level: a check item 12 "&Bar" in a submenu of a top menu gives
// "    check 12 &Bar". Separators and submenus are tested first, as the kind test would call both
// "normal".
void AddMenuLines(wxMenu* menu, const std::string& indent, std::vector<std::string>& out) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) {
      out.push_back(indent + "separator");
    } else if (item->IsSubMenu()) {
      out.push_back(indent + "submenu " + pvUtf8(item->GetItemLabel()));
      AddMenuLines(item->GetSubMenu(), indent + "  ", out);
    } else {
      const char* kind = item->GetKind() == wxITEM_CHECK   ? "check"
                         : item->GetKind() == wxITEM_RADIO ? "radio"
                                                           : "normal";
      out.push_back(indent + kind + " " + std::to_string(item->GetId()) + " " +
                    pvUtf8(item->GetItemLabel()));
    }
  }
}

}  // namespace

void pvFrameGuiTest::SetUp() {
  pvApp& app = wxGetApp();
  ResetSettings(&app.settings);
  app.configPresent = false;
  frame = pvTestMakeFrame();
  ASSERT_TRUE(frame);
}

void pvFrameGuiTest::TearDown() {
  pvApp& app = wxGetApp();
  // The frame is null when a test has already destroyed its window.
  if (frame && frame->IsFullScreen()) frame->ShowFullScreen(false);
  pvTestDestroyFrame();
  frame = nullptr;
  app.SetInterruptible(false);
  app.SetInterruptRequested(false);
  app.suppressShow = false;
  app.quitting = false;
  ResetSettings(&app.settings);
}

void pvFrameGuiTest::ShowFrame() {
  frame->Show();
  pvWaitUntil([&] { return frame->IsShownOnScreen(); });
  pvPumpEvents(50);
}

// False if the width was not reached, for instance because the window's minimum is larger. It is
// measured again after the last events, so a late change counts.
bool pvFrameGuiTest::SetClientWidth(int width) {
  const int height = frame->GetClientSize().GetHeight();
  frame->SetClientSize(width, height);
  pvWaitUntil([&] { return frame->GetClientSize().GetWidth() == width; }, 3000);
  pvPumpEvents(30);
  return frame->GetClientSize().GetWidth() == width;
}

void pvFrameGuiTest::WaitForExplore() {
  EXPECT_TRUE(pvWaitUntil([] { return wxGetApp().exploreRequests.empty(); }, 5000));
}

void pvFrameGuiTest::SendMenu(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(event);
}

std::vector<std::string> pvMenuBarLines(wxMenuBar* bar) {
  std::vector<std::string> lines;
  if (!bar) return lines;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
    lines.push_back("menu " + pvUtf8(bar->GetMenuLabel(i)));
    AddMenuLines(bar->GetMenu(i), "  ", lines);
  }
  return lines;
}

wxArrayString pvArray(std::initializer_list<wxString> items) {
  wxArrayString out;
  for (const wxString& s : items) out.push_back(s);
  return out;
}

std::string pvUtf8(const wxString& s) { return std::string(s.utf8_str()); }

pvStderrCapture::pvStderrCapture(const wxString& path) : path(path) {
  // Text buffered earlier still belongs to the old stderr. If the file cannot be opened, `saved`
  // stays -1 and nothing is redirected or restored.
  std::fflush(stderr);
  const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  saved = dup(2);
  if (saved >= 0) dup2(fd, 2);
  close(fd);
}

pvStderrCapture::~pvStderrCapture() {
  std::fflush(stderr);
  if (saved < 0) return;
  // Restored before the copy below, which would otherwise go into the capture file again.
  dup2(saved, 2);
  close(saved);
  const std::string text = Text();
  if (!text.empty()) std::fputs(text.c_str(), stderr);
}

std::string pvStderrCapture::Text() const {
  std::fflush(stderr);
  return pvReadFile(path);
}

std::string pvToolkitComplaints(const std::string& text) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The break adds a line once even if it holds several marks, such as "pixman" and "*** BUG
    // ***".
    for (const char* mark : {"-CRITICAL **", "-WARNING **", "*** BUG ***", "pixman"}) {
      if (line.find(mark) != std::string::npos) {
        found += line + "\n";
        break;
      }
    }
  }
  return found;
}
