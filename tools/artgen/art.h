// The game's pictures, drawn from code: the palette layout, small pictures
// (the 25 x 21 box pictures, the source mark) and the two full screens.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A picture of palette indices, row by row.
struct Pic {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Pic() = default;
  Pic(int width, int height, uint8_t colour = 0)
      : w(width), h(height), px(static_cast<size_t>(width) * height, colour) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  void Set(int x, int y, int c) {
    if (Inside(x, y)) px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(c);
  }
  void Fill(int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Set(x, y, c);
  }
  void Paste(int x0, int y0, const Pic& p) {
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) Set(x0 + x, y0 + y, p.Get(x, y));
  }
};

using Palette = std::array<uint8_t, 768>;

// The palette layout. Fixed roles first, then the ramps (each runs from its
// darkest entry up to its lightest).
namespace col {
constexpr int kBlack = 0;
constexpr int kChannel = 1;     // a dry channel: dark mud
constexpr int kGrey = 2;        // 2..14: neutral greys
constexpr int kWhite = 15;      // text
constexpr int kVivid = 16;      // 16..115: vivid hues (the title's lake flashes in them)
constexpr int kWater = 90;      // water in the channels: clear blue
constexpr int kGrass = 116;     // 116..123
constexpr int kEarth = 124;     // 124..131: banks and furrows
constexpr int kParched = 132;   // 132..139: dry, cracked land
constexpr int kRock = 140;      // 140..147
constexpr int kSnow = 148;      // 148..151
constexpr int kOccupied = 152;  // corner pixel of a box that holds something
constexpr int kBank = 153;      // canal banks: where the water stops
constexpr int kRoof = 154;      // 154..161: red tiles
constexpr int kPlaster = 162;   // 162..169: house walls
constexpr int kLake = 170;      // 170..177: still lake water
constexpr int kSky = 178;       // 178..185
constexpr int kWood = 186;      // 186..193
constexpr int kSlate = 194;     // 194..197: blue-grey roofs
constexpr int kKeyB = 198;      // menus: key letters (N, Q)
constexpr int kGold = 199;      // 199..206: title letters, gauge sand
constexpr int kLeaf = 207;      // 207..214: trees and hedges
constexpr int kFar = 215;       // 215..222: distant mountains
constexpr int kSun = 223;       // 223..230
constexpr int kStraw = 231;     // 231..238: dry grass, hay
constexpr int kFrame = 239;     // 239..246: dark teal frame
constexpr int kMetal = 247;     // 247..253: gauge metal
constexpr int kKeyA = 254;      // menus: key letters (C)
constexpr int kBright = 255;    // pure white highlight

// A few vivid hues by name (entries of the vivid range).
constexpr int kRed = 16;
constexpr int kOrange = 20;
constexpr int kYellow = 24;
constexpr int kPurple = 55;
constexpr int kPink = 111;
}  // namespace col

Palette BuildPalette();

// Deterministic texture noise, 0..255.
int Noise(int x, int y, int seed);

// Box pictures, 25 x 21. Canal kinds 1..11 (openings: see kCanalOpenings).
constexpr int kBoxW = 25, kBoxH = 21;
enum Side { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };
extern const std::array<int, 12> kCanalOpenings;  // index 1..11

Pic BlankBox();
Pic CanalPiece(int kind);
Pic Estate(int n);    // 1..4
Pic Obstacle(int n);  // 1 mountain, 2 cliff
Pic PlayLake();
Pic OpenLake();
Pic SavedTile();
Pic LostTile();
Pic SourceMark();  // 5 x 7

Pic DrawPlayScreen();
Pic DrawTitle();

// The square icon of the installed game, kIconSize pixels a side.
constexpr int kIconSize = 64;
Pic AppIcon();

// Files.
bool WriteAsset(const std::string& path, const std::vector<uint8_t>& data, std::string& error);
bool WritePreview(const std::string& path, const Pic& pic, const Palette& pal, int scale,
                  std::string& error);

}  // namespace art
