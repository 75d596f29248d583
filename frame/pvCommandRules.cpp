#include "frame/pvCommandRules.h"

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
