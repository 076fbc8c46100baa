// TARVEN2.OVL: the play screen. The board of 12 x 8 blank boxes inside a
// bank-coloured furrow, the river and its sluice on the left, the selection
// bar with the eleven canal pieces, the clock gauge and the seconds corner,
// and the sample pictures in the board's right-hand boxes, from which the
// game cuts its sprites.
#include "artgen/art.h"
#include "board/layout.h"

namespace art {
namespace {

int BoxX(int c) {
  return 6 + 25 * (c - 1);
}
int BoxY(int r) {
  return 6 + 21 * (r - 1);
}

void WoodFrame(Pic& s) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Long grain along the rows, broken here and there.
      const int n = Noise(x / 6, y, 91);
      s.Set(x, y, n < 60 ? col::kWood + 1 : (n > 210 ? col::kWood + 3 : col::kWood + 2));
    }
}

// The river down the left edge: still water, uniform along its length so a
// patch of it fits anywhere; an earth edge, then the bank next to column 1.
void River(Pic& s) {
  const int water[4] = {col::kLake + 2, col::kLake + 4, col::kLake + 5, col::kLake + 3};
  for (int y = 0; y <= 173; ++y) {
    for (int x = 0; x < 4; ++x) s.Set(x, y, water[x]);
    s.Set(4, y, col::kEarth + 2);
  }
}

void Bar(Pic& s) {
  s.Fill(1, 174, 317, 198, col::kBank);
  for (int y = 175; y <= 197; ++y)
    for (int x = 2; x <= 316; ++x) {
      const int n = Noise(x / 5, y, 97);
      int c = n < 80 ? col::kWood + 3 : col::kWood + 4;
      if (y == 186) c = col::kWood + 1;  // the seam between two planks
      s.Set(x, y, c);
    }
  for (int k = 1; k <= kSlotCount; ++k) {
    const int x = SlotX(k), y = kSlotY;
    // A recessed slot: shadow above and left, light below and right.
    for (int i = -1; i <= 25; ++i) {
      s.Set(x + i, y - 1, col::kWood + 0);
      s.Set(x + i, y + 21, col::kWood + 6);
    }
    for (int j = -1; j <= 21; ++j) {
      s.Set(x - 1, y + j, col::kWood + 0);
      s.Set(x + 25, y + j, col::kWood + 6);
    }
    s.Paste(x, y, CanalPiece(k));
  }
  // Brass rivets at the right end.
  for (int y : {179, 186, 193}) {
    s.Set(312, y, col::kGold + 6);
    s.Set(313, y, col::kGold + 3);
    s.Set(312, y + 1, col::kGold + 3);
    s.Set(313, y + 1, col::kGold + 1);
  }
}

void Gauge(Pic& s) {
  s.Fill(308, 12, 317, 170, col::kFrame + 1);
  for (int y = 13; y <= 169; ++y) s.Set(309, y, col::kFrame + 2);  // glass catching the light
  for (int y = 12; y <= 170; ++y) {
    s.Set(308, y, col::kMetal + 5);
    s.Set(317, y, col::kMetal + 1);
  }
  for (int x = 308; x <= 317; ++x) {
    s.Set(x, 12, col::kMetal + 6);
    s.Set(x, 170, col::kMetal + 0);
  }
  // The scale: a mark every five seconds, a long gold one every fifteen.
  for (int sec = 0; sec <= 60; sec += 5) {
    const int y = 2 * sec + 27;
    const bool major = sec % 15 == 0;
    for (int x = major ? 314 : 315; x <= 316; ++x)
      s.Set(x, y, major ? col::kGold + 6 : col::kMetal + 4);
  }
  // The hand: running sand with a bright leading edge. The game moves it down
  // two pixels a second without erasing it, so its top two rows become the
  // trail; its left column is the gauge's frame, which the trail keeps.
  for (int j = 0; j < 10; ++j) {
    const int y = 18 + j;
    s.Set(308, y, col::kMetal + 5);
    const int sand[5] = {col::kGold + 3, col::kGold + 5, col::kGold + 6, col::kGold + 5,
                         col::kGold + 3};
    for (int i = 0; i < 5; ++i) {
      int c = sand[i];
      if (j == 8) c = col::kGold + 7;
      if (j == 9) c = col::kBright;
      s.Set(309 + i, y, c);
    }
  }
}

void Corner(Pic& s) {
  // The seconds are printed at (304,0)-(319,7): a black display.
  s.Fill(303, 0, 319, 4, col::kBlack);
  s.Fill(307, 5, 319, 7, col::kBlack);
  // A row of lamps: the corner's flash shows the corner one pixel further
  // left, which swaps every lamp between lit and dark.
  for (int x = 306; x <= 319; ++x) {
    s.Set(x, 8, x % 2 == 0 ? col::kSun + 7 : col::kRoof + 2);
    s.Set(x, 9, col::kMetal + 1);
  }
}

}  // namespace

Pic DrawPlayScreen() {
  Pic s(320, 200);
  WoodFrame(s);
  for (int x = 0; x < 320; ++x) s.Set(x, 4, col::kWood + 4);  // light edge above the board
  River(s);
  // The furrow round the board: bank colour, so the water stops at the edge.
  s.Fill(5, 5, 306, 174, col::kBank);
  const Pic blank = BlankBox();
  for (int c = 1; c <= 12; ++c)
    for (int r = 1; r <= 8; ++r) s.Paste(BoxX(c), BoxY(r), blank);
  // Sample pictures, cut by the game into its sprites.
  s.Paste(BoxX(10), BoxY(5), OpenLake());
  s.Paste(BoxX(11), BoxY(5), Obstacle(1));
  s.Paste(BoxX(12), BoxY(5), PlayLake());
  s.Paste(BoxX(10), BoxY(6), Obstacle(2));
  s.Paste(BoxX(11), BoxY(6), SavedTile());
  s.Paste(BoxX(12), BoxY(6), LostTile());
  s.Paste(BoxX(11), BoxY(7), Estate(1));
  s.Paste(BoxX(12), BoxY(7), Estate(2));
  s.Paste(BoxX(11), BoxY(8), Estate(3));
  s.Paste(BoxX(12), BoxY(8), Estate(4));
  Bar(s);
  Gauge(s);
  Corner(s);
  // The sample source mark, one pixel left of where the game puts it.
  s.Paste(0, 97, SourceMark());
  for (int x = 0; x < 320; ++x) s.Set(x, 199, col::kWood + 0);
  return s;
}

}  // namespace art
