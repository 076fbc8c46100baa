// TARVEN1.OVL: the title picture. The name in big gold letters over a
// landscape of fields, canals and houses under a smiling sun. The lake in the
// middle is ringed in black and flat: the title animation floods it with
// random colours from (173,108). The sun sits in the block (238,4)-(297,47), which
// the animation jolts. Text row 23 is a calm black band for the question.
#include <algorithm>
#include <cmath>

#include "artgen/art.h"

namespace art {
namespace {

// The ellipse the lake fills: centre (173,110), half-width 41 and half-height 13.5, so it spans x
// 132..214 and y 96.5..123.5; the title animation's seed (173,108) lies inside it.
constexpr int kLakeX = 173, kLakeY = 110;
constexpr double kLakeRx = 41.0, kLakeRy = 13.5;

// An entry of a 4x4 ordered-dither matrix holding each of 0..15 once, tiled over the screen by the
// low two bits of x and y; Sky compares a sixteenth-fraction against it.
int Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return m[y & 3][x & 3];
}

// A vertical gradient over rows 0..109 through eight sky shades, constant below row 95. Each row's
// position v splits into a whole step and a fraction; a pixel takes the next shade where the
// fraction times 16 beats its dither entry. Example: y = 50 gives v = 3.68 and 0.68 * 16 = 10.9,
// so the 11 cells of 16 whose entry is 0..10 get shade 4 and the other five shade 3.
void Sky(Pic& s) {
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < 320; ++x) {
      const double v = 7.0 * std::min(y, 95) / 95.0;
      const int step = static_cast<int>(v) + ((v - std::floor(v)) * 16 > Bayer(x, y) ? 1 : 0);
      s.Set(x, y, col::kSky + std::min(step, 7));
    }
}

// Fills every pixel whose centre lies within r of (cx, cy). The scan covers the bounding square
// widened by one pixel each way, so a fractional centre cannot clip the edge.
void Disc(Pic& s, double cx, double cy, double r, int colour) {
  for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x)
      if (std::hypot(x - cx, y - cy) <= r) s.Set(x, y, colour);
}

// Sixteen rays at steps of pi/8, even ones 19 long and odd ones 15, drawn outward from radius 12
// in half-pixel steps, with their last two pixels in the darker shade. The discs that follow reach
// only radius 11, so no ray is painted over; each smaller disc is shifted up-left to give a
// highlight.
void Sun(Pic& s) {
  const double cx = 267, cy = 25;
  for (int i = 0; i < 16; ++i) {
    const double a = i * 3.14159265 / 8;
    const double len = i % 2 == 0 ? 19 : 15;
    for (double r = 12; r <= len; r += 0.5) {
      const int x = static_cast<int>(std::lround(cx + r * std::cos(a)));
      const int y = static_cast<int>(std::lround(cy + r * std::sin(a)));
      s.Set(x, y, r > len - 2 ? col::kSun + 4 : col::kSun + 6);
    }
  }
  Disc(s, cx, cy, 11, col::kSun + 3);
  Disc(s, cx, cy, 10, col::kSun + 5);
  Disc(s, cx - 1.5, cy - 1.5, 8, col::kSun + 6);
  Disc(s, cx - 3, cy - 3, 4, col::kSun + 7);
  // A friendly face.
  for (int dx : {-4, 3}) {
    s.Set(static_cast<int>(cx) + dx, 22, col::kSun + 0);
    s.Set(static_cast<int>(cx) + dx + 1, 22, col::kSun + 0);
    s.Set(static_cast<int>(cx) + dx, 23, col::kSun + 0);
    s.Set(static_cast<int>(cx) + dx + 1, 23, col::kSun + 0);
  }
  for (int dx = -4; dx <= 4; ++dx) {
    // The mouth: the middle five pixels (|dx| < 3) sit on row 29 and the ends on row 28, which
    // bends the line into a smile.
    const int y = 28 + (std::abs(dx) < 3 ? 1 : 0);
    s.Set(static_cast<int>(cx) + dx, y, col::kSun + 0);
  }
  // Cheek dots in a roof shade, two pixels out from either end of the mouth.
  s.Set(static_cast<int>(cx) - 6, 26, col::kRoof + 6);
  s.Set(static_cast<int>(cx) + 6, 26, col::kRoof + 6);
}

