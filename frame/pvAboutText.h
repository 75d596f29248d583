#ifndef PV_FRAME_PVABOUTTEXT_H
#define PV_FRAME_PVABOUTTEXT_H

#include <wx/string.h>

/// Texts of the About dialog that need no display.

/// "Version: 1.7pre [178]": the program version and the revision.
wxString pvVersionLine();

/// The translator's name from a catalogue's "Last-Translator" header
/// ("Jane Roe <jane@example.org>" gives "Jane Roe"); empty when the header
/// names nobody.
wxString pvTranslatorName(const wxString& lastTranslator);

#endif
