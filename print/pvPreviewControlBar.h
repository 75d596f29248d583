#ifndef PV_PRINT_PVPREVIEWCONTROLBAR_H
#define PV_PRINT_PVPREVIEWCONTROLBAR_H

#include <wx/button.h>
#include <wx/print.h>

#include <memory>

#include "print/pvPrintHost.h"

/// The preview's button bar: the toolkit's Close, zoom and (when the
/// preview can print) Print, then "&Align..." and "&Scale...", which change
/// the run's print alignment and scale and render the page again.
class pvPreviewControlBar : public wxPreviewControlBar {
 public:
  /// The ids of the two added buttons, after the toolkit's preview ids
  /// (which run to 10 in this toolkit version).
  static constexpr int kAlignId = 11;
  static constexpr int kScaleId = 12;

  pvPreviewControlBar(wxPrintPreviewBase* preview, long buttons, wxWindow* parent,
                      std::shared_ptr<pvPrintHost> host);

  void CreateButtons() override;

  wxButton* GetAlignButton() const { return alignButton; }
  wxButton* GetScaleButton() const { return scaleButton; }

  /// Renders the page again with the current settings and repaints it.
  void RefreshPreview();

 private:
  void OnAlign(wxCommandEvent& event);
  void OnScale(wxCommandEvent& event);

  std::shared_ptr<pvPrintHost> host;
  wxButton* alignButton = nullptr;
  wxButton* scaleButton = nullptr;
};

#endif
