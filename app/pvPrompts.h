#ifndef PV_APP_PVPROMPTS_H
#define PV_APP_PVPROMPTS_H

// The two input prompts several commands share. Both are modal and run on
// the GUI thread only.

#include <wx/string.h>
#include <wx/window.h>

/// Asks for an integer from `minimum` to `maximum`, starting from `value`,
/// until the user enters one of at least 1 or cancels. `message` and
/// `caption` are catalogue keys (translated here; the caption also loses its
/// menu accelerator marks). The prompt has no parent of its own: it sits on
/// the application's top window.
/// Returns the number, also stored in `value`, or -1 when cancelled (or out of
/// range), leaving `value` alone.
int AskPositiveNumber(const wxString& message, const wxString& caption, int& value, int minimum,
                      int maximum);

/// Asks for a decimal factor above 0 with the text prompt "Please enter the
/// scale ratio:", caption "Scale", default text `initial` written with four
/// decimals, centred on `parent` (may be null). A text that is not a number
/// is answered with "It is not a valid number!" and asked again; 0 and
/// negative numbers are asked again silently.
/// Returns the factor, or -1 when the answer is empty or cancelled.
double AskScaleRatio(wxWindow* parent, double initial);

#endif