// Five overlapping puffs as (dx, dy, radius). A second pass draws each puff two pixels smaller and
// shifted up-left in a lighter shade to light the top.
void Cloud(Pic& s, int cx, int cy) {
  const int puffs[5][3] = {{-12, 2, 6}, {-5, -2, 8}, {4, -3, 9}, {12, 1, 7}, {0, 3, 7}};
  for (const auto& p : puffs) Disc(s, cx + p[0], cy + p[1], p[2], col::kSnow + 1);
  for (const auto& p : puffs) Disc(s, cx + p[0] - 1, cy + p[1] - 2, p[2] - 2, col::kSnow + 3);
  // The underside: only pixels in rows cy+7..cy+10 that already hold one of the four cloud shades
  // turn to the darkest, so the sky around the cloud is left alone.
  for (int x = cx - 18; x <= cx + 19; ++x)
    for (int y = cy + 4; y <= cy + 10; ++y)
      if (s.Inside(x, y) && s.Get(x, y) >= col::kSnow && s.Get(x, y) <= col::kSnow + 3 &&
          y >= cy + 7)
        s.Set(x, y, col::kSnow + 0);
}

// Three sine waves around row 80 with amplitudes 9, 6 and 3, so the ridge top always stays within
// rows 62..98.
double FarRidge(int x) {
  return 80 + 9 * std::sin(x * 0.045 + 1.0) + 6 * std::sin(x * 0.11) + 3 * std::sin(x * 0.23 + 2);
}

// Fills each column from the ridge top down to row 111. Because it is drawn after the clouds, it
// covers any part of a cloud that lies below the ridge.
void Mountains(Pic& s) {
  for (int x = 0; x < 320; ++x) {
    const double top = FarRidge(x);
    const bool lit = FarRidge(x + 1) > top;  // slopes facing the sun on the left
    for (int y = static_cast<int>(top); y < 112; ++y) {
      int c = lit ? col::kFar + 5 : col::kFar + 3;
      // Every shade drops one step below row 92. Above row 72 plus a Noise value mod 3, the rock
      // turns to snow, which gives a ragged snow line.
      if (y > 92) c -= 1;
      if (y < 72 + (Noise(x, 0, 3) % 3)) c = lit ? col::kSnow + 3 : col::kSnow + 1;
      s.Set(x, y, c);
    }
  }
}

// The nearer hill line, around row 97 and within rows 90..104; Fields paints from it down to row
// 165.
double HillTop(int x) {
  return 97 + 4 * std::sin(x * 0.03) + 3 * std::sin(x * 0.07 + 2);
}

// Fields in a patchwork, hedges between them.
void Fields(Pic& s) {
  // The four field kinds a cell can take: two grass shades, straw and parched earth.
  const int kinds[4] = {col::kGrass + 4, col::kStraw + 5, col::kGrass + 5, col::kParched + 4};
  for (int x = 0; x < 320; ++x) {
    const int top = static_cast<int>(HillTop(x));
    for (int y = top; y < 166; ++y) {
      const int band = y < 118 ? 0 : (y < 136 ? 1 : (y < 152 ? 2 : 3));
      // Rows fall into four bands, split at 118, 136 and 152. Each band is cut into 55-pixel
      // cells, shifted 23 pixels more per band so hedges of neighbouring bands do not line up.
      // Example: (100,140) is in band 2, cell 14 + 146/55 = 16, kind (16*5 + 2) % 4 = 2, which is
      // the second grass shade.
      const int cell = band * 7 + (x + band * 23) / 55;
      int c = kinds[(cell * 5 + band) % 4];
      if (y < top + 3) c = col::kGrass + 6;  // the crest of the hill in the sun
      // Noise above 230 or below 20 nudges the shade one step. The wheat and furrow patterns run
      // after this and match only un-nudged colours, so nudged pixels break the rows a little.
      const int n = Noise(x, y, 13);
      if (n > 230) c += 1;
      if (n < 20) c -= 1;
      if (c == col::kStraw + 5 && (x + y) % 4 == 0) c = col::kStraw + 4;  // rows of wheat
      if (c == col::kParched + 4 && y % 3 == 0) c = col::kParched + 2;    // furrows
      // Hedges are painted last, on the band boundary rows and on each cell's left edge where x +
      // band*23 is a multiple of 55, so they win over the crest and the patterns.
      if (y == 118 || y == 136 || y == 152 || (x + band * 23) % 55 == 0)
        c = (Noise(x, y, 17) > 128) ? col::kLeaf + 3 : col::kLeaf + 5;
      s.Set(x, y, c);
    }
  }
}

