/*
 * Carries out in the main window what the thumbnails ask for: showing a picture, status text, the
 * progress gauge and the interrupt flags.
 */
#include "app/pvApp.h"
#include "browse/pvVirtualDirCtrl.h"
#include "frame/pvCommandIds.h"
#include "frame/pvFrame.h"
#include "frame/pvStatusBar.h"
#include "view/pvSingleScrolled.h"

void pvFrame::ShowThumbPicture(const wxString& location, bool archiveMember) {
  if (archiveMember) {
    // The archive tree follows, so the next step starts from this picture.
    const wxString label = location.Mid(location.find_last_of("\\/") + 1);
    // For "a.zip/sub/b.jpg" the label is "b.jpg"; without a separator npos + 1 wraps to 0 and the
    // whole location is the label. When the archive tree is not shown or cannot select the member,
    // the view gets the location directly.
    if (archiveShown && archiveCtrl && archiveCtrl->SelectMember(label)) return;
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
