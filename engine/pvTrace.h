#ifndef PV_ENGINE_PVTRACE_H
#define PV_ENGINE_PVTRACE_H

#include <wx/string.h>

#include <functional>

/// The one place trace texts of the engine and the cache go through.
///
/// Silent unless enabled: by the environment (PICTOVA_TRACE=1, or WXTRACE
/// naming "pictova") or by pvSetTraceEnabled. When enabled, each line goes to
/// stderr as "HH:MM:SS.mmm +ELAPSEDms text", ELAPSED counted from process
/// start, so benchmarks can time a run from the outside. Any thread may call.
bool pvIsTraceEnabled();
void pvSetTraceEnabled(bool enabled);
void pvTrace(const wxString& text);

/// Tests read what was traced through a sink of their own; it replaces the
/// stderr output while set. Pass an empty function to restore stderr.
void pvSetTraceSink(std::function<void(const wxString&)> sink);

#endif
