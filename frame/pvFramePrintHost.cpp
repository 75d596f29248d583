/*
 * Answers the print code from the main window's live state: each call goes through the frame
 * pointer to the picture view, the frame's page setup or the application settings, and no result
 * is kept here. While the frame has no picture view, the picture getters give null or an empty
 * string.
 */
#include "frame/pvFramePrintHost.h"

#include "app/pvApp.h"
#include "frame/pvFrame.h"
#include "view/pvSingleScrolled.h"

wxWindow* pvFramePrintHost::GetMainWindow() const { return frame; }

wxString pvFramePrintHost::GetCurrentFile() const {
  // In archive mode the member's location, so that the sheet is titled with
  // the picture whose tags it shows rather than with its archive.
  return frame->CurrentLocation(true, true);
}

FIBITMAP* pvFramePrintHost::GetShownBitmap() const {
  return frame->pictureView ? frame->pictureView->GetBitmap() : nullptr;
}

FIBITMAP* pvFramePrintHost::DecodeShownPicture(wxSize needed) const {
  return frame->pictureView ? frame->pictureView->DecodeAgain(needed) : nullptr;
}

wxString pvFramePrintHost::GetShownLocation() const {
  return frame->pictureView ? frame->pictureView->GetLocation() : wxString();
}

int pvFramePrintHost::GetScaleFilter() const { return wxGetApp().settings.scaleFilter; }

double pvFramePrintHost::GetPrintScale() const { return wxGetApp().settings.printScale; }

void pvFramePrintHost::SetPrintScale(double scale) { wxGetApp().settings.printScale = scale; }

int pvFramePrintHost::GetPrintAlignment() const { return wxGetApp().settings.printAlignment; }

void pvFramePrintHost::SetPrintAlignment(int alignment) {
  wxGetApp().settings.printAlignment = alignment;
}

// A reference, not a copy, so what a caller changes here is what the next call returns.
wxPageSetupDialogData& pvFramePrintHost::GetPageSetup() { return frame->pageSetupData; }

void pvFramePrintHost::SetStatus(const wxString& text) {
  // wxWidgets asserts when text is set on a frame that has no status bar.
  if (frame->GetStatusBar()) frame->SetStatusText(text, 0);
}
