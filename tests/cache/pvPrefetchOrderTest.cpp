#include <gtest/gtest.h>

#include "engine/pvPrefetchOrder.h"

namespace {

TEST(PrefetchOrder, WalksAheadAndBehindInFourPasses) {
  struct Case {
    int selected;
    int count;
    std::array<int, 4> counts;
    std::vector<int> expected;
  };
  const std::array<int, 4> usual = {2, 1, 3, 2};
  const Case cases[] = {
      {10, 20, usual, {11, 12, 9, 13, 14, 15, 8, 7}},  // five ahead, three behind
      {0, 20, usual, {1, 2, 3, 4, 5}},                 // first: nothing behind
      {19, 20, usual, {18, 17, 16}},                   // last: nothing ahead
      {18, 20, usual, {19, 17, 16, 15}},               // the forward walk runs off the end
      {1, 20, usual, {2, 3, 0, 4, 5, 6}},              // the backward walk runs off the start
      {1, 3, usual, {2, 0}},
      {0, 1, usual, {}},
      {2, 10, {0, 0, 0, 0}, {}},
      {2, 10, {1, 1, 1, 1}, {3, 1, 4, 0}},
      {5, 10, {-1, 2, 0, 1}, {4, 3, 2}},
      {-1, 10, usual, {}},
      {10, 10, usual, {}},
      {0, 0, usual, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << " of " << c.count);
    EXPECT_EQ(pvPrefetchOrder(c.selected, c.count, c.counts), c.expected);
  }
}

}  // namespace
