#ifndef PV_APP_PVLOGGUI_H
#define PV_APP_PVLOGGUI_H

#include <wx/log.h>

#include <cstdio>

class wxAppTraits;

/// The toolkit's log target for the run, with a way out at its end. Messages
/// the toolkit logs are shown in a box at the next idle time, as usual; but a
/// message logged after the last idle time (while the windows are destroyed)
/// would be shown by the toolkit's clean-up after the display connection is
/// gone, and GTK aborts the program for a dialog without a display.
class pvLogGui : public wxLogGui {
 public:
  /// Makes a pvLogGui the active target (the one the toolkit made is deleted).
  static void Install();
  /// Writes the messages not yet shown to `out` and makes a plain stream
  /// target on `out` active, so nothing logged from now on opens a window;
  /// so is every target the toolkit makes on demand from now on.
  static void Retire(FILE* out = stderr);
  /// Application traits whose log target, made when the toolkit needs one, is
  /// a pvLogGui during the run and a stream on stderr once retired.
  static wxAppTraits* CreateTraits();

  /// Shows what is pending in a box, as the toolkit does, while the program
  /// runs; once retired, or with no display left, writes it to stderr.
  void Flush() override;

  /// Writes the pending messages to `out`, one line each, and forgets them.
  void WritePending(FILE* out);

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
};

#endif  // PV_APP_PVLOGGUI_H
