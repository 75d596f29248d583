#ifndef PV_PRINT_PVMETADATAPAGES_H
#define PV_PRINT_PVMETADATAPAGES_H

// The metadata sheet's content without a window: the tags of a picture's
// FreeImage bitmap, model by model, and the page texts the sheet is built
// from ("key\tvalue\tdescription\n" per tag). Any thread, as long as no
// other thread changes the bitmap meanwhile.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <vector>

#include "engine/pvFreeImage.h"

/// One tag as the sheet shows it.
struct pvMetadataRow {
  wxString key;
  wxString value;
  wxString description;
};

/// The first and last model the sheet shows (comments to animation); the
/// custom and raw-Exif models are left out.
constexpr int pvFirstSheetModel = FIMD_COMMENTS;
constexpr int pvLastSheetModel = FIMD_ANIMATION;

/// The tags of `model` on `bitmap` in the library's order, at most as many
/// as the model says it holds (none when it says 0: the library can hand
/// out a tag left over in an empty model). Values are FreeImage's text for
/// the tag without a camera make. The size markers the image engine adds to
/// a reduced decode are not the file's and are left out. Empty for a null
/// bitmap or a model number outside the library's.
std::vector<pvMetadataRow> pvReadMetadataModel(FIBITMAP* bitmap, int model);

/// The text of a tag field as UTF-8, or as Latin-1 when it is not valid
/// UTF-8; tabs and line breaks, which the page format cannot carry, become
/// single blanks and the end is trimmed.
wxString pvMetadataFieldText(const char* raw);

/// One line of a page text: key, tab, value, tab, description, line feed.
wxString pvMetadataLine(const pvMetadataRow& row);

/// The sheet's pairs: for each model from pvFirstSheetModel to
/// pvLastSheetModel that has a tag, its translated name and its page text.
/// Empty when the bitmap has no tag the sheet would show.
wxArrayString pvCollectMetadataPages(FIBITMAP* bitmap);

/// A page text split back into rows of exactly three fields: lines end at
/// line feeds, empty lines are skipped, fields end at the first two tabs; a
/// missing field is empty.
std::vector<std::array<wxString, 3>> pvParseMetadataPage(const wxString& text);

#endif
