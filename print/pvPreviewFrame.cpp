/*
 * Gives the preview window its own control bar in place of the toolkit's and passes on the host
 * the bar works with.
 */
#include "print/pvPreviewFrame.h"

#include "print/pvPreviewControlBar.h"

pvPreviewFrame::pvPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title,
                               std::shared_ptr<pvPrintHost> host)
    : wxPreviewFrame(preview, parent, title), host(std::move(host)) {}

void pvPreviewFrame::CreateControlBar() {
  long buttons = wxPREVIEW_ZOOM;
  if (m_printPreview && m_printPreview->GetPrintoutForPrinting()) buttons |= wxPREVIEW_PRINT;
  m_controlBar = new pvPreviewControlBar(m_printPreview, buttons, this, host);
  m_controlBar->CreateButtons();
}

pvPreviewControlBar* pvPreviewFrame::GetBar() const {
  // The cast holds because CreateControlBar stores this type; null until that has run.
  return static_cast<pvPreviewControlBar*>(m_controlBar);
}
