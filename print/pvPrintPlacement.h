#ifndef PV_PRINT_PVPRINTPLACEMENT_H
#define PV_PRINT_PVPRINTPLACEMENT_H

// Where a printed picture lands on the page, without a device: the nine
// alignments, the orientation a picture asks for, the size a print scale
// gives and the whole placement in page units. Pure functions; any thread.

#include <wx/gdicmn.h>
#include <wx/geometry.h>

/// The nine alignment command ids, row by row from the top left; any other
/// value places the picture as the top left one does.
enum pvPrintAlignment {
  pvALIGN_LEFT_TOP = 6107,
  pvALIGN_CENTER_TOP = 6108,
  pvALIGN_RIGHT_TOP = 6109,
  pvALIGN_LEFT_CENTER = 6110,
  pvALIGN_CENTER_CENTER = 6111,
  pvALIGN_RIGHT_CENTER = 6112,
  pvALIGN_LEFT_BOTTOM = 6113,
  pvALIGN_CENTER_BOTTOM = 6114,
  pvALIGN_RIGHT_BOTTOM = 6115,
};

/// True for one of the nine alignment ids.
bool pvIsPrintAlignment(int alignment);

/// The offset of the picture's top left corner inside the fitted area for
/// `alignment`, given the half leftovers `dx` and `dy` (negative when the
/// picture is larger than the area): 0, dx or 2 dx across, 0, dy or 2 dy
/// down; (0, 0) for an unknown id.
wxPoint pvAlignmentOffset(int alignment, int dx, int dy);

/// The untranslated words that name `alignment` across and down ("Left",
/// "Center", "Right"; "Top", "Center", "Bottom"); false, with both null, for
/// an unknown id. The texts are catalogue keys.
bool pvAlignmentWords(int alignment, const char** horizontal, const char** vertical);

/// wxLANDSCAPE when the picture is less high than wide, else wxPORTRAIT.
int pvPrintOrientation(wxSize picture);

/// The picture's size at print scale `scale`: each side times the scale,
/// truncated. A side that comes out below 1 makes the size (0, 0).
wxSize pvScaledPrintSize(wxSize picture, float scale);

/// The printer pixels an area of `widthMm` x `heightMm` holds at `ppiX` x
/// `ppiY` dots per inch, times `scale`, rounded up; (0, 0), which asks for
/// the whole picture, for an empty area, a resolution of 0 or a result
/// beyond 100000 pixels a side.
wxSize pvPrintedPixels(double widthMm, double heightMm, int ppiX, int ppiY, double scale);

/// Where the picture is drawn, in the unit `margins` is given in: the
/// picture's `picture` pixels are fitted into the margin rectangle (one
/// factor for both sides, the largest that fits), centred there with the
/// halves truncated in picture pixels, then the image of `drawn` pixels is
/// placed by `alignment`. An empty rectangle when any size is empty.
wxRect2DDouble pvPlacePrintedPicture(const wxRect2DDouble& margins, wxSize picture, wxSize drawn,
                                     int alignment);

#endif
