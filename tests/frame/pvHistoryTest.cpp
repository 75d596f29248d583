/*
 * Drives the visit history through its public calls and checks the entry list, the current index
 * and the one stored branch after each sequence. The history is a line of entries with a cursor:
 * Record adds after the cursor, and when entries lie beyond it they are cut off and kept as the
 * branch. SwapBranch exchanges that stored tail with the live one, so a detour can be undone and
 * redone. Both helpers exist to make such states short to build and to compare, and no test shares
 * a history with another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/pvHistory.h"

namespace {

std::vector<std::string> List(const wxArrayString& entries) {
  std::vector<std::string> out;
  for (const wxString& e : entries) out.push_back(std::string(e.utf8_str()));
  return out;
}

using Names = std::vector<std::string>;

// Leaves the cursor on the last path, since nothing here moves it back. Tests that need a branch
// must call MoveTo and then Record themselves.
pvHistory Visited(std::initializer_list<const char*> paths) {
  pvHistory h;
  for (const char* p : paths) h.Record(p);
  return h;
}

}  // namespace

TEST(pvHistoryTest, StartsEmptyWithNowhereToGo) {
  pvHistory h;
  EXPECT_EQ(-1, h.Index());
  EXPECT_EQ(-1, h.BackIndex());
  EXPECT_EQ(-1, h.ForwardIndex());
  EXPECT_FALSE(h.CanSwapBranch());
  EXPECT_FALSE(h.SwapBranch());
  EXPECT_EQ("", h.Current());
  // An empty path is not a visit, so the list stays empty instead of gaining a blank entry.
  h.Record("");
  EXPECT_TRUE(h.Entries().empty());
}

TEST(pvHistoryTest, RecordsEveryVisitAndKeepsDuplicates) {
  pvHistory h = Visited({"a", "b", "b", "a"});
  EXPECT_EQ((Names{"a", "b", "b", "a"}), List(h.Entries()));
  EXPECT_EQ(3, h.Index());
  // Duplicates are separate places: from index 3 the way back leads to 2, the second b, not to an
  // earlier entry of the same name.
  EXPECT_EQ(2, h.BackIndex());
  EXPECT_EQ(-1, h.ForwardIndex());
  EXPECT_FALSE(h.CanSwapBranch());
}

TEST(pvHistoryTest, BackAndForwardStopAtTheEnds) {
  pvHistory h = Visited({"a", "b", "c"});
  ASSERT_TRUE(h.MoveTo(h.BackIndex()));
  ASSERT_TRUE(h.MoveTo(h.BackIndex()));
  EXPECT_EQ("a", h.Current());
  EXPECT_EQ(-1, h.BackIndex());
  // A refused move must leave the cursor where it was, which the index check below confirms. -1 is
  // also what BackIndex returns at the start, so its result can be passed on unchecked.
  EXPECT_FALSE(h.MoveTo(-1));
  EXPECT_FALSE(h.MoveTo(3));
  EXPECT_EQ(0, h.Index());
  ASSERT_TRUE(h.MoveTo(h.ForwardIndex()));
  ASSERT_TRUE(h.MoveTo(h.ForwardIndex()));
  EXPECT_EQ("c", h.Current());
  EXPECT_EQ(-1, h.ForwardIndex());
  // Moving about stores no branch.
  EXPECT_FALSE(h.CanSwapBranch());
}

TEST(pvHistoryTest, ANewVisitAfterGoingBackStoresTheTailAsTheBranch) {
  pvHistory h = Visited({"a", "b", "c", "d"});
  h.MoveTo(1);  // back twice, to b
  h.Record("x");
  EXPECT_EQ((Names{"a", "b", "x"}), List(h.Entries()));
  EXPECT_EQ(2, h.Index());
  EXPECT_EQ((Names{"c", "d"}), List(h.Branch()));
  EXPECT_EQ(1, h.BranchPoint());
  // The branch remembers its own cursor, counted from its first entry: 1 is d within c, d.
  EXPECT_EQ(1, h.BranchIndex());

  // Directly after storing (index == branch point + 1) the jump works; the
  // current place becomes the one current when the branch was stored: the
  // last of it.
  ASSERT_TRUE(h.CanSwapBranch());
  ASSERT_TRUE(h.SwapBranch());
  EXPECT_EQ((Names{"a", "b", "c", "d"}), List(h.Entries()));
  EXPECT_EQ("d", h.Current());
  EXPECT_EQ((Names{"x"}), List(h.Branch()));
  EXPECT_EQ(0, h.BranchIndex());

  // And back again, any number of times.
  ASSERT_TRUE(h.SwapBranch());
  EXPECT_EQ((Names{"a", "b", "x"}), List(h.Entries()));
  EXPECT_EQ("x", h.Current());
  ASSERT_TRUE(h.SwapBranch());
  EXPECT_EQ("d", h.Current());
}

TEST(pvHistoryTest, SwapKeepsThePlaceWithinEachBranch) {
  pvHistory h = Visited({"a", "b", "c", "d", "e"});
  h.MoveTo(0);
  h.Record("x");
  h.Record("y");
  h.Record("z");
  // Going back to a and visiting x stored b..e as the branch.
  EXPECT_EQ((Names{"b", "c", "d", "e"}), List(h.Branch()));
  EXPECT_EQ(0, h.BranchPoint());
  h.MoveTo(2);  // on y
  ASSERT_TRUE(h.SwapBranch());
  EXPECT_EQ((Names{"a", "b", "c", "d", "e"}), List(h.Entries()));
  EXPECT_EQ("e", h.Current());
  EXPECT_EQ((Names{"x", "y", "z"}), List(h.Branch()));
  // The live index 2 turns into a branch index by subtracting the branch point and one more: 2 - 0
  // - 1 = 1.
  EXPECT_EQ(1, h.BranchIndex());  // y was current
  h.MoveTo(2);                    // on c
  ASSERT_TRUE(h.SwapBranch());
  EXPECT_EQ("y", h.Current());
  // The same sum in reverse: branch point 0, plus 1, plus the remembered branch index 1 gives 2.
  EXPECT_EQ(2, h.Index());
  EXPECT_EQ(1, h.BranchIndex());  // c, within b..e
}

TEST(pvHistoryTest, NoJumpFromTheBranchPointOrBeforeIt) {
  pvHistory h = Visited({"a", "b", "c"});
  h.MoveTo(1);
  h.Record("x");  // branch point 1
  // Entries up to the branch point belong to both lines, so there is no tail under the cursor to
  // exchange. Index 2, on x, would be the first place where the swap works.
  for (int at : {1, 0}) {
    SCOPED_TRACE(at);
    h.MoveTo(at);
    EXPECT_FALSE(h.CanSwapBranch());
    EXPECT_FALSE(h.SwapBranch());
    EXPECT_EQ((Names{"a", "b", "x"}), List(h.Entries()));
    EXPECT_EQ(at, h.Index());
  }
}

TEST(pvHistoryTest, AnotherDetourReplacesTheEarlierBranch) {
  pvHistory h = Visited({"a", "b", "c"});
  h.MoveTo(0);
  h.Record("x");
  EXPECT_EQ((Names{"b", "c"}), List(h.Branch()));
  h.Record("y");
  h.MoveTo(1);
  h.Record("z");
  // Only one branch is kept. Recording z from index 1 cuts off y, which pushes out b and c, and
  // the branch point moves from 0 to 1.
  EXPECT_EQ((Names{"y"}), List(h.Branch()));
  EXPECT_EQ(1, h.BranchPoint());
  EXPECT_EQ((Names{"a", "x", "z"}), List(h.Entries()));
}
