#ifndef PV_FRAME_PVSTATUSBAR_H
#define PV_FRAME_PVSTATUSBAR_H

#include <wx/gauge.h>
#include <wx/statusbr.h>

class pvFrame;

/// The main window's status bar: field 0 messages, 1 file size, 2 load
/// time, 3 a progress gauge, 4 picture size, 5 zoom, 6 mouse position.
/// GUI thread only.
class pvStatusBar : public wxStatusBar {
 public:
  enum { kFieldCount = 7, kGaugeField = 3 };

  /// `frame` becomes the parent; the frame installs the bar itself.
  explicit pvStatusBar(pvFrame* frame);

  /// Gauge range = `range` (0 when negative), value 0.
  void StartGauge(int range);
  /// One step; back to 0 on reaching the range.
  void StepGauge();

  wxGauge* GetGauge() const { return gauge; }

 protected:
  /// Repaints field `number` for its new text, as the toolkit does, unless
  /// the field has no area: a bar not yet at its height, or narrower than its
  /// fixed fields, has fields whose rectangle, less the borders, is negative,
  /// and GDK passes such a rectangle on to pixman, which reports a bug. The
  /// text is kept and drawn once the field has room.
  void DoUpdateStatusText(int number) override;

 private:
  void OnSize(wxSizeEvent& event);

  pvFrame* frame;
  wxGauge* gauge;

  wxDECLARE_EVENT_TABLE();
};

#endif
