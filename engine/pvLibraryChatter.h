#ifndef PV_ENGINE_PVLIBRARYCHATTER_H
#define PV_ENGINE_PVLIBRARYCHATTER_H

/// Turns the diagnostics that libtiff and LibRaw (both used inside FreeImage)
/// print straight to stderr into trace lines, so that nothing of theirs
/// reaches the user's terminal. FreeImage's own messages are not affected:
/// they keep going to its output-message handler. Call once from the main
/// thread before other threads start (libtiff's handlers are process-wide).
void pvSilenceLibraryChatter();

#endif
