#include "frame/pvStatusBar.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "frame/pvFrame.h"

// clang-format off
wxBEGIN_EVENT_TABLE(pvStatusBar, wxStatusBar)
  EVT_SIZE(pvStatusBar::OnSize)
wxEND_EVENT_TABLE()
    // clang-format on

    pvStatusBar::pvStatusBar(pvFrame* frame)
    : wxStatusBar(frame, wxID_ANY, wxSTB_SIZEGRIP, "statusBar"), frame(frame) {
  // The sample texts are the widest values each field shows, with a blank
  // on either side as margin.
  wxClientDC dc(this);
  const auto width = [&dc](const char* sample) { return dc.GetTextExtent(sample).GetWidth(); };
  const int widths[kFieldCount] = {-1,
                                   width(" 99999KB "),
                                   width(" 99.999s "),
                                   100,
                                   width(" 99999x99999x999 "),
                                   width(" 9999% "),
                                   width(" 99999,99999 / 99999,99999 ")};
  SetFieldsCount(kFieldCount, widths);
  gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                      wxGA_SMOOTH | wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
}

void pvStatusBar::StartGauge(int range) {
  gauge->SetRange(std::max(0, range));
  gauge->SetValue(0);
}

void pvStatusBar::StepGauge() {
  const int range = gauge->GetRange();
  if (range <= 0) return;
  const int value = gauge->GetValue() + 1;
  gauge->SetValue(value >= range ? 0 : value);
}

void pvStatusBar::DoUpdateStatusText(int number) {
  wxRect field;
  if (GetFieldRect(number, field) && field.width > 0 && field.height > 0)
    wxStatusBar::DoUpdateStatusText(number);
}

void pvStatusBar::OnSize(wxSizeEvent& event) {
  wxRect field;
  // Before the bar has its height (the first size events of a start, a bar
  // hidden in full screen) the field's rectangle, less its borders, can be
  // negative; GTK refuses such a size with a critical message.
  if (GetFieldRect(kGaugeField, field) && field.width > 0 && field.height > 0)
    gauge->SetSize(field);
  event.Skip();
}
