/*
 * Maps the state of the viewer to the next step of a command, keeping no state of its own. The
 * order of the tests sets the priority where several conditions hold at once.
 */
#include "frame/pvCommandRules.h"

// From 3, a clockwise turn gives 4 % 4 = 0; from 0, a counter-clockwise one gives -1, which stays
// negative.
int pvNextRotation(int rotation, bool clockwise) { return (rotation + (clockwise ? 1 : -1)) % 4; }

pvEscapeStep pvDecideEscape(bool slideShowRunning, bool fullScreen) {
  if (slideShowRunning) return pvEscapeStep::stopSlideShow;
  if (fullScreen) return pvEscapeStep::leaveFullScreen;
  return pvEscapeStep::quit;
}

pvFullScreenStep pvDecideFullScreen(bool hasPicture, bool slideShowRunning, bool slideShowPaused) {
  if (!hasPicture) return pvFullScreenStep::refuse;
  if (slideShowRunning) return pvFullScreenStep::stopSlideShow;
  if (slideShowPaused) return pvFullScreenStep::leavePausedShow;
  return pvFullScreenStep::toggle;
}

pvSlideShowStep pvDecideSlideShow(bool fullScreen, bool slideShowRunning) {
  if (fullScreen) return slideShowRunning ? pvSlideShowStep::pause : pvSlideShowStep::resume;
  return slideShowRunning ? pvSlideShowStep::stop : pvSlideShowStep::start;
}

pvSlideShowEnd pvDecideSlideShowEnd(int folderCount, int folderIndex, bool repeat) {
  if (folderCount < 2)
    return {repeat ? pvSlideShowEndStep::firstInFolder : pvSlideShowEndStep::stop, folderIndex};
  int next = folderIndex + 1;
  if (next >= folderCount) {
    if (!repeat) return {pvSlideShowEndStep::stop, folderIndex};
    // Wraps past the end: with 3 folders and index 2, next is 3 and 3 % 3 gives 0.
    next %= folderCount;
  }
  // An index that was out of range to begin with starts again at the first.
  if (next < 0) next = 0;
  return {pvSlideShowEndStep::locateFolder, next};
}
