#ifndef PV_TASKS_PVRESCALERULES_H
#define PV_TASKS_PVRESCALERULES_H

// The rules of a batch rescale that need neither a window nor a picture:
// reading the size and filter the user chose, the size each copy gets and
// where it is written.

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

/// The sizes the task editor offers, landscape, in order.
extern const wxSize kPvRescaleSizes[13];

/// "640 x 480".
wxString pvFormatRescaleSize(int width, int height);
/// Reads "W x H" (blanks around the x optional, "X" and "×" accepted) with
/// both numbers from 1 to 65535; false for anything else.
bool pvParseRescaleSize(const wxString& text, int* width, int* height);

/// The menu labels of the six filters, in FreeImage's filter order,
/// untranslated ("Bo&x" ... "&Lanczos").
extern const char* const kPvRescaleFilterLabels[6];
/// The filter whose label (translated or not, with or without its mnemonic,
/// any case) or short name ("box", "bicubic", "bilinear", "bspline",
/// "catmullrom", "lanczos") is `text`; -1 when none is.
int pvFindRescaleFilter(const wxString& text);
/// The short name of a filter, for the command line; empty when unknown.
wxString pvRescaleFilterName(int filter);

/// The size of the copy of a picture of `picture` size: width x height for a
/// landscape picture, height x width for a portrait or square one.
wxSize pvRescaleTarget(const wxSize& picture, int width, int height);
/// The size of the copy of a picture of `picture` size with its proportions
/// kept: as large as fits within the box pvRescaleTarget gives (turned with
/// the picture), at least 1 x 1; a 3:2 picture gets 640 x 427 within
/// 640 x 480. A picture smaller than the box is enlarged, as with the exact
/// size.
wxSize pvRescaleFitTarget(const wxSize& picture, int width, int height);
/// pvRescaleFitTarget when `keepProportions`, pvRescaleTarget otherwise.
wxSize pvRescaleCopySize(const wxSize& picture, int width, int height, bool keepProportions);

/// Where the copy of `item` goes: its path below `source` kept below
/// `destination` (a picture elsewhere goes straight into `destination`),
/// with its extension replaced by `format` written in lower case ("JPG"
/// gives ".jpg"; an empty format drops it).
wxString pvRescaleOutputPath(const wxString& item, const wxString& source,
                             const wxString& destination, const wxString& format);
/// True when `path` is `folder` or lies below it (both absolute and
/// normalised; a trailing separator on `folder` is allowed).
bool pvIsInFolder(const wxString& path, const wxString& folder);
/// Drops from `pictures` those in or below `destination`: copies written
/// there by earlier tasks are not rescaled again.
void pvDropPicturesInDestination(wxArrayString& pictures, const wxString& destination);
/// The destination a task on `source` gets unless the user chooses one: a
/// folder beside the source, named after it and the size ("/p/Photos" and
/// "640 x 480" give "/p/Photos 640 x 480"), so that the copies never land
/// among the pictures the next task on that source reads. For the root
/// folder, which has nothing beside it, the folder "/640 x 480".
wxString pvDefaultRescaleDestination(const wxString& source, const wxString& size);
/// `path` with "_<counter>" before its extension.
wxString pvNumberedPath(const wxString& path, int counter);

/// The extensions, in upper case, of every format the image library can
/// both read and write, "JPG" among them.
wxArrayString pvWritableExtensions();
/// True when `extension` names a format the library writes.
bool pvIsWritableExtension(const wxString& extension);

/// `folder` made absolute and normalised (environment variables, dots,
/// "~" and relative parts resolved; case kept), without a trailing separator.
wxString pvNormaliseFolder(const wxString& folder);

#endif
