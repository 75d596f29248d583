/*
 * Walks two cursors outward from the selected index, in alternating directions, and records each
 * index they step on.
 */
#include "engine/pvPrefetchOrder.h"

std::vector<int> pvPrefetchOrder(int selected, int siblingCount, const std::array<int, 4>& counts) {
  std::vector<int> order;
  if (selected < 0 || selected >= siblingCount) return order;
  int ahead = selected;
  int behind = selected;
  auto forwards = [&](int count) {
    for (int i = 0; i < count && ahead + 1 < siblingCount; ++i) order.push_back(++ahead);
  };
  auto backwards = [&](int count) {
    for (int i = 0; i < count && behind > 0; ++i) order.push_back(--behind);
  };
  // Index 5 of 20 with counts 2, 1, 3, 2 gives 6, 7, 4, 8, 9, 10, 3, 2.
  forwards(counts[0]);
  backwards(counts[1]);
  forwards(counts[2]);
  backwards(counts[3]);
  return order;
}
