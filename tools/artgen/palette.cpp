// The palette: 256 entries of 6-bit red, green, blue.
#include <algorithm>
#include <cmath>

#include "artgen/art.h"

namespace art {
namespace {

// Channels are on the 6-bit scale 0..63 but held as doubles, so ramps and hue sweeps can blend
// before SetEntry rounds them.
struct Rgb {
  double r, g, b;
};

// Rounds each channel to the nearest integer, clamps it to 0..63 and stores the three bytes at
// 3*i. For example, 63.6 rounds to 64 and is stored as 63.
void SetEntry(Palette& p, int i, Rgb c) {
  auto clamp6 = [](double v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63));
  };
  p[static_cast<size_t>(i) * 3] = clamp6(c.r);
  p[static_cast<size_t>(i) * 3 + 1] = clamp6(c.g);
  p[static_cast<size_t>(i) * 3 + 2] = clamp6(c.b);
}

// n entries from dark to light through a middle colour, so a ramp can shift
// its hue as it brightens (shadows cooler, lights warmer), as painters do.
void Ramp(Palette& p, int first, int n, Rgb dark, Rgb mid, Rgb light) {
  for (int i = 0; i < n; ++i) {
    // t runs from 0 to 1 across the ramp. The n == 1 case avoids dividing by zero and gives the
    // dark colour. With n = 8 and i = 3, t = 3/7 ≈ 0.43, so the colour is 86% of the way from dark
    // to mid.
    const double t = n == 1 ? 0.0 : static_cast<double>(i) / (n - 1);
    Rgb c;
    if (t < 0.5) {
      const double u = t * 2;
      c = {dark.r + (mid.r - dark.r) * u, dark.g + (mid.g - dark.g) * u,
           dark.b + (mid.b - dark.b) * u};
    } else {
      // The second half blends mid toward light. Here u = 0 at t = 0.5, which only an odd n
      // reaches exactly.
      const double u = (t - 0.5) * 2;
      c = {mid.r + (light.r - mid.r) * u, mid.g + (light.g - mid.g) * u,
           mid.b + (light.b - mid.b) * u};
    }
    SetEntry(p, first + i, c);
  }
}

// Hue is in degrees and is wrapped into [0, 360), so negative or large values work. s and v are
// fractions 0..1.
Rgb Hsv(double hue, double s, double v) {
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360.0;
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
  const double m = v - c;
  Rgb r{};
  if (hue < 60)
    r = {c, x, 0};
  else if (hue < 120)
    r = {x, c, 0};
  else if (hue < 180)
    r = {0, c, x};
  else if (hue < 240)
    r = {0, x, c};
  else if (hue < 300)
    r = {x, 0, c};
  else
    r = {c, 0, x};
  // Scaled by 63 so the result is already on the 6-bit DAC scale that SetEntry expects.
  return {(r.r + m) * 63, (r.g + m) * 63, (r.b + m) * 63};
}

}  // namespace

Palette BuildPalette() {
  // Value-initialised, so any entry not set below stays zero.
  Palette p{};
  SetEntry(p, col::kBlack, {0, 0, 0});
  SetEntry(p, col::kChannel, {19, 13, 8});
  Ramp(p, col::kGrey, 13, {5, 5, 7}, {30, 30, 33}, {58, 58, 60});
  SetEntry(p, col::kWhite, {63, 63, 63});

  // Vivid hues: a full-strength sweep round the colour wheel, then a second,
  // lighter sweep half a step further on, so every flash is bright.
  for (int k = 0; k < 100; ++k) {
    const bool second = k >= 50;
    // Hues step 7.2 degrees, 50 per sweep. k = 50 gives 3.6 degrees and k = 99 gives 356.4
    // degrees.
    const double hue = (k % 50) * 7.2 + (second ? 3.6 : 0.0);
    SetEntry(p, col::kVivid + k, Hsv(hue, second ? 0.62 : 0.95, second ? 1.0 : 0.97));
  }
  SetEntry(p, col::kWater, {10, 34, 62});

  Ramp(p, col::kGrass, 8, {4, 14, 5}, {14, 34, 9}, {36, 54, 18});
  Ramp(p, col::kEarth, 8, {14, 9, 5}, {32, 22, 12}, {52, 42, 27});
  Ramp(p, col::kParched, 8, {24, 14, 7}, {44, 32, 16}, {60, 52, 34});
  Ramp(p, col::kRock, 8, {11, 10, 13}, {29, 27, 28}, {52, 50, 48});
  Ramp(p, col::kSnow, 4, {44, 48, 56}, {54, 57, 61}, {63, 63, 63});
  SetEntry(p, col::kOccupied, {37, 27, 15});
  SetEntry(p, col::kBank, {39, 28, 15});
  Ramp(p, col::kRoof, 8, {18, 4, 3}, {44, 12, 8}, {62, 34, 22});
  Ramp(p, col::kPlaster, 8, {26, 21, 17}, {48, 42, 33}, {63, 60, 50});
  Ramp(p, col::kLake, 8, {3, 8, 22}, {10, 26, 48}, {38, 54, 63});
  Ramp(p, col::kSky, 8, {14, 24, 52}, {28, 42, 60}, {50, 58, 63});
  Ramp(p, col::kWood, 8, {13, 7, 3}, {32, 19, 8}, {52, 36, 18});
  Ramp(p, col::kSlate, 4, {12, 16, 26}, {22, 30, 42}, {36, 44, 56});
  SetEntry(p, col::kKeyB, {28, 63, 40});
  Ramp(p, col::kGold, 8, {26, 10, 0}, {54, 34, 4}, {63, 61, 34});
  Ramp(p, col::kLeaf, 8, {2, 9, 5}, {8, 24, 10}, {24, 42, 14});
  Ramp(p, col::kFar, 8, {16, 14, 30}, {30, 30, 46}, {48, 48, 58});
  Ramp(p, col::kSun, 8, {50, 20, 2}, {62, 42, 8}, {63, 63, 40});
  Ramp(p, col::kStraw, 8, {28, 20, 6}, {46, 38, 14}, {60, 56, 30});
  Ramp(p, col::kFrame, 8, {2, 6, 8}, {8, 18, 22}, {22, 38, 42});
  Ramp(p, col::kMetal, 7, {14, 15, 18}, {34, 36, 40}, {58, 60, 62});
  SetEntry(p, col::kKeyA, {63, 60, 16});
  SetEntry(p, col::kBright, {63, 63, 63});
  return p;
}

// A stateless integer hash with unsigned 32-bit wrap-around. The same x, y and seed always give
// the same value, so every drawing is repeatable.
int Noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Only the low byte is kept, giving 0..255 for callers' threshold tests such as > 200.
  return static_cast<int>(h & 0xFF);
}

}  // namespace art
