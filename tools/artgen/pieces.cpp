// The 25 x 21 box pictures: the blank box, the eleven canal pieces, the
// estates, obstacles, lakes and tiles, and the source mark.
//
// The water is a flood fill that stops only at the bank colour, so every
// picture keeps one rule: its outer ring is bank, except where a channel
// crosses it at an opening, and every channel is walled in bank all round.
// Openings are five pixels wide and centred on the side midpoints, the same
// on every picture, so two facing openings meet exactly.
#include <algorithm>
#include <cmath>
#include <functional>

#include "artgen/art.h"

namespace art {

// Openings of the canal kinds, by kind: two straights, four bends, four tees
// and the cross.
const std::array<int, 12> kCanalOpenings = {
    0,
    kLeft | kRight,
    kTop | kBottom,
    kRight | kBottom,
    kLeft | kBottom,
    kTop | kRight,
    kLeft | kTop,
    kLeft | kRight | kBottom,
    kLeft | kRight | kTop,
    kTop | kBottom | kRight,
    kTop | kBottom | kLeft,
    kTop | kBottom | kLeft | kRight,
};

namespace {

constexpr int W = kBoxW, H = kBoxH;
constexpr int kMidX = 12, kMidY = 10;
constexpr double kHalfWidth = 2.5;  // five pixels of channel
constexpr double kBendRadius = 6.0;

struct Mask {
  std::array<bool, W * H> on{};
  bool Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < W && y < H && on[static_cast<size_t>(y) * W + x];
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < W && y < H) on[static_cast<size_t>(y) * W + x] = true;
  }
  void Add(const std::function<bool(int, int)>& inside) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (inside(x, y)) Set(x, y);
  }
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The centre line between two openings: straight across for opposite sides,
// a quarter circle for neighbouring sides.
double PathDistance(int a, int b, double px, double py) {
  const int both = a | b;
  if (both == (kLeft | kRight)) return SegmentDistance(px, py, -4, kMidY, W + 4, kMidY);
  if (both == (kTop | kBottom)) return SegmentDistance(px, py, kMidX, -4, kMidX, H + 4);
  const int dx = (both & kLeft) ? -1 : 1;
  const int dy = (both & kTop) ? -1 : 1;
  const double r = kBendRadius;
  const double cx = kMidX + dx * r, cy = kMidY + dy * r;
  double d = std::min(SegmentDistance(px, py, cx, kMidY, kMidX + dx * 40.0, kMidY),
                      SegmentDistance(px, py, kMidX, cy, kMidX, kMidY + dy * 40.0));
  if ((px - cx) * -dx >= 0 && (py - cy) * -dy >= 0) {
    d = std::min(d, std::fabs(std::hypot(px - cx, py - cy) - r));
  }
  return d;
}

Mask ChannelMask(int openings) {
  Mask m;
  const int sides[4] = {kTop, kBottom, kLeft, kRight};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if ((openings & sides[i]) && (openings & sides[j])) {
        const int a = sides[i], b = sides[j];
        m.Add([&](int x, int y) { return PathDistance(a, b, x, y) <= kHalfWidth; });
      }
  return m;
}

bool OnRing(int x, int y) {
  return x == 0 || y == 0 || x == W - 1 || y == H - 1;
}

// Field of grass, the ground of every free box. The same on every picture
// that shows it, so canals sit in the field seamlessly.
Pic GrassField() {
  Pic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int n = Noise(x, y, 7);
      int c = col::kGrass + 3;
      if (n < 50)
        c = col::kGrass + 2;
      else if (n > 200)
        c = col::kGrass + 4;
      if (n > 245) c = col::kGrass + 5;
      p.Set(x, y, c);
    }
  // Little tufts: a light blade over a dark one.
  for (int y = 2; y < H - 2; ++y)
    for (int x = 2; x < W - 2; ++x)
      if (Noise(x, y, 11) > 243) {
        p.Set(x, y, col::kGrass + 6);
        p.Set(x, y + 1, col::kGrass + 1);
      }
  // A soft bevel inside the furrow: lit from the top left.
  for (int x = 1; x < W - 1; ++x) {
    p.Set(x, 1, col::kGrass + 5);
    p.Set(x, H - 2, col::kGrass + 1);
  }
  for (int y = 1; y < H - 1; ++y) {
    p.Set(1, y, col::kGrass + 5);
    p.Set(W - 2, y, col::kGrass + 1);
  }
  return p;
}

// The bank ring round the box, open only where the mask crosses it.
void Ring(Pic& p, const Mask& m) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (OnRing(x, y) && !m.Get(x, y)) p.Set(x, y, col::kBank);
}