// The normalised offsets, squared and summed, must be at most 1.
bool InLake(int x, int y) {
  const double dx = (x - kLakeX) / kLakeRx, dy = (y - kLakeY) / kLakeRy;
  return dx * dx + dy * dy <= 1.0;
}

// The lake is one flat colour: the animation floods it whole, and a texture
// inside would be gone for good after the first flood.
void Lake(Pic& s) {
  // The scan box 120..225 by 90..129 holds the whole ellipse. Inside pixels get one lake shade.
  // Outside pixels with a 4-neighbour inside turn black, so every 4-connected step out of the lake
  // lands on the ring, which closes it against a 4-connected fill.
  for (int y = 90; y < 130; ++y)
    for (int x = 120; x < 226; ++x) {
      if (InLake(x, y)) {
        s.Set(x, y, col::kLake + 5);
      } else if (InLake(x + 1, y) || InLake(x - 1, y) || InLake(x, y + 1) || InLake(x, y - 1)) {
        s.Set(x, y, col::kBlack);
      }
    }
}

// A canal with earth banks and clear water, running along a row or column.
void CanalRow(Pic& s, int x1, int x2, int y) {
  // Seven rows from y-1 to y+5: light earth, bank, a bright water edge, two rows of water, bank,
  // then darker earth.
  for (int x = x1; x <= x2; ++x) {
    s.Set(x, y - 1, col::kEarth + 6);
    s.Set(x, y, col::kBank);
    for (int k = 1; k <= 3; ++k) s.Set(x, y + k, k == 1 ? col::kLake + 6 : col::kWater);
    s.Set(x, y + 4, col::kBank);
    s.Set(x, y + 5, col::kEarth + 3);
  }
}

// The same seven layers turned sideways, from x-1 on the left to x+5 on the right.
void CanalColumn(Pic& s, int x, int y1, int y2) {
  for (int y = y1; y <= y2; ++y) {
    s.Set(x - 1, y, col::kEarth + 6);
    s.Set(x, y, col::kBank);
    for (int k = 1; k <= 3; ++k) s.Set(x + k, y, k == 1 ? col::kLake + 6 : col::kWater);
    s.Set(x + 4, y, col::kBank);
    s.Set(x + 5, y, col::kEarth + 3);
  }
}

// A trunk from cy down to cy+r+2 whose top is hidden by the crown. Then a dark disc offset
// down-right as shadow, the main crown, a smaller highlight up-left and one bright pixel.
void Tree(Pic& s, int cx, int cy, int r) {
  for (int y = cy; y <= cy + r + 2; ++y) s.Set(cx, y, col::kWood + 1);
  Disc(s, cx + 1, cy + 1, r, col::kLeaf + 1);
  Disc(s, cx, cy, r, col::kLeaf + 4);
  Disc(s, cx - 1, cy - 1, r - 1.5, col::kLeaf + 6);
  s.Set(cx - 2, cy - 2, col::kLeaf + 7);
}

