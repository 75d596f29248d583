/*
 * Adds two buttons to the toolkit's preview bar and turns each click into the same round: read the
 * current value from the host, ask with a modal dialog, store the answer and render the page
 * again. The bar keeps no copy of the settings; the printouts read them from the host, so a stored
 * value takes effect at the next render.
 */
#include "print/pvPreviewControlBar.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "app/pvPrompts.h"
#include "print/pvAlignSelector.h"

pvPreviewControlBar::pvPreviewControlBar(wxPrintPreviewBase* preview, long buttons,
                                         wxWindow* parent, std::shared_ptr<pvPrintHost> host)
    : wxPreviewControlBar(preview, buttons, parent, wxPoint(0, 0), wxSize(400, 40)),
      host(std::move(host)) {}

void pvPreviewControlBar::CreateButtons() {
  // Comes first because it makes the Close button, whose size the new buttons copy, and the sizer
  // they join.
  wxPreviewControlBar::CreateButtons();
  const wxSize size = m_closeButton ? m_closeButton->GetSize() : wxDefaultSize;
  alignButton = new wxButton(this, kAlignId, _("&Align..."), wxDefaultPosition, size);
  scaleButton = new wxButton(this, kScaleId, _("&Scale..."), wxDefaultPosition, size);
  if (wxSizer* sizer = GetSizer()) {
    sizer->Add(alignButton, 0, wxALIGN_CENTRE | wxALL, 5);
    sizer->Add(scaleButton, 0, wxALIGN_CENTRE | wxALL, 5);
    Layout();
  }
  Bind(wxEVT_BUTTON, &pvPreviewControlBar::OnAlign, this, kAlignId);
  Bind(wxEVT_BUTTON, &pvPreviewControlBar::OnScale, this, kScaleId);
}

void pvPreviewControlBar::OnAlign(wxCommandEvent&) {
  if (!host) return;
  pvAlignSelector selector(GetParent());
  selector.SetSelection(host->GetPrintAlignment());
  if (selector.ShowModal() == wxID_CANCEL) return;
  host->SetPrintAlignment(selector.GetSelection());
  RefreshPreview();
}

void pvPreviewControlBar::OnScale(wxCommandEvent&) {
  if (!host) return;
  const double scale = AskScaleRatio(GetParent(), host->GetPrintScale());
  // -1 means no new scale: the stored one stays and nothing is rendered.
  if (scale == -1) return;
  host->SetPrintScale(scale);
  RefreshPreview();
}

void pvPreviewControlBar::RefreshPreview() {
  wxPrintPreviewBase* preview = GetPrintPreview();
  if (!preview) return;
  // Rendering alone does not repaint the window, so the canvas is refreshed below.
  preview->RenderPage(1);
  if (wxPreviewCanvas* canvas = preview->GetCanvas()) {
    canvas->ClearBackground();
    canvas->Refresh();
    canvas->SetFocus();
  }
}
