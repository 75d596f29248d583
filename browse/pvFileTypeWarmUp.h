#ifndef PV_BROWSE_PVFILETYPEWARMUP_H
#define PV_BROWSE_PVFILETYPEWARMUP_H

/// Reads the desktop's file-type database (the MIME globs and types the
/// trees' file icons are chosen by) on a thread of its own while the main
/// window is being built, instead of on the GUI thread when the first tree
/// asks: 20-30 ms of every start. Only the toolkit's file-type manager is
/// touched there; its icons are still looked up on the GUI thread.
class pvFileTypeWarmUp {
 public:
  /// GUI thread, after the toolkit is initialised (its file-type manager
  /// is chosen then) and before anything else asks for file types.
  static void Start();
  /// Waits until the reading has ended; returns at once when it was never
  /// started or has been waited for. GUI thread, before the first file-type
  /// question and before the program ends.
  static void Wait();
};

#endif
