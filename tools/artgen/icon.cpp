// The game's icon: four boxes of the board (canals with the water in them, a
// house and a lake) on the frame's teal, as a player sees them at the end of
// a level that went well. Small and square, so whole-number enlargements of
// it make every icon size a launcher asks for.
#include "artgen/art.h"

namespace art {
namespace {

// A canal piece with its channel flooded.
Pic Flooded(int kind) {
  Pic p = CanalPiece(kind);
  for (uint8_t& c : p.px) {
    if (c == col::kChannel) c = col::kWater;
  }
  return p;
}

int KindWithOpenings(int sides) {
  for (int k = 1; k <= 11; ++k) {
    if (kCanalOpenings[k] == sides) return k;
  }
  return 1;
}

}  // namespace

Pic AppIcon() {
  Pic icon(kIconSize, kIconSize, col::kFrame + 2);
  // The boxes sit in the middle, inside the safe zone of round and
  // squircle masks (the middle 80 %).
  const int x0 = (kIconSize - 2 * kBoxW) / 2;
  const int y0 = (kIconSize - 2 * kBoxH) / 2;
  icon.Fill(x0 - 1, y0 - 1, x0 + 2 * kBoxW, y0 + 2 * kBoxH, col::kFrame);
  icon.Paste(x0, y0, Flooded(KindWithOpenings(kLeft | kRight | kBottom)));
  icon.Paste(x0 + kBoxW, y0, Estate(1));
  icon.Paste(x0, y0 + kBoxH, Flooded(KindWithOpenings(kTop | kRight)));
  icon.Paste(x0 + kBoxW, y0 + kBoxH, PlayLake());
  return icon;
}

}  // namespace art
