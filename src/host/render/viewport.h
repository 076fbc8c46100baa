// Where the picture sits in a host window, and the way back from a host
// mouse position to the screen. The PC's monitor showed both screens, the
// 320 x 200 graphics and the 720 x 400 text picture, filling a 4:3 tube; a
// window of any other shape gets black bars (letterbox or pillarbox).
#pragma once

#include "machine/machine.h"

struct ViewRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const ViewRect&) const = default;
};

struct ViewPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ViewPoint&) const = default;
};

// The largest 4:3 rectangle that fits a window of windowW x windowH,
// centred. Empty for an empty window; at least 1 x 1 otherwise.
ViewRect FitPicture(int windowW, int windowH);

// Whole enlargement factors for the sharp step: the picture (srcW x srcH) is
// first enlarged by kx, ky with nearest neighbour so that it covers `rect`,
// then smoothed down into it. A factor never makes the enlarged picture wider
// than maxW or taller than maxH (0: no limit), and is never below 1.
ViewPoint SharpFactors(int srcW, int srcH, const ViewRect& rect, int maxW, int maxH);

// The cell (0..gridW-1, 0..gridH-1) of a gridW x gridH grid laid over `rect`
// under the host position (hostX, hostY); outside the rectangle, the nearest
// cell on its edge.
ViewPoint WindowToGrid(const ViewRect& rect, int gridW, int gridH, int hostX, int hostY);

// The mouse units (x 0..639, y 0..199) under a host position.
inline ViewPoint WindowToMouse(const ViewRect& rect, int hostX, int hostY) {
  return WindowToGrid(rect, kMouseUnitsX, kMouseUnitsY, hostX, hostY);
}

// The host position at the middle of a mouse unit, for putting the host
// cursor where the game has put the pointer. WindowToMouse gives the unit
// back whenever the rectangle has at least one host pixel per unit.
ViewPoint MouseToWindow(const ViewRect& rect, int mouseX, int mouseY);
