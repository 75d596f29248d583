#ifndef PV_ENGINE_PVDECODEFAILURENOTICE_H
#define PV_ENGINE_PVDECODEFAILURENOTICE_H

// The notice the program shows when a picture crashed or hung its decoder
// (see engine/pvDecoderPool.h): "<location> cannot be decoded", once per
// location and run, so that a folder full of the same broken file does not
// bury the status bar under the same text.

#include <wx/string.h>

#include <functional>

/// Receives the location of a picture whose decoder crashed, ran past its
/// time limit or ran out of memory. It is called on the decoding thread (the
/// GUI thread, the loader or a task worker) with no engine lock held, so a
/// GUI handler must pass the text on to the GUI thread (CallAfter) and must
/// not block.
using pvDecodeFailureHandler = std::function<void(const wxString& location)>;

/// Installs the handler; an empty one makes failures go only to the trace.
/// Any thread.
void pvSetDecodeFailureHandler(pvDecodeFailureHandler handler);

/// Calls the handler for `location` unless it was already called for it in
/// this run (or since pvForgetDecodeFailures). True when it was called (or
/// would have been, with no handler installed). Any thread.
bool pvReportDecodeFailure(const wxString& location);

/// The status-bar text for a location, translated: "<location> cannot be decoded".
wxString pvDecodeFailureText(const wxString& location);

/// Lets every location be reported again. Any thread.
void pvForgetDecodeFailures();

#endif
