#ifndef PV_FRAME_PVFRAMEPRINTHOST_H
#define PV_FRAME_PVFRAMEPRINTHOST_H

#include <memory>

#include "print/pvPrintHost.h"

class pvFrame;

/// The main window and its picture view as printing and the metadata sheet
/// see them. It reads the window at each call, so a preview that outlives a
/// change of picture prints the picture shown then. GUI thread only.
class pvFramePrintHost : public pvPrintHost {
 public:
  explicit pvFramePrintHost(pvFrame* frame) : frame(frame) {}

  wxWindow* GetMainWindow() const override;
  wxString GetCurrentFile() const override;
  FIBITMAP* GetShownBitmap() const override;
  FIBITMAP* DecodeShownPicture(wxSize needed) const override;
  wxString GetShownLocation() const override;
  int GetScaleFilter() const override;
  double GetPrintScale() const override;
  void SetPrintScale(double scale) override;
  int GetPrintAlignment() const override;
  void SetPrintAlignment(int alignment) override;
  wxPageSetupDialogData& GetPageSetup() override;
  void SetStatus(const wxString& text) override;

 private:
  pvFrame* frame;
};

#endif
