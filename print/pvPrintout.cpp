#include "print/pvPrintout.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include <cairo.h>

#include <algorithm>

#include "engine/pvImageEngine.h"
#include "print/pvPrintPlacement.h"

namespace {

// A rescaled copy larger than this is not made: a print scale far above 1
// must not exhaust memory (the page then keeps its previous image).
constexpr double kMaxScaledPixels = double(1 << 27);

// The desktop's printing hands the page over with its origin moved to the
// printer's imageable area, while the toolkit places everything from the
// paper's corner (its paper rectangle starts at 0, 0): without this the
// margins would count twice and the picture would land off its place.
void DrawFromPaperCorner(wxDC& dc) {
  static wxClassInfo* const gtkPrinter = wxClassInfo::FindClass("wxGtkPrinterDCImpl");
  if (!gtkPrinter || !dc.GetImpl() || !dc.GetImpl()->IsKindOf(gtkPrinter)) return;
  auto* cairo = static_cast<cairo_t*>(dc.GetHandle());
  if (!cairo) return;
  cairo_matrix_t matrix;
  cairo_get_matrix(cairo, &matrix);
  matrix.x0 = 0;
  matrix.y0 = 0;
  cairo_set_matrix(cairo, &matrix);
}

}  // namespace

pvPrintout::pvPrintout(std::shared_ptr<pvPrintHost> host, const wxPageSetupDialogData* pageSetup)
    : wxPrintout(host ? host->GetShownLocation() : wxString()),
      host(std::move(host)),
      pageSetup(pageSetup) {}

pvPrintout::~pvPrintout() {
  if (rescaled) FreeImage_Unload(rescaled);
  if (printed) FreeImage_Unload(printed);
}

wxSize pvPrintout::PixelsThePageTakes() const {
  int ppiX = 0, ppiY = 0, pageWidthMm = 0, pageHeightMm = 0;
  GetPPIPrinter(&ppiX, &ppiY);
  // The page as the printer has it, turned as it prints.
  GetPageSizeMM(&pageWidthMm, &pageHeightMm);
  if (!pageSetup) return wxSize(0, 0);
  const wxPoint topLeft = pageSetup->GetMarginTopLeft();
  const wxPoint bottomRight = pageSetup->GetMarginBottomRight();
  const double widthMm = pageWidthMm - topLeft.x - bottomRight.x;
  const double heightMm = pageHeightMm - topLeft.y - bottomRight.y;
  const double scale = std::max(1.0, host ? host->GetPrintScale() : 1.0);
  return pvPrintedPixels(widthMm, heightMm, ppiX, ppiY, scale);
}

bool pvPrintout::OnBeginDocument(int startPage, int endPage) {
  return wxPrintout::OnBeginDocument(startPage, endPage);
}

void pvPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool pvPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc) return false;
  if (page == 0) return true;
  FIBITMAP* bitmap = host ? host->GetShownBitmap() : nullptr;
  if (!bitmap || !pageSetup) return true;
  // The view holds the picture decoded for the screen; paper takes far more
  // pixels. The preview, drawn on the screen, keeps the view's.
  if (!IsPreview()) {
    if (!printed) printed = host->DecodeShownPicture(PixelsThePageTakes());
    if (printed) bitmap = printed;
  }
  const int w = int(FreeImage_GetWidth(bitmap));
  const int h = int(FreeImage_GetHeight(bitmap));
  if (w <= 0 || h <= 0) return true;
  DrawFromPaperCorner(*dc);

  // Logical units are the picture's pixels, the origin at the margins'
  // corner; then the w x h area is centred in the margins.
  FitThisSizeToPageMargins(wxSize(w, h), *pageSetup);
  const wxRect margins = GetLogicalPageMarginsRect(*pageSetup);
  OffsetLogicalOrigin((margins.width - w) / 2, (margins.height - h) / 2);

  const float scale = float(host->GetPrintScale());
  if (scale != 1.0f) {
    if (rescaled) FreeImage_Unload(rescaled);
    rescaled = nullptr;
    const wxSize size = pvScaledPrintSize(wxSize(w, h), scale);
    if (size.GetWidth() > 0 && double(size.GetWidth()) * size.GetHeight() <= kMaxScaledPixels) {
      const int filter = std::clamp(host->GetScaleFilter(), int(FILTER_BOX), int(FILTER_LANCZOS3));
      rescaled =
          FreeImage_Rescale(bitmap, size.GetWidth(), size.GetHeight(), FREE_IMAGE_FILTER(filter));
    }
    wxImage image;
    if (rescaled && FiBitmapToImage(rescaled, image)) pageImage = image;
  } else {
    wxImage image;
    if (FiBitmapToImage(bitmap, image)) pageImage = image;
  }
  if (!pageImage.IsOk()) return true;

  const wxPoint offset = pvAlignmentOffset(
      host->GetPrintAlignment(), (w - pageImage.GetWidth()) / 2, (h - pageImage.GetHeight()) / 2);
  dc->DrawBitmap(wxBitmap(pageImage), offset.x, offset.y, true);
  return true;
}