// Wall and roof are both w/2+1 tall. For w = 14 the wall covers rows base-8..base and the roof the
// eight rows above it; the wall's right column is shaded and its bottom row darker.
void House(Pic& s, int x, int base, int w, int roof) {
  const int wallH = w / 2 + 1;
  const int roofH = w / 2 + 1;
  for (int y = base - wallH; y <= base; ++y)
    for (int i = 0; i < w; ++i) {
      int c = i == w - 1 ? col::kPlaster + 3 : col::kPlaster + 6;
      if (y == base) c = col::kPlaster + 2;
      s.Set(x + i, y, c);
    }
  // Roof row r runs from column r-1 to w-r, one pixel wider than the wall at the eaves and one
  // narrower each side per row up. The left half is lighter than the right, and odd rows darken
  // their inner pixels by one for tile stripes, leaving the row ends.
  for (int r = 0; r < roofH; ++r) {
    const int y = base - wallH - 1 - r;
    for (int i = r - 1; i <= w - r; ++i) {
      const int c = i < w / 2 ? roof + 5 : roof + 3;
      s.Set(x + i, y, (r % 2 == 1 && i > r - 1 && i < w - r) ? c - 1 : c);
    }
  }
  // Door and windows.
  for (int y = base - 3; y < base; ++y) s.Set(x + w / 2, y, col::kWood + 2);
  // Two-pixel windows one row below the wall top, inset one column from each side.
  s.Set(x + 1, base - wallH + 1, col::kSun + 7);
  s.Set(x + 2, base - wallH + 1, col::kSun + 5);
  s.Set(x + w - 3, base - wallH + 1, col::kSun + 7);
  s.Set(x + w - 2, base - wallH + 1, col::kSun + 5);
}

// Block letters of 5 x 7 cells.
const char* Glyph(char ch) {
  // Each glyph is 35 characters, seven rows of five read row by row, with '1' marking a lit cell.
  // A character with no case, such as a space, gets the all-blank glyph and only takes up room.
  switch (ch) {
    case 'T':
      return "11111"
             "00100"
             "00100"
             "00100"
             "00100"
             "00100"
             "00100";
    case 'A':
      return "01110"
             "10001"
             "10001"
             "11111"
             "10001"
             "10001"
             "10001";
    case 'R':
      return "11110"
             "10001"
             "10001"
             "11110"
             "10100"
             "10010"
             "10001";
    case 'V':
      return "10001"
             "10001"
             "10001"
             "10001"
             "10001"
             "01010"
             "00100";
    case 'E':
      return "11111"
             "10000"
             "10000"
             "11110"
             "10000"
             "10000"
             "11111";
    case 'N':
      return "10001"
             "11001"
             "10101"
             "10011"
             "10001"
             "10001"
             "10001";
    case 'O':
      return "01110"
             "10001"
             "10001"
             "10001"
             "10001"
             "10001"
             "01110";
    case 'L':
      return "10000"
             "10000"
             "10000"
             "10000"
             "10000"
             "10000"
             "11111";
    case 'F':
      return "11111"
             "10000"
             "10000"
             "11110"
             "10000"
             "10000"
             "10000";
    default:
      return "00000"
             "00000"
             "00000"
             "00000"
             "00000"
             "00000"
             "00000";
  }
}

