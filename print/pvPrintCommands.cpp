/*
 * Carries out the commands against the host, with its page setup record as the state they share.
 * Preview and print take the same path: they require a current file, set the orientation in the
 * record from the shown bitmap, then copy the record's print data for the toolkit while the
 * printouts point at the record itself for the margins. An accepted page setup and a finished
 * print write their choices back, so the next command starts from them.
 */
#include "print/pvPrintCommands.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>

#include "print/pvMetaSheetDialog.h"
#include "print/pvMetadataPages.h"
#include "print/pvPreviewFrame.h"
#include "print/pvPrintPlacement.h"
#include "print/pvPrintout.h"

namespace {

// The preview and the print need a picture chosen; says so when there is
// none.
bool HasCurrentFile(pvPrintHost& host) {
  if (!host.GetCurrentFile().empty()) return true;
  host.SetStatus(_("Please select a picture."));
  return false;
}

// Overwrites the orientation in the host's record, so it must run before the print data is copied
// from there. A 1200 x 800 bitmap gives landscape, 800 x 1200 portrait; without a bitmap, 0 x 0
// counts as portrait.
void SetOrientation(pvPrintHost& host) {
  FIBITMAP* bitmap = host.GetShownBitmap();
  const wxSize size =
      bitmap ? wxSize(int(FreeImage_GetWidth(bitmap)), int(FreeImage_GetHeight(bitmap)))
             : wxSize(0, 0);
  host.GetPageSetup().GetPrintData().SetOrientation(wxPrintOrientation(pvPrintOrientation(size)));
}

}  // namespace

bool pvPageSetupCommand(pvPrintHost& host) {
  wxPageSetupDialog dialog(host.GetMainWindow(), &host.GetPageSetup());
  // A cancelled dialog leaves the record alone and still counts as run.
  if (dialog.ShowModal() != wxID_OK) return true;
  host.GetPageSetup() = dialog.GetPageSetupDialogData();
  return true;
}

bool pvPrintPreviewCommand(const std::shared_ptr<pvPrintHost>& host) {
  if (!host || !HasCurrentFile(*host)) return false;
  SetOrientation(*host);
  const wxPageSetupDialogData* setup = &host->GetPageSetup();
  wxPrintData data(setup->GetPrintData());
  // The first printout draws the preview, the second serves its Print button. The preview owns
  // both, so deleting it on failure frees them too.
  wxPrintPreview* preview =
      new wxPrintPreview(new pvPrintout(host, setup), new pvPrintout(host, setup), &data);
  if (!preview->IsOk()) {
    delete preview;
    wxMessageBox(_("Cannot preview! Please check printer setting..."), _("Message"),
                 wxOK | wxCENTRE, host->GetMainWindow());
    return false;
  }
  pvPreviewFrame* frame = new pvPreviewFrame(preview, host->GetMainWindow(), _("Preview"), host);
  // Creates the canvas and calls CreateControlBar, so it has to come before the frame is shown.
  frame->Initialize();
  frame->Maximize();
  frame->Show();
  return true;
}

bool pvPrintCommand(const std::shared_ptr<pvPrintHost>& host) {
  if (!host || !HasCurrentFile(*host)) return false;
  SetOrientation(*host);
  wxPageSetupDialogData& setup = host->GetPageSetup();
  wxPrintDialogData dialogData(setup.GetPrintData());
  // One page, whatever the dialog's range was left at.
  dialogData.SetMinPage(1);
  dialogData.SetMaxPage(1);
  dialogData.SetFromPage(1);
  dialogData.SetToPage(1);
  dialogData.SetAllPages(true);
  wxPrinter printer(&dialogData);
  pvPrintout printout(host, &setup);
  if (printer.Print(host->GetMainWindow(), &printout, true)) {
    // The dialog's choices reach the toolkit's native settings, shared by
    // every copy of the print data; read them back before keeping them.
    wxPrintData chosen = printer.GetPrintDialogData().GetPrintData();
    chosen.ConvertFromNative();
    setup.SetPrintData(chosen);
    return true;
  }
  // Print returns false for a cancel as well as for a failure; only the last error tells them
  // apart.
  if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
    wxMessageBox(_("There was an error during printing!\nPlease check printer and try again..."),
                 _("Message"), wxOK | wxCENTRE, host->GetMainWindow());
  } else {
    host->SetStatus(_("Operation has been canceled."));
  }
  return false;
}

bool pvMetadataCommand(pvPrintHost& host) {
  const wxString file = host.GetCurrentFile();
  FIBITMAP* bitmap = host.GetShownBitmap();
  // Unlike preview and print, this also stops without a bitmap, since the tags are read from it.
  if (file.empty() || !bitmap) {
    host.SetStatus(_("Please select a picture."));
    return false;
  }
  const wxArrayString pages = pvCollectMetadataPages(bitmap);
  if (pages.empty()) {
    host.SetStatus(_("File doesn't contain any metadata..."));
    return false;
  }
  pvMetaSheetDialog sheet(host.GetMainWindow(), host.GetMainWindow(), file, pages);
  sheet.Layout();
  sheet.Centre(wxBOTH);
  sheet.ShowModal();
  return true;
}
