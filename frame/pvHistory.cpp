/*
 * Keeps visited paths as a line with one side branch, which recording after a step back fills and
 * a swap exchanges.
 */
#include "frame/pvHistory.h"

void pvHistory::Record(const wxString& path) {
  if (path.empty()) return;
  const int last = int(entries.size()) - 1;
  if (!entries.empty() && index < last) {
    branch.clear();
    // With A B C D and B current, recording E leaves A B E, branch C D, branchPoint 1 and
    // branchIndex 1. Swapping then gives A B C D with index 1 + 1 + 1 = 3, and branch E with
    // branchIndex 0.
    for (int i = index + 1; i <= last; ++i) branch.push_back(entries[size_t(i)]);
    entries.erase(entries.begin() + (index + 1), entries.end());
    branchIndex = int(branch.size()) - 1;
    branchPoint = index;
  }
  entries.push_back(path);
  index = int(entries.size()) - 1;
}

bool pvHistory::MoveTo(int at) {
  if (at < 0 || at >= int(entries.size())) return false;
  index = at;
  return true;
}

bool pvHistory::SwapBranch() {
  if (!CanSwapBranch()) return false;
  const wxArrayString saved = branch;
  const int savedIndex = branchIndex;
  branch.clear();
  for (size_t i = size_t(branchPoint + 1); i < entries.size(); ++i) branch.push_back(entries[i]);
  entries.erase(entries.begin() + (branchPoint + 1), entries.end());
  branchIndex = index - branchPoint - 1;
  for (const wxString& entry : saved) entries.push_back(entry);
  index = savedIndex + branchPoint + 1;
  return true;
}
