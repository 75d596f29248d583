#ifndef PV_VIEW_PVPICTUREPROBLEM_H
#define PV_VIEW_PVPICTUREPROBLEM_H

// Why a picture the user browses to cannot be shown, or is shown damaged, in
// the user's words: the image library's texts ("Empty input file", "Premature
// end of JPEG file") mean little to someone stepping through a folder. The
// view shows the reason in itself and in the status bar instead of a message
// box. Pure functions; any thread (the texts are translated on the way).

#include <wx/string.h>

#include <vector>

/// The kinds of trouble a picture's messages tell apart.
enum class pvPictureProblemKind {
  none,      ///< nothing said
  empty,     ///< the file holds no byte
  cutShort,  ///< the file ends before the picture does
  damaged,   ///< not a picture, or one whose data is broken
  ownWords,  ///< a text of the program's own, already meant for the user
};

/// The kind one message of the image library names; `text` is the library's
/// bare text (no location in front). Unknown texts count as damage.
pvPictureProblemKind pvClassifyPictureMessage(const wxString& text);

/// What the view says about the picture at `location` after the messages
/// `texts` were raised while it was decoded (each possibly headed by
/// "LOCATION: ", as the engine names the picture). `shown` tells whether a
/// picture came out all the same, `emptyFile` whether the file has no byte.
/// Empty when a shown picture had nothing said about it.
wxString pvDescribePictureProblem(const std::vector<wxString>& texts, const wxString& location,
                                  bool shown, bool emptyFile);

/// The last part of a location as the status bar shows it (after the last
/// "/" or "\"): the file or member name the view's placeholder names.
wxString pvPictureDisplayName(const wxString& shownLocation);

#endif
