/*
 * Checks the pure decision functions behind the viewer's commands, with no window or picture
 * involved. Each test hands over plain numbers and flags and compares the returned angle or step,
 * so no state carries over from one case to the next. Where several flags are set at once, the
 * expected step also fixes which one takes precedence.
 */
#include <gtest/gtest.h>

#include "frame/pvCommandRules.h"

TEST(pvCommandRulesTest, RotationKeepsTheSignedRemainderOfFour) {
  struct Case {
    int rotation;
    bool clockwise;
    int expected;
  };
  // Each expected value is (rotation + 1) % 4 or (rotation - 1) % 4 with C++'s signed remainder.
  // So -3 turned back gives -4 % 4 = 0, while -2 turned back stays negative at -3. The two rows
  // with 7 show that input outside -3..3 is brought back into range.
  const Case cases[] = {
      {0, false, -1}, {0, true, 1},   {-3, false, 0}, {3, true, 0},
      {-1, true, 0},  {1, false, 0},  {2, true, 3},   {-2, false, -3},
      {3, false, 2},  {-3, true, -2}, {7, true, 0},   {-7, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << (c.clockwise ? " +90" : " -90"));
    EXPECT_EQ(c.expected, pvNextRotation(c.rotation, c.clockwise));
  }
}

TEST(pvCommandRulesTest, FourTurnsEitherWayComeBackToTheStart) {
  for (int start = -3; start <= 3; ++start) {
    for (bool clockwise : {false, true}) {
      int rotation = start;
      for (int turn = 0; turn < 4; ++turn) {
        rotation = pvNextRotation(rotation, clockwise);
        EXPECT_GE(rotation, -3);
        EXPECT_LE(rotation, 3);
      }
      // The end value may differ from the start by a full turn: -3 turned clockwise goes -2, -1,
      // 0, 1, which is 4 away. Plain equality would fail there, so the difference is tested modulo
      // 4.
      EXPECT_EQ(0, (rotation - start) % 4) << start << " " << clockwise;
    }
  }
  int rotation = 0;
  for (int turn = 0; turn < 4; ++turn) rotation = pvNextRotation(rotation, false);
  EXPECT_EQ(0, rotation);
}

TEST(pvCommandRulesTest, EscapeStopsTheShowThenLeavesFullScreenThenQuits) {
  EXPECT_EQ(pvEscapeStep::stopSlideShow, pvDecideEscape(true, true));
  EXPECT_EQ(pvEscapeStep::stopSlideShow, pvDecideEscape(true, false));
  EXPECT_EQ(pvEscapeStep::leaveFullScreen, pvDecideEscape(false, true));
  EXPECT_EQ(pvEscapeStep::quit, pvDecideEscape(false, false));
}

TEST(pvCommandRulesTest, FullScreenNeedsAPictureAndEndsAShowFirst) {
  for (bool running : {false, true})
    for (bool paused : {false, true})
      EXPECT_EQ(pvFullScreenStep::refuse, pvDecideFullScreen(false, running, paused));
  EXPECT_EQ(pvFullScreenStep::stopSlideShow, pvDecideFullScreen(true, true, false));
  // A running show outranks the paused flag: with both set the answer is still to stop it.
  EXPECT_EQ(pvFullScreenStep::stopSlideShow, pvDecideFullScreen(true, true, true));
  EXPECT_EQ(pvFullScreenStep::leavePausedShow, pvDecideFullScreen(true, false, true));
  EXPECT_EQ(pvFullScreenStep::toggle, pvDecideFullScreen(true, false, false));
}

TEST(pvCommandRulesTest, SlideShowCommandPausesResumesStopsOrStarts) {
  EXPECT_EQ(pvSlideShowStep::pause, pvDecideSlideShow(true, true));
  EXPECT_EQ(pvSlideShowStep::resume, pvDecideSlideShow(true, false));
  EXPECT_EQ(pvSlideShowStep::stop, pvDecideSlideShow(false, true));
  EXPECT_EQ(pvSlideShowStep::start, pvDecideSlideShow(false, false));
}

TEST(pvCommandRulesTest, AShowThatRunsOutRepeatsGoesOnOrStops) {
  struct Case {
    int folders, index;
    bool repeat;
    pvSlideShowEndStep step;
    int next;
  };
  const Case cases[] = {
      // One folder (or none given): start it again, or stop.
      {0, 0, true, pvSlideShowEndStep::firstInFolder, 0},
      {1, 0, true, pvSlideShowEndStep::firstInFolder, 0},
      {1, 0, false, pvSlideShowEndStep::stop, 0},
      // Several: the next one; past the last only with "Repeat".
      {2, 0, false, pvSlideShowEndStep::locateFolder, 1},
      {2, 1, false, pvSlideShowEndStep::stop, 1},
      {2, 1, true, pvSlideShowEndStep::locateFolder, 0},
      {3, 1, true, pvSlideShowEndStep::locateFolder, 2},
      {3, 2, true, pvSlideShowEndStep::locateFolder, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.folders << " folders, at " << c.index << ", repeat " << c.repeat);
    const pvSlideShowEnd end = pvDecideSlideShowEnd(c.folders, c.index, c.repeat);
    EXPECT_EQ(c.step, end.step);
    // The index is compared only when a folder is to be located; for the other steps the table's
    // last column is not checked.
    if (c.step == pvSlideShowEndStep::locateFolder) {
      EXPECT_EQ(c.next, end.folderIndex);
    }
  }
}
