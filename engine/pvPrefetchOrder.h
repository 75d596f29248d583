#ifndef PV_ENGINE_PVPREFETCHORDER_H
#define PV_ENGINE_PVPREFETCHORDER_H

#include <array>
#include <vector>

/// The siblings to queue for prefetching around the selected one, in the
/// order they should load, as indices among `siblingCount` siblings.
///
/// Four passes, counts[0..3] items each: forwards from the selected item,
/// backwards from it, forwards again where the first pass stopped, backwards
/// again where the second stopped. A pass ends early at either end. With the
/// counts 2, 1, 3, 2 that is the next two, the previous one, the three after
/// those and the two before that: five ahead and three behind, nearest first.
/// Empty when `selected` is not a valid index. Negative counts count as 0.
std::vector<int> pvPrefetchOrder(int selected, int siblingCount, const std::array<int, 4>& counts);

#endif