// Big gold lettering: a black outline, a drop shadow, and a metal shine that
// runs from light at the top to deep amber at the foot.
void Lettering(Pic& s, const char* text, int x0, int y0, int scale, int gap) {
  // w counts a gap after every letter, the last included. Example: "TARVEN" at scale 5 and gap 6
  // gives w = 6 * 31 = 186 and h = 35.
  const int len = static_cast<int>(std::char_traits<char>::length(text));
  const int w = len * (5 * scale + gap), h = 7 * scale;
  // at() maps text coordinates -4..w+3 and -4..h+3 into the mask. inside() returns false outside
  // that range before calling at(), so the shadow and outline lookups, which reach further, never
  // index past the mask.
  std::vector<uint8_t> on(static_cast<size_t>((w + 8) * (h + 8)), 0);
  auto at = [&](int x, int y) -> uint8_t& {
    return on[static_cast<size_t>((y + 4) * (w + 8) + x + 4)];
  };
  // Each lit glyph cell becomes a scale by scale block; letter i starts at x = i*(5*scale+gap).
  for (int i = 0; i < len; ++i) {
    const char* g = Glyph(text[i]);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        if (g[gy * 5 + gx] == '1')
          for (int y = 0; y < scale; ++y)
            for (int x = 0; x < scale; ++x)
              at(i * (5 * scale + gap) + gx * scale + x, gy * scale + y) = 1;
  }
  auto inside = [&](int x, int y) {
    return x >= -4 && y >= -4 && x < w + 4 && y < h + 4 && at(x, y);
  };
  // Shadow first, then the outline, then the letters.
  for (int y = -4; y < h + 4; ++y)
    for (int x = -4; x < w + 4; ++x)
      if (inside(x - 3, y - 3)) s.Set(x0 + x, y0 + y, col::kFrame + 0);
  // Outline: each pixel that is not in a letter but has any of its eight neighbours in one becomes
  // black. This one-pixel ring paints over the shadow where the two meet.
  for (int y = -4; y < h + 4; ++y)
    for (int x = -4; x < w + 4; ++x) {
      if (inside(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near |= inside(x + dx, y + dy);
      if (near) s.Set(x0 + x, y0 + y, col::kBlack);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      // The base shade falls from gold +7 at the top by y*6/h; with h = 35 the foot row gets 7-5 =
      // +2. Edges then override it: top edges brightest, left edges one lighter (capped at +7),
      // bottom and right edges +1, and the middle row goes back to +7 only where the stroke
      // continues above and below.
      int c = col::kGold + 7 - (y * 6) / h;
      if (!inside(x, y - 1))
        c = col::kBright;
      else if (!inside(x - 1, y))
        c = std::min(c + 1, col::kGold + 7);
      if (!inside(x, y + 1) || !inside(x + 1, y)) c = col::kGold + 1;
      if (y == h / 2 && inside(x, y - 1) && inside(x, y + 1)) c = col::kGold + 7;  // the shine
      s.Set(x0 + x, y0 + y, c);
    }
}

}  // namespace

// Painted back to front, each step over the last. The lake follows the canals, reeds, houses and
// trees, so none of them can texture it or break its black ring. The sun goes over the sky after
// the black band, and the lettering comes last, over everything.
Pic DrawTitle() {
  Pic s(320, 200);
  Sky(s);
  Cloud(s, 196, 64);
  Cloud(s, 22, 58);
  Mountains(s);
  Fields(s);
  // Canals from the river on the left to the lake, and on to the village.
  CanalRow(s, 0, 150, 140);
  CanalColumn(s, 147, 118, 145);
  CanalRow(s, 210, 262, 109);
  CanalColumn(s, 258, 109, 125);
  // Reeds along the lake shore.
  for (int x : {134, 138, 141, 205, 209, 212}) {
    // Reeds: three-pixel stalks leaning right at the tip, one row lower on the right shore.
    const int y = x < 170 ? 118 : 119;
    s.Set(x, y, col::kLeaf + 5);
    s.Set(x, y - 1, col::kLeaf + 6);
    s.Set(x + 1, y - 2, col::kLeaf + 4);
  }
  // The village on the right, the farm on the left.
  House(s, 266, 104, 14, col::kRoof);
  House(s, 284, 122, 12, col::kSlate - 2);
  House(s, 240, 137, 12, col::kRoof);
  House(s, 268, 144, 16, col::kRoof);
  House(s, 40, 128, 14, col::kRoof);
  // Trees as (x, y, crown radius).
  for (const auto& t : std::initializer_list<std::array<int, 3>>{{14, 106, 5},
                                                                 {26, 112, 4},
                                                                 {92, 104, 4},
                                                                 {104, 109, 5},
                                                                 {232, 100, 4},
                                                                 {302, 104, 5},
                                                                 {300, 148, 5},
                                                                 {70, 150, 6},
                                                                 {118, 152, 4},
                                                                 {200, 150, 5}})
    Tree(s, t[0], t[1], t[2]);
  Lake(s);
  // The calm black band for the question, under a gold rule.
  s.Fill(0, 166, 319, 199, col::kBlack);
  // A two-row gold rule, bright over dark, across the top of the black band.
  for (int x = 0; x < 320; ++x) {
    s.Set(x, 166, col::kGold + 5);
    s.Set(x, 167, col::kGold + 2);
  }
  Sun(s);
  // "TARVEN" spans x 16..201 and rows 8..42 before its shadow; "ROLF", 124 wide, starts at x 47 on
  // row 51 below it.
  Lettering(s, "TARVEN", 16, 8, 5, 6);
  Lettering(s, "ROLF", 47, 51, 5, 6);
  return s;
}

}  // namespace art
