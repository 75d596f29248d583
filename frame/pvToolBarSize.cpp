#include "frame/pvToolBarSize.h"

int pvToolBarWidthFor(int n, int toolExtra, int separation) {
  return 28 * (n + toolExtra) + 9 * separation;
}

int pvChooseToolBitmapSize(int clientWidth, int toolExtra, int separation) {
  if (toolExtra == 0) toolExtra = 10;
  if (separation == 0) separation = 7;
  // n counts the tool with its button frame; the bitmap is 4 pixels smaller.
  int n = 20;
  while (n <= 32) {
    if (pvToolBarWidthFor(n, toolExtra, separation) > clientWidth) break;
    n += 2;
  }
  return n - 4;
}
