// The screen as a player sees it, from the machine's state: the graphics
// screen through the palette with the mouse pointer over it, or the text
// screen drawn as VGA draws it (9 x 16 cells). Shared by every host.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row
};

constexpr int kTextPictureWidth = 720;   // 80 cells of 9 pixels
constexpr int kTextPictureHeight = 400;  // 25 cells of 16 pixels

// Graphics screen: 320 x 200. Text screen: 720 x 400. blinkOn: the phase of
// blinking characters (shown when true). withPointer: draw the arrow when the
// pointer is visible.
void RenderScreen(const Machine& machine, bool blinkOn, bool withPointer, Picture& out);