// Digs the channels of a mask: dry mud inside, a wall of bank colour round
// every channel pixel (diagonals too, so the bank reads as one line), and a
// lit or shaded earth slope outside the wall.
void Dig(Pic& p, const Mask& m, bool shade = true) {
  Mask wall;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (m.Get(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near |= m.Get(x + dx, y + dy);
      if (near) wall.Set(x, y);
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (m.Get(x, y) || wall.Get(x, y) || OnRing(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near |= wall.Get(x + dx, y + dy);
      if (!near) continue;
      const bool lit = m.Get(x, y + 2) || m.Get(x + 2, y) || m.Get(x + 1, y + 2) ||
                       m.Get(x + 2, y + 1) || m.Get(x + 2, y + 2);
      p.Set(x, y, lit ? col::kEarth + 6 : col::kEarth + 3);
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (wall.Get(x, y)) p.Set(x, y, col::kBank);
      if (!m.Get(x, y)) continue;
      // The channel floor, in shadow under its upper and left walls (not in
      // the short inlets of an estate, whose midpoints must read as channel).
      const bool shadow = shade && ((y > 0 && !m.Get(x, y - 1)) || (x > 0 && !m.Get(x - 1, y)));
      p.Set(x, y, shadow ? col::kEarth + 1 : col::kChannel);
    }
  Ring(p, m);
}

Mask InletMask(int sides) {
  Mask m;
  m.Add([&](int x, int y) {
    const bool row = y >= kMidY - 2 && y <= kMidY + 2;
    const bool column = x >= kMidX - 2 && x <= kMidX + 2;
    return ((sides & kLeft) && row && x <= 2) || ((sides & kRight) && row && x >= W - 3) ||
           ((sides & kTop) && column && y <= 1) || ((sides & kBottom) && column && y >= H - 2);
  });
  return m;
}

struct HouseStyle {
  int roof;       // first entry of the roof ramp
  int roofSteps;  // ramp length
  int wall;       // first entry of the wall ramp
  bool barn;      // wide door, no windows at the front
};

// A gabled house seen from the front, filling x 6..18, y 4..17.
void House(Pic& p, int cx, int top, int halfWidth, const HouseStyle& s) {
  const int roofRows = halfWidth + 1;
  auto roofColour = [&](int i) { return s.roof + std::min(i, s.roofSteps - 1); };
  for (int r = 0; r < roofRows; ++r) {
    const int y = top + r;
    const int half = std::min(r + 1, halfWidth);
    for (int x = cx - half; x <= cx + half; ++x) {
      int c = x < cx ? roofColour(5) : roofColour(3);
      if (x == cx) c = roofColour(6);
      if (r % 2 == 1 && x != cx) c -= 1;  // rows of tiles
      if (x == cx - half || x == cx + half) c = roofColour(1);
      p.Set(x, y, c);
    }
  }
  // Eaves: a dark line under the roof.
  const int wallTop = top + roofRows;
  const int wallLeft = cx - halfWidth + 1, wallRight = cx + halfWidth - 1;
  for (int x = cx - halfWidth; x <= cx + halfWidth; ++x) p.Set(x, wallTop, s.roof + 1);
  const int bottom = 16;
  for (int y = wallTop + 1; y <= bottom; ++y)
    for (int x = wallLeft; x <= wallRight; ++x) {
      int c = s.wall + 6;
      if (x == wallRight) c = s.wall + 3;
      if (x == wallLeft) c = s.wall + 7;
      if (y == bottom) c = s.wall + 2;
      if (s.barn && (x - wallLeft) % 2 == 1 && x != wallRight) c -= 1;  // planks
      p.Set(x, y, c);
    }
  if (s.barn) {
    // A wide barn door with a cross brace.
    for (int y = wallTop + 3; y <= bottom; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const int dy = y - (wallTop + 3), dx = x - (cx - 2);
        p.Set(x, y, (dx == dy || dx == 4 - dy) ? col::kWood + 6 : col::kWood + 2);
      }
    p.Set(cx, wallTop + 1, col::kGold + 6);  // hay loft window
  } else {
    const bool wide = halfWidth >= 5;
    for (int y = wallTop + 3; y <= bottom; ++y) {
      p.Set(cx, y, col::kWood + 2);
      if (wide) p.Set(cx + 1, y, col::kWood + 1);
    }
    p.Set(cx, wallTop + 2, col::kWood + 3);
    if (wide) p.Set(cx + 1, wallTop + 2, col::kWood + 2);
    // Lit windows either side of the door.
    auto window = [&](int x, int width) {
      for (int i = 0; i < width; ++i) {
        p.Set(x + i, wallTop + 2, i == 0 ? col::kSun + 7 : col::kSun + 5);
        p.Set(x + i, wallTop + 3, i == 0 ? col::kSun + 5 : col::kSun + 3);
      }
    };
    if (wide) {
      window(cx - 4, 2);
      window(cx + 3, 2);
    } else if (halfWidth == 4) {
      window(cx - 2, 1);
      window(cx + 2, 1);
    } else {
      window(cx + 1, 1);
    }
  }
  // The house's shadow on the grass.
  for (int x = wallLeft + 1; x <= wallRight + 1; ++x) p.Set(x, bottom + 1, col::kGrass + 1);
  for (int y = wallTop + 1; y <= bottom; ++y) p.Set(wallRight + 1, y, col::kGrass + 1);
}

void Tree(Pic& p, int cx, int top) {
  const int rows[5][2] = {{-1, 1}, {-2, 2}, {-2, 2}, {-2, 2}, {-1, 1}};
  for (int r = 0; r < 5; ++r)
    for (int x = cx + rows[r][0]; x <= cx + rows[r][1]; ++x) {
      int c = col::kLeaf + 4;
      if (x < cx || r < 2) c = col::kLeaf + 6;
      if (x == cx + rows[r][1] || r == 4) c = col::kLeaf + 2;
      if (Noise(x, top + r, 5) > 200) c = col::kLeaf + 7;
      p.Set(x, top + r, c);
    }
  p.Set(cx, top + 5, col::kWood + 2);
  p.Set(cx, top + 6, col::kWood + 1);
}

void Flowers(Pic& p, int x1, int y1, int x2, int y2, int seed) {
  const int hues[4] = {col::kRed, col::kYellow, col::kPink, col::kWhite};
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (Noise(x, y, seed) > 236) p.Set(x, y, hues[Noise(x, y, seed + 1) % 4]);
}

}  // namespace

Pic BlankBox() {
  Pic p = GrassField();
  Ring(p, Mask{});
  return p;
}

Pic CanalPiece(int kind) {
  Pic p = GrassField();
  Dig(p, ChannelMask(kCanalOpenings.at(static_cast<size_t>(kind))));
  return p;
}

Pic Estate(int n) {
  Pic p = GrassField();
  switch (n) {
    case 1:  // a red-roofed cottage in its garden
      Flowers(p, 3, 14, 7, 17, 21);
      Flowers(p, 17, 14, 21, 17, 22);
      House(p, 12, 4, 6, {col::kRoof, 8, col::kPlaster, false});
      break;
    case 2:  // a slate-roofed house beside a tree
      House(p, 13, 5, 5, {col::kSlate, 4, col::kPlaster, false});
      Tree(p, 5, 2);
      break;
    case 3:  // a farm: the barn and a haystack
      House(p, 10, 4, 5, {col::kRoof, 6, col::kWood, true});
      for (int y = 13; y <= 16; ++y)
        for (int x = 16 + (y == 13 ? 1 : 0); x <= 19 - (y == 13 ? 1 : 0); ++x)
          p.Set(x, y, (x + y) % 3 == 0 ? col::kStraw + 4 : col::kStraw + 6);
      break;
    default:  // two cottages side by side
      House(p, 15, 4, 4, {col::kRoof + 1, 7, col::kPlaster, false});
      House(p, 8, 6, 3, {col::kRoof, 8, col::kPlaster, false});
      break;
  }
  Dig(p, InletMask(kTop | kBottom | kLeft | kRight), false);
  p.Set(0, 0, col::kOccupied);
  return p;
}

Pic Obstacle(int n) {
  Pic p = GrassField();
  if (n == 1) {
    // A mountain: a high peak and its shoulder, snow on top, lit from the left.
    struct Peak {
      int x, y;
    };
    const Peak peaks[2] = {{10, 2}, {17, 7}};
    for (int y = 2; y <= 18; ++y)
      for (int x = 2; x <= 22; ++x) {
        int best = 99, px = 0, top = 99;
        for (const Peak& k : peaks) {
          const int t = k.y + (std::abs(x - k.x) * 3) / 2;
          if (t < top) top = t, px = k.x;
          best = std::min(best, t);
        }
        if (y < best) continue;
        const bool lit = x < px || (x == px && y > top + 3);
        int c = lit ? col::kRock + 5 : col::kRock + 2;
        const int n1 = Noise(x, y, 31);
        if (n1 > 215) c += 1;
        if (n1 < 30) c -= 1;
        if (y <= top + 1) c = lit ? col::kRock + 6 : col::kRock + 3;  // the ridge catches light
        if (y < 8 && y <= top + 3 - (px == 17 ? 2 : 0)) c = lit ? col::kSnow + 3 : col::kSnow + 1;
        if (y == 18) c = col::kRock + 1;
        p.Set(x, y, c);
      }
  } else {
    // A cliff: a flat-topped crag with a grassy top, layered rock and scree.
    for (int y = 4; y <= 18; ++y)
      for (int x = 3; x <= 21; ++x) {
        const int edge = 4 + (Noise(x, 0, 41) % 3);
        if (y < edge) continue;
        if ((x == 3 || x == 21) && y < 9) continue;
        int c;
        if (y < edge + 2) {
          c = y == edge ? col::kGrass + 6 : col::kGrass + 4;
        } else {
          c = x < 10 ? col::kRock + 4 : col::kRock + 3;
          if ((y - edge) % 4 == 0) c = col::kRock + 1;  // strata
          if (x > 17) c = col::kRock + 2;
          if (x == 3 || x == 4) c = col::kRock + 6;
          if (Noise(x, y, 43) > 235) c = col::kRock + 0;  // cracks
        }
        if (y >= 16) c = (Noise(x, y, 47) > 128) ? col::kRock + 3 : col::kRock + 5;  // scree
        p.Set(x, y, c);
      }
    Tree(p, 16, 1);
  }
  Ring(p, Mask{});
  p.Set(0, 0, col::kOccupied);
  return p;
}

namespace {

bool InBasin(int x, int y, double rx, double ry) {
  const double dx = (x - kMidX) / rx, dy = (y - kMidY) / ry;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

Pic PlayLake() {
  Pic p = GrassField();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (InBasin(x, y, 10.2, 8.0)) p.Set(x, y, col::kParched + 6);  // a sandy shore
      if (!InBasin(x, y, 9.2, 7.0)) continue;
      // Deeper water is darker; a few ripples catch the light.
      const double d = std::hypot((x - kMidX) / 9.2, (y - kMidY) / 7.0);
      int c = col::kLake + 5 - static_cast<int>(d * 2.5);
      if (y > kMidY + 3) c -= 1;
      if ((y == 7 && x >= 8 && x <= 11) || (y == 12 && x >= 13 && x <= 15)) c = col::kLake + 7;
      p.Set(x, y, std::clamp(c, col::kLake + 1, col::kLake + 7));
    }
  // Reeds on the shore.
  for (int i = 0; i < 3; ++i) {
    p.Set(4 + i, 14 - (i % 2), col::kLeaf + 5);
    p.Set(4 + i, 15, col::kLeaf + 3);
  }
  p.Set(19, 6, col::kLeaf + 5);
  p.Set(20, 7, col::kLeaf + 3);
  Ring(p, Mask{});
  p.Set(0, 0, col::kOccupied);
  return p;
}

Pic OpenLake() {
  Pic p = GrassField();
  Mask m = ChannelMask(kTop | kBottom | kLeft | kRight);
  m.Add([](int x, int y) { return InBasin(x, y, 9.6, 7.4); });
  Dig(p, m);
  p.Set(0, 0, col::kOccupied);
  return p;
}

Pic SavedTile() {
  Pic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int n = Noise(x, y, 61);
      int c = col::kGrass + 5;
      if (n < 70) c = col::kGrass + 4;
      if (n > 225) c = col::kGrass + 6;
      if ((x + 2 * y) % 7 == 0) c = col::kGrass + 4;  // rows of young crops
      p.Set(x, y, c);
    }
  Flowers(p, 2, 2, 22, 18, 63);
  Tree(p, 18, 4);
  Ring(p, Mask{});
  return p;
}

Pic LostTile() {
  Pic p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int n = Noise(x, y, 71);
      p.Set(x, y, n < 80 ? col::kParched + 4 : (n > 230 ? col::kParched + 6 : col::kParched + 5));
    }
  // Cracks in the dry mud: a few meandering dark lines.
  const int starts[5][2] = {{2, 4}, {9, 2}, {15, 8}, {5, 13}, {18, 15}};
  for (int i = 0; i < 5; ++i) {
    int x = starts[i][0], y = starts[i][1];
    for (int step = 0; step < 7; ++step) {
      p.Set(x, y, col::kParched + 1);
      p.Set(x + 1, y + 1, col::kParched + 7);  // the lit lip of the crack
      const int r = Noise(x, y, 73 + i) % 3;
      x += 1;
      y += r - 1;
    }
  }
  // Withered tufts.
  const int tufts[3][2] = {{6, 8}, {14, 4}, {11, 16}};
  for (const auto& t : tufts) {
    p.Set(t[0], t[1], col::kStraw + 3);
    p.Set(t[0] + 1, t[1] - 1, col::kStraw + 5);
    p.Set(t[0] - 1, t[1] - 1, col::kStraw + 4);
  }
  Ring(p, Mask{});
  return p;
}

Pic SourceMark() {
  // A sluice from the river: held water behind an earth gate, walled above
  // and below, opening to the right into the first column.
  Pic p(5, 7, col::kBank);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 4; ++x) p.Set(x, y, y == 1 ? col::kLake + 3 : col::kLake + 5);
  p.Set(2, 3, col::kLake + 7);
  p.Set(3, 4, col::kLake + 7);
  p.Set(4, 2, col::kLake + 6);
  return p;
}

}  // namespace art
