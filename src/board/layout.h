// The board's layout facts shared by the game, the art generator and the
// benchmarks.
#pragma once

// Where the game reads a box's sides back from the screen, from the box's
// top-left pixel: the midpoints of its top, bottom, left and right sides. A
// side is open when its probe reads the channel colour (or water).
struct SideProbe {
  int dx;
  int dy;
};
constexpr SideProbe kSideProbes[4] = {{12, 1}, {12, 19}, {1, 10}, {23, 10}};

// Whether the pixel reader `read(x, y)` finds any side of the box at (x, y)
// for which `open(colour)` holds.
template <typename Read, typename Open>
bool AnySideProbe(int x, int y, Read read, Open open) {
  for (const SideProbe& p : kSideProbes) {
    if (open(read(x + p.dx, y + p.dy))) return true;
  }
  return false;
}

// The selection bar below the board: slot k (1..11) holds a 25 x 21 box
// picture with its top-left corner at (SlotX(k), kSlotY).
constexpr int kSlotCount = 11;
constexpr int kSlotY = 176;
constexpr int SlotX(int slot) {
  return 4 + 28 * (slot - 1);
}

// Levels 1 and 2 have one lake, later levels two.
constexpr int LakesOnLevel(int level) {
  return level > 2 ? 2 : 1;
}
