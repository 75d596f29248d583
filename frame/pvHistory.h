#ifndef PV_FRAME_PVHISTORY_H
#define PV_FRAME_PVHISTORY_H

#include <wx/arrstr.h>
#include <wx/string.h>

/// The pictures visited during the run, in order, with one remembered side
/// branch: going back and then selecting something else does not lose the
/// entries that followed, they become the branch, which can be swapped in
/// and out again. No size limit; duplicates are kept. Plain data, one owner
/// (the main window), any thread as long as it is one at a time.
class pvHistory {
 public:
  /// Appends `path` after the current entry. When the current entry is not
  /// the last one (the user went back), the entries after it become the
  /// branch first, replacing any earlier branch. Empty paths are ignored.
  void Record(const wxString& path);

  /// The index Back would go to, or -1 at the first entry or when empty.
  int BackIndex() const { return index >= 1 ? index - 1 : -1; }
  /// The index Forward would go to, or -1 at the last entry or when empty.
  int ForwardIndex() const { return index + 1 < int(entries.size()) ? index + 1 : -1; }
  /// Makes `at` the current entry; false, with nothing changed, when it is
  /// not an index of the history.
  bool MoveTo(int at);

  /// Whether a branch is stored that continues before the current entry.
  bool CanSwapBranch() const { return branchPoint < index && !branch.empty(); }
  /// Swaps the entries after the branch point with the stored branch; the
  /// current entry becomes the one that was current when the branch was
  /// stored, and the replaced entries become the branch with their current
  /// place kept. False, with nothing changed, when CanSwapBranch is false.
  bool SwapBranch();

  /// The current entry; empty when the history is empty.
  wxString Current() const { return index >= 0 ? entries[size_t(index)] : wxString(); }
  const wxArrayString& Entries() const { return entries; }
  int Index() const { return index; }
  const wxArrayString& Branch() const { return branch; }
  int BranchPoint() const { return branchPoint; }
  int BranchIndex() const { return branchIndex; }

 private:
  wxArrayString entries;
  int index = -1;
  /// The index of `entries` after which the branch continued.
  int branchPoint = -1;
  wxArrayString branch;
  /// The place in `branch` that was current when it was stored.
  int branchIndex = -1;
};

#endif
