#include "app/pvApp.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvStatusBar.h"
#include "view/pvSingleScrolled.h"

void pvFrame::ShowThumbPicture(const wxString& location, bool archiveMember) {
  if (archiveMember) {
    if (pictureView) pictureView->ShowPicture(location, true, false);
    return;
  }
  Action(pvID_LOCATE, location);
}

void pvFrame::SetThumbStatus(const wxString& text) {
  if (GetStatusBar()) SetStatusText(text, 0);
}

void pvFrame::StartThumbGauge(int range) {
  if (statusBar) statusBar->StartGauge(range);
}

void pvFrame::StepThumbGauge() {
  if (statusBar) statusBar->StepGauge();
}

void pvFrame::SetThumbsInterruptible(bool on) { wxGetApp().SetInterruptible(on); }

bool pvFrame::IsThumbInterruptRequested() const { return wxGetApp().IsInterruptRequested(); }

void pvFrame::ClearThumbInterruptRequest() { wxGetApp().SetInterruptRequested(false); }

bool pvFrame::IsThumbHostQuitting() const { return wxGetApp().quitting.load(); }
