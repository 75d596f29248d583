#include "engine/pvEmbeddedThumbnail.h"

#include <algorithm>
#include <cmath>

namespace {

int OrientationOf(FIBITMAP* dib) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, dib, "Orientation", &tag) || !tag) return 1;
  if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1) return 1;
  const WORD value = *static_cast<const WORD*>(FreeImage_GetTagValue(tag));
  return value >= 1 && value <= 8 ? value : 1;
}

// Turns a bitmap in the library's own row order by an Exif orientation.
// FreeImage_Rotate turns counter-clockwise for positive angles.
FIBITMAP* Upright(FIBITMAP* dib, int orientation) {
  FIBITMAP* turned = nullptr;
  switch (orientation) {
    case 3:
      turned = FreeImage_Rotate(dib, 180);
      break;
    case 5:
    case 6:
    case 7:
      turned = FreeImage_Rotate(dib, -90);
      break;
    case 8:
      turned = FreeImage_Rotate(dib, 90);
      break;
    default:
      turned = FreeImage_Clone(dib);
      break;
  }
  if (!turned) return nullptr;
  if (orientation == 2 || orientation == 5) FreeImage_FlipHorizontal(turned);
  if (orientation == 4 || orientation == 7) FreeImage_FlipVertical(turned);
  return turned;
}

}  // namespace

FIBITMAP* pvLoadEmbeddedThumbnail(const wxString& path, int box) {
  const wxScopedCharBuffer name = path.utf8_str();
  if (FreeImage_GetFileType(name, 0) != FIF_JPEG) return nullptr;
  FIBITMAP* header = FreeImage_Load(FIF_JPEG, name, FIF_LOAD_NOPIXELS);
  if (!header) return nullptr;
  FIBITMAP* result = nullptr;
  FIBITMAP* embedded = FreeImage_GetThumbnail(header);
  const int orientation = OrientationOf(header);
  const double width = FreeImage_GetWidth(header);
  const double height = FreeImage_GetHeight(header);
  if (embedded && FreeImage_HasPixels(embedded) && width > 0 && height > 0) {
    const double thumbWidth = FreeImage_GetWidth(embedded);
    const double thumbHeight = FreeImage_GetHeight(embedded);
    const bool bigEnough = std::max(thumbWidth, thumbHeight) >= box;
    // Both in the picture's stored orientation; a preview padded to another
    // shape would show bars.
    const bool sameShape =
        thumbHeight > 0 && std::fabs(thumbWidth / thumbHeight - width / height) <=
                               0.03 * (width / height) + 1.0 / thumbHeight;
    if (bigEnough && sameShape) result = Upright(embedded, orientation);
  }
  FreeImage_Unload(header);
  if (result) FreeImage_FlipVertical(result);
  return result;
}
