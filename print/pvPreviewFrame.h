#ifndef PV_PRINT_PVPREVIEWFRAME_H
#define PV_PRINT_PVPREVIEWFRAME_H

#include <wx/print.h>

#include <memory>

#include "print/pvPrintHost.h"

class pvPreviewControlBar;

/// The print preview window: the toolkit's preview with the program's own
/// control bar (no page navigation, since there is one page, and the
/// alignment and scale buttons).
class pvPreviewFrame : public wxPreviewFrame {
 public:
  /// Takes over `preview` (and its printouts) as the toolkit's preview
  /// frame does; floats on `parent`.
  pvPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title,
                 std::shared_ptr<pvPrintHost> host);

  void CreateControlBar() override;

  pvPreviewControlBar* GetBar() const;
  wxPrintPreviewBase* GetPreview() const { return m_printPreview; }

 private:
  std::shared_ptr<pvPrintHost> host;
};

#endif
