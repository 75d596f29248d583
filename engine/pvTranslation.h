#ifndef PV_ENGINE_PVTRANSLATION_H
#define PV_ENGINE_PVTRANSLATION_H

// Translations that threads other than the GUI thread may ask for. The
// toolkit's catalogues are one global object that a change of language
// replaces on the GUI thread, and wxGetTranslation hands out a reference
// into it: a worker that translates (the loader formatting a message about
// a picture) must neither read the catalogues while they are replaced nor
// keep such a reference past the change.

#include <wx/string.h>

#include <functional>

/// The translation of `text` in the catalogues in force, as a copy of its
/// own. Any thread.
wxString pvTranslate(const char* text);

/// Runs `replace`, which deletes and makes the locale and its catalogues,
/// while no pvTranslate runs (and no other replacement). GUI thread.
void pvReplaceTranslations(const std::function<void()>& replace);

#endif
