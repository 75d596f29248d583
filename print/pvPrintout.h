#ifndef PV_PRINT_PVPRINTOUT_H
#define PV_PRINT_PVPRINTOUT_H

#include <wx/cmndata.h>
#include <wx/image.h>
#include <wx/print.h>

#include <memory>

#include "engine/pvFreeImage.h"
#include "print/pvPrintHost.h"

/// One page with the shown picture: fitted into the page margins, centred,
/// then sized by the print scale and placed by the print alignment (see
/// pvPlacePrintedPicture). Used for printing and, twice, by the preview.
class pvPrintout : public wxPrintout {
 public:
  /// Titled with the shown picture's location. `pageSetup` is the main
  /// window's record, read for the margins; it must outlive the printout.
  pvPrintout(std::shared_ptr<pvPrintHost> host, const wxPageSetupDialogData* pageSetup);
  ~pvPrintout() override;

  bool OnBeginDocument(int startPage, int endPage) override;
  /// Draws page `page`. False without a device context; page 0 draws
  /// nothing. A page without a shown picture stays blank.
  bool OnPrintPage(int page) override;
  /// One page: 1 to 1.
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

 private:
  std::shared_ptr<pvPrintHost> host;
  const wxPageSetupDialogData* pageSetup;
  // The printer's pixels the area inside the margins holds, times the print
  // scale when it enlarges.
  wxSize PixelsThePageTakes() const;

  // The last copy rescaled by the print scale; owned.
  FIBITMAP* rescaled = nullptr;
  // The shown picture decoded again for the printer; owned.
  FIBITMAP* printed = nullptr;
  wxImage pageImage;
};

#endif
