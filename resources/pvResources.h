#ifndef PV_RESOURCES_PVRESOURCES_H
#define PV_RESOURCES_PVRESOURCES_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

#include <vector>

/// Icons and cursors by their resource names ("ICON_SAVE", "CURSOR_BLANK"...).
///
/// Icons come from the desktop's icon theme where it has a fitting picture
/// and are drawn by us otherwise; "ICON_APP" and "ICON_ORG" are always ours.
/// All functions return an invalid object for a name they do not know.
/// GUI thread only (the icon theme and cursors need the display).

/// Every icon resource name the program uses.
const std::vector<wxString>& pvResourceIconNames();

/// Icon theme names tried for a resource, best first; empty for our own icons
/// and for unknown names. Needs no display.
std::vector<wxString> pvResourceThemeNames(const wxString& name);

/// How far apart two colours stand for the eye: WCAG's contrast ratio, from
/// 1 (the same luminance) to 21 (black and white). Needs no display.
double pvContrastRatio(const wxColour& a, const wxColour& b);

/// The colour icons are drawn in over `background`: the theme's button text
/// colour where it stands out from it (a contrast ratio of 4.5 at least),
/// else black or white, whichever stands out more.
wxColour pvIconInk(const wxColour& background);

/// Our own drawing of an icon resource, size x size pixels with alpha: its
/// glyph in `ink` on nothing, the program's own icons a white glyph on a
/// coloured tile. Needs no display; invalid image for an unknown name.
wxImage pvDrawResourceImage(const wxString& name, int size,
                            const wxColour& ink = wxColour(0, 0, 0));

/// A picture of where a print alignment puts the picture, size x size pixels
/// with alpha, in `ink`: the outline of a page and a filled picture in its
/// `column` (0 left, 1 centre, 2 right) and `row` (0 top ... 2 bottom).
/// Needs no display; invalid image for a position outside the 3 x 3 grid.
wxImage pvDrawAlignmentImage(int column, int row, int size, const wxColour& ink);

/// The bitmap of an icon resource at size x size logical pixels (32 is the
/// native size) for a window of content scale factor `scale`: it holds
/// size * scale pixels, drawn at that size, and carries that scale factor.
/// Theme icons are the symbolic ones where the theme has them; they and our
/// own drawings are drawn in pvIconInk() of the theme's button face.
wxBitmap pvGetResourceBitmap(const wxString& name, int size = 32, double scale = 1.0);
wxIcon pvGetResourceIcon(const wxString& name, int size = 32);

/// "CURSOR_MAGNIFIER" or "CURSOR_BLANK".
wxCursor pvGetResourceCursor(const wxString& name);

#endif
