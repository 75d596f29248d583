#ifndef PV_TESTS_FRAME_PVFRAMEGUITESTSUPPORT_H
#define PV_TESTS_FRAME_PVFRAMEGUITESTSUPPORT_H

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/menu.h>

#include <string>
#include <vector>

#include "support/pvGuiTest.h"
#include "support/pvTempDir.h"

class pvFrame;

/// A fresh main window per test, 1000 x 618 and not shown; the application
/// flags, settings and language are put back afterwards.
class pvFrameGuiTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Shows the window and waits until it is on the screen.
  void ShowFrame();
  /// Gives the window a client area `width` pixels wide and waits for it.
  bool SetClientWidth(int width);
  /// Waits until the folder tree has revealed what was located.
  void WaitForExplore();
  /// Sends a menu command to the window, as a menu item, tool or
  /// accelerator does.
  void SendMenu(int id);

  pvFrame* frame = nullptr;
  pvTempDir dir;
};

/// The menu bar as lines in the format of pvExpectedMenuLines().
std::vector<std::string> pvMenuBarLines(wxMenuBar* bar);

wxArrayString pvArray(std::initializer_list<wxString> items);

std::string pvUtf8(const wxString& s);

/// Sends what the process writes to its standard error (file descriptor 2,
/// where GLib's default log writer and pixman write) to the file `path`
/// while it lives. Destroyed, it puts the real stderr back and copies there
/// what it caught, so the messages still show in the test's output.
class pvStderrCapture {
 public:
  explicit pvStderrCapture(const wxString& path);
  ~pvStderrCapture();
  pvStderrCapture(const pvStderrCapture&) = delete;
  pvStderrCapture& operator=(const pvStderrCapture&) = delete;

  /// What was written so far.
  std::string Text() const;

 private:
  wxString path;
  int saved = -1;
};

/// The lines of `text` in which the toolkit complains: GLib, GDK or GTK
/// criticals and warnings ("Gtk-CRITICAL", "Gtk-WARNING", ...) and pixman's
/// reports ("*** BUG ***" and the lines after it), each a widget or region
/// the window gave a size it cannot have. Joined by newlines; empty if none.
std::string pvToolkitComplaints(const std::string& text);

#endif
