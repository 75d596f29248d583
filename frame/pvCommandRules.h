#ifndef PV_FRAME_PVCOMMANDRULES_H
#define PV_FRAME_PVCOMMANDRULES_H

/// The decisions of the main window's dispatcher that need no window: what
/// Escape, Full Screen and the slide-show command do in each state, and how
/// a quarter turn changes the "Rotation" setting. Pure functions; any thread.

/// The "Rotation" setting after one quarter turn: one more (clockwise) or one
/// less, then the remainder of its division by 4 with the sign of the
/// dividend, so the setting stays within -3 ... 3 and four turns either way
/// give 0 again.
int pvNextRotation(int rotation, bool clockwise);

/// What Escape does, tested in this order.
enum class pvEscapeStep {
  stopSlideShow,    ///< a show runs: interrupt it and forget its folders
  leaveFullScreen,  ///< full screen (a paused show is forgotten too)
  quit,             ///< nothing to leave: the program closes
};
pvEscapeStep pvDecideEscape(bool slideShowRunning, bool fullScreen);

/// What "Full Screen" does.
enum class pvFullScreenStep {
  refuse,           ///< no picture to show
  stopSlideShow,    ///< a show runs: interrupt it; it leaves full screen
  leavePausedShow,  ///< a paused show: leave full screen and forget it
  toggle,           ///< enter or leave full screen
};
pvFullScreenStep pvDecideFullScreen(bool hasPicture, bool slideShowRunning, bool slideShowPaused);

/// What the slide-show command does once a picture is selected.
enum class pvSlideShowStep {
  pause,   ///< running in full screen: pause, staying in full screen
  resume,  ///< full screen without a running show: continue
  stop,    ///< running outside full screen: interrupt
  start,   ///< ask the interval, enter full screen and start
};
pvSlideShowStep pvDecideSlideShow(bool fullScreen, bool slideShowRunning);

/// What a running show does once stepping on leaves it on the picture it
/// already showed: the folder has run out.
enum class pvSlideShowEndStep {
  stop,           ///< "Repeat" is off and there is no folder left
  firstInFolder,  ///< start the same folder again
  locateFolder,   ///< go on with the folder at `folderIndex`
};
struct pvSlideShowEnd {
  pvSlideShowEndStep step;
  int folderIndex;
};
/// With fewer than two folders the show repeats its folder or stops; with
/// several it goes on with the next one, wrapping to the first only with
/// "Repeat".
pvSlideShowEnd pvDecideSlideShowEnd(int folderCount, int folderIndex, bool repeat);

#endif
