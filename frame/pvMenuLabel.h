#ifndef PV_FRAME_PVMENULABEL_H
#define PV_FRAME_PVMENULABEL_H

#include <wx/string.h>

/// The plain text of a menu label: no mnemonic marks, no accelerator, and no
/// trailing parenthesised mnemonic such as "(&F)" that translations put
/// after a name whose letters do not contain the mnemonic. Dialogs opened by
/// a command take it as their caption, toolbar tools as label and tip.
/// Needs no display; any thread.
wxString StripMenuLabel(const wxString& label);

#endif
