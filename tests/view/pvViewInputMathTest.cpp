/*
 * Checks, with tables of hand-worked numbers, how mouse wheel turns, zooms about the mouse,
 * selection drags and key presses become steps, scroll positions, rectangles and command ids. The
 * functions under test are called with plain values, so no window is created. Apart from the wheel
 * accumulator, whose answer depends on the events it was given before, each call stands alone.
 * Scales count 10000 as 100 %, and selections are measured in 1/10000 of a picture's side.
 */
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cmath>
#include <vector>

#include "frame/pvCommandIds.h"
#include "view/pvViewMath.h"

namespace {

// Small rotations are summed until they reach one delta, and that event alone reports a step, with
// the sign of the turn. What lies beyond the step is dropped: after 240 the spare 120 is gone,
// otherwise the following 12 would step again. A turn the other way also drops the sum, so 60,
// -60, -60 steps on the third event, where plain addition would end at -60 and give nothing.
TEST(pvViewInputMathTest, WheelStepsOncePerFullDelta) {
  struct Event {
    int rotation, delta;
    // Only the distance between neighbouring events matters. A gap of 10 still gathers, while a
    // gap of 1000 or a negative one starts afresh, so 100 and 100 do not add up to a step.
    long time;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    // One entry for each event, 0 where no step is due. The vectors are compared whole, so a
    // missing entry fails the case.
    std::vector<int> steps;
  } cases[] = {
      {"mouse notches", {{120, 120, 0}, {-120, 120, 10}, {-120, 120, 20}}, {1, -1, -1}},
      {"a delta of 0 counts as 120", {{-120, 0, 0}}, {-1}},
      // A touchpad on GTK: tenths of a notch; one light swipe, one step.
      {"touchpad swipe",
       {{-12, 120, 0},
        {-12, 120, 10},
        {-12, 120, 20},
        {-12, 120, 30},
        {-12, 120, 40},
        {-12, 120, 50},
        {-12, 120, 60},
        {-12, 120, 70},
        {-12, 120, 80},
        {-12, 120, 90},
        {-12, 120, 100},
        {-12, 120, 110}},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0}},
      {"two notches at once step once", {{240, 120, 0}, {12, 120, 10}}, {1, 0}},
      {"turning back starts afresh", {{60, 120, 0}, {-60, 120, 10}, {-60, 120, 20}}, {0, 0, -1}},
      {"a pause forgets what was gathered", {{100, 120, 0}, {100, 120, 1000}}, {0, 0}},
      {"a clock that runs back counts as a pause", {{100, 120, 5000}, {100, 120, 10}}, {0, 0}},
      {"a rotation of 0 is nothing", {{0, 120, 0}, {0, 120, 5}}, {0, 0}},
      {"another delta", {{30, 60, 0}, {30, 60, 10}}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new accumulator for each case, because rotation and time carry over between calls to Add
    // and would leak from one case into the next.
    pvWheelAccumulator wheel;
    std::vector<int> steps;
    for (const Event& e : c.events) steps.push_back(wheel.Add(e.rotation, e.delta, e.time));
    EXPECT_EQ(c.steps, steps);
  }
}

// The picture point (in 1/10000 scale units of the picture) under `mouse`.
double PointUnder(int start, int mouse, int display, int client, double scale) {
  // A picture smaller than the window is drawn centred, so the margin must come off the mouse
  // position. In "small grows", display 600 in client 800 gives 100, and (0 + 300 - 100) at 100 %
  // is point 200. After the zoom the margin is 0, and (100 + 300) at 200 % is 200 again.
  const int offset = display < client ? (client - display) / 2 : 0;
  return (start + mouse - offset) * 10000.0 / scale;
}

TEST(pvViewInputMathTest, ZoomAboutTheMouseKeepsThePointUnderIt) {
  struct Case {
    const char* name;
    // The scroll position is in pixels of the zoomed picture, the mouse in pixels of the client
    // area.
    wxPoint start, mouse;
    double oldScale;
    wxSize oldDisplay, oldClient;
    double newScale;
    wxSize newDisplay, newClient;
    wxPoint expected;
  } cases[] = {
      // 2000 x 1500 at 100 % in 800 x 600, zoomed in to 110 %.
      {"in, middle",
       {100, 50},
       {400, 300},
       10000,
       {2000, 1500},
       {800, 600},
       11000,
       {2200, 1650},
       {800, 600},
       {150, 85}},
      {"out, middle",
       {100, 50},
       {400, 300},
       10000,
       {2000, 1500},
       {800, 600},
       9000,
       {1800, 1350},
       {800, 600},
       {50, 15}},
      // The top-left corner stays where it is: scroll (0, 0), not centred.
      {"in, top left",
       {0, 0},
       {0, 0},
       10000,
       {2000, 1500},
       {800, 600},
       11000,
       {2200, 1650},
       {800, 600},
       {0, 0}},
      // Near the end the picture cannot scroll past its edge.
      {"out, bottom right",
       {1200, 900},
       {790, 590},
       10000,
       {2000, 1500},
       {800, 600},
       9000,
       {1800, 1350},
       {800, 600},
       {1000, 750}},
      // A centred picture that grows beyond the window: its point under the
      // mouse, drawn at offset 100 before, stays.
      {"small grows",
       {0, 0},
       {300, 300},
       10000,
       {600, 450},
       {800, 600},
       20000,
       {1200, 900},
       {800, 600},
       {100, 150}},
      // Shrinking below the window centres it whatever the mouse says.
      {"shrinks below the window",
       {300, 200},
       {100, 100},
       10000,
       {1000, 700},
       {800, 600},
       5000,
       {500, 350},
       {800, 600},
       {0, 0}},
      // The scroll bars took some of the client area after the zoom.
      {"scroll bars appear",
       {0, 0},
       {400, 300},
       10000,
       {780, 580},
       {800, 600},
       11000,
       {858, 638},
       {785, 585},
       {29, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For "in, middle" the x is (100 + 400) * 1.1 - 400 = 150. In "scroll bars appear" the old
    // margin of 10 comes off first: (400 - 10) * 1.1 - 400 = 29. In "out, bottom right" the sum
    // gives 1001, which is held to 1800 - 800 = 1000.
    const wxPoint to = pvZoomAnchorScroll(c.start, c.mouse, c.oldScale, c.oldDisplay, c.oldClient,
                                          c.newScale, c.newDisplay, c.newClient);
    EXPECT_EQ(c.expected, to);
    // Where the picture is large enough to scroll, the point stays within a
    // pixel of the mouse.
    const bool freeX = to.x > 0 && to.x < c.newDisplay.x - c.newClient.x;
    // Both comparisons are strict because a scroll at 0 or at its maximum may have been clamped,
    // and then the point has moved away from the mouse. Such an axis is checked by the expected
    // value alone.
    const bool freeY = to.y > 0 && to.y < c.newDisplay.y - c.newClient.y;
    if (freeX) {
      EXPECT_NEAR(PointUnder(c.start.x, c.mouse.x, c.oldDisplay.x, c.oldClient.x, c.oldScale),
                  PointUnder(to.x, c.mouse.x, c.newDisplay.x, c.newClient.x, c.newScale), 1.0);
    }
    if (freeY) {
      EXPECT_NEAR(PointUnder(c.start.y, c.mouse.y, c.oldDisplay.y, c.oldClient.y, c.oldScale),
                  PointUnder(to.y, c.mouse.y, c.newDisplay.y, c.newClient.y, c.newScale), 1.0);
    }
  }
  // With an old scale of 0 there is no ratio to work with, and the scroll position comes back
  // unchanged.
  EXPECT_EQ(wxPoint(7, 8),
            pvZoomAnchorScroll({7, 8}, {1, 1}, 0, {10, 10}, {10, 10}, 1000, {10, 10}, {10, 10}));
}

// Each corner is taken from the window to bitmap pixels and then to a fraction of the bitmap's
// side. In "zoomed and scrolled", x is (0 + 200) / 2 = 100 of 1000 pixels, so 1000, and the width
// is 400 / 2 = 200 pixels, so 2000.
TEST(pvViewInputMathTest, DragBecomesASelectionOfTheWorkingBitmap) {
  struct Case {
    const char* name;
    // Press and release may come in either order; the result has a positive width and height. The
    // offset is the margin of a centred picture and is subtracted, while the scroll start is
    // added.
    wxPoint press, release, start, offset;
    double scale;
    wxSize bitmap;
    // Left at the default rectangle where the bitmap has an empty side or the scale is 0. A click
    // differs from that: it keeps its position and has zero size.
    wxRect selection;
  } cases[] = {
      // 1000 x 500 shown at 100 %, centred at (0, 50) in 1000 x 600.
      {"at 100 %",
       {100, 150},
       {600, 400},
       {0, 0},
       {0, 50},
       10000,
       {1000, 500},
       {1000, 2000, 5000, 5000}},
      {"dragged up and left",
       {600, 400},
       {100, 150},
       {0, 0},
       {0, 50},
       10000,
       {1000, 500},
       {1000, 2000, 5000, 5000}},
      // At 200 %, scrolled by (200, 100): screen pixels are half pixels.
      {"zoomed and scrolled",
       {0, 0},
       {400, 200},
       {200, 100},
       {0, 0},
       20000,
       {1000, 500},
       {1000, 1000, 2000, 2000}},
      // A 4000 x 3000 picture decoded at 800 x 600 and shown at 50 %.
      {"reduced",
       {100, 100},
       {300, 250},
       {0, 0},
       {0, 0},
       5000,
       {800, 600},
       {2500, 3333, 5000, 5000}},
      {"a click", {300, 300}, {300, 300}, {0, 0}, {0, 0}, 10000, {1000, 500}, {3000, 6000, 0, 0}},
      // Starting left of the picture: the selection reaches past it.
      {"outside",
       {0, 100},
       {200, 200},
       {0, 0},
       {100, 50},
       10000,
       {1000, 500},
       {-1000, 1000, 2000, 2000}},
      {"no bitmap", {0, 0}, {10, 10}, {0, 0}, {0, 0}, 10000, {0, 500}, {}},
      {"no scale", {0, 0}, {10, 10}, {0, 0}, {0, 0}, 0, {1000, 500}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.selection,
              pvSelectionFromDrag(c.press, c.release, c.start, c.offset, c.scale, c.bitmap));
  }
}

TEST(pvViewInputMathTest, ACropOfACropIsAPartOfTheOriginal) {
  // An empty first rectangle stands for the whole picture, so the second comes back as it is.
  EXPECT_EQ(wxRect(2500, 0, 5000, 10000),
            pvComposeSelection(wxRect(), wxRect(2500, 0, 5000, 10000)));
  EXPECT_EQ(wxRect(5000, 5000, 2500, 2500),
            pvComposeSelection(wxRect(5000, 5000, 5000, 5000), wxRect(0, 0, 5000, 5000)));
  // The inner rectangle is scaled by the outer one's size and moved by its origin: x is 2000 +
  // 2500 * 4000 / 10000 = 3000, the width 5000 * 4000 / 10000 = 2000 and the height 5000 * 2000 /
  // 10000 = 1000.
  EXPECT_EQ(wxRect(3000, 2000, 2000, 1000),
            pvComposeSelection(wxRect(2000, 2000, 4000, 2000), wxRect(2500, 0, 5000, 5000)));
}

// An arrow along an axis that scrolls gives no command. Otherwise it steps through the directory
// in full screen and moves in the tree outside it. Home, End and the page keys ignore both
// conditions, and the keypad variants act like the main keys.
TEST(pvViewInputMathTest, KeysScrollAScrollingPictureElseStepOrMoveInTheTree) {
  const pvScrollSides none, wide{true, false}, tall{false, true};
  struct Case {
    int key;
    pvScrollSides scrolls;
    bool full;
    // 0 means that the key has no command here.
    int id;
  } cases[] = {
      {WXK_END, wide, false, pvID_LAST_IN_DIR},
      {WXK_HOME, tall, false, pvID_FIRST_IN_DIR},
      {WXK_PAGEUP, none, false, pvID_PREV_IN_DIR},
      {WXK_PAGEDOWN, none, true, pvID_NEXT_IN_DIR},
      {WXK_NUMPAD_PAGEDOWN, none, false, pvID_NEXT_IN_DIR},
      {WXK_LEFT, wide, false, 0},
      {WXK_LEFT, tall, false, pvID_MOVE_LEFT},
      {WXK_LEFT, none, true, pvID_PREV_IN_DIR},
      {WXK_RIGHT, wide, true, 0},
      {WXK_RIGHT, none, false, pvID_MOVE_RIGHT},
      {WXK_RIGHT, tall, true, pvID_NEXT_IN_DIR},
      {WXK_UP, tall, false, 0},
      {WXK_UP, wide, false, pvID_MOVE_UP},
      {WXK_UP, none, true, pvID_PREV_IN_DIR},
      {WXK_DOWN, tall, false, 0},
      {WXK_DOWN, none, false, pvID_MOVE_DOWN},
      {WXK_NUMPAD_DOWN, wide, true, pvID_NEXT_IN_DIR},
      {'A', none, false, 0},
      {WXK_SPACE, none, false, 0},
      {WXK_ESCAPE, none, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " full " << c.full);
    EXPECT_EQ(c.id, pvViewKeyCommand(c.key, c.scrolls, c.full));
  }

  struct Sides {
    wxSize client, virtualSize;
    // When current is false neither side scrolls, even for 2000 x 1500 in 800 x 600. A side equal
    // to the client's does not scroll either.
    bool current, horizontal, vertical;
  } sides[] = {
      {{800, 600}, {2000, 600}, true, true, false},
      {{800, 600}, {800, 1500}, true, false, true},
      {{800, 600}, {800, 600}, true, false, false},
      {{800, 600}, {2000, 1500}, false, false, false},  // not the picture the window stands on
  };
  for (const Sides& s : sides) {
    const pvScrollSides got = pvPictureScrolls(s.client, s.virtualSize, s.current);
    EXPECT_EQ(s.horizontal, got.horizontal);
    EXPECT_EQ(s.vertical, got.vertical);
  }
}

// The keypad keys are matched by key code. A plain '+' gives 0 here because pvPaneCharCommand
// answers for typed characters.
TEST(pvViewInputMathTest, PanesTakeTheKeypadZoomKeysAndEscape) {
  struct Case {
    int key;
    // Affects the page keys alone: Home stays without a command even when it is true.
    bool pageKeysStep;
    int id;
  } cases[] = {
      {WXK_NUMPAD_ADD, false, pvID_ZOOM_IN},
      {WXK_NUMPAD_SUBTRACT, true, pvID_ZOOM_OUT},
      {WXK_NUMPAD_MULTIPLY, false, pvID_ZOOM_100},
      {WXK_NUMPAD_DIVIDE, false, pvID_ZOOM_FIT},
      {WXK_ESCAPE, false, pvID_ESCAPE},
      {'+', false, 0},
      {WXK_NUMPAD_ENTER, true, 0},
      // Page keys step in the trees only.
      {WXK_PAGEDOWN, false, 0},
      {WXK_PAGEDOWN, true, pvID_NEXT_IN_DIR},
      {WXK_NUMPAD_PAGEUP, true, pvID_PREV_IN_DIR},
      {WXK_PAGEUP, false, 0},
      {WXK_HOME, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " page keys " << c.pageKeysStep);
    EXPECT_EQ(c.id, pvPaneKeyCommand(c.key, c.pageKeysStep));
  }
}

// The lookup goes by the character produced, not by the key pressed. '=' and '8' therefore give 0,
// although on some keyboard layouts they share a key with '+' and '*'.
TEST(pvViewInputMathTest, TheZoomCharactersAreCommandsHoweverTheyAreTyped) {
  struct Case {
    int character, id;
  } cases[] = {
      {'+', pvID_ZOOM_IN},
      {'-', pvID_ZOOM_OUT},
      {'*', pvID_ZOOM_100},
      {'/', pvID_ZOOM_FIT},
      {'\\', pvID_ZOOM_EXTEND},
      {'=', 0},
      {'8', 0},
      {'a', 0},
      {WXK_NONE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.id, pvPaneCharCommand(c.character)) << "character " << c.character;
}

}  // namespace
