#ifndef PV_RESOURCES_PVRESOURCES_H
#define PV_RESOURCES_PVRESOURCES_H

#include <wx/bitmap.h>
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

/// Our own drawing of an icon resource, size x size pixels with alpha.
/// Needs no display; invalid image for an unknown name.
wxImage pvDrawResourceImage(const wxString& name, int size);

/// The bitmap of an icon resource at size x size pixels (32 is the native size).
wxBitmap pvGetResourceBitmap(const wxString& name, int size = 32);
wxIcon pvGetResourceIcon(const wxString& name, int size = 32);

/// "CURSOR_MAGNIFIER" or "CURSOR_BLANK".
wxCursor pvGetResourceCursor(const wxString& name);

#endif
