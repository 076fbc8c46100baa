// The picture scaled by the processor to the size it is shown at: each
// pixel shown takes the share of the PC's pixels it covers (area sampling),
// so pixels stay sharp at every size (at most one blended row or column
// between two of them) and a text screen shrunk into a small window stays
// readable. The window scales again only the parts that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/render.h"

// Per axis, for each window pixel o: the source pixels first[o] ..
// first[o] + count[o] - 1 with weights (out of 256) from weights[at[o]].
struct AxisTaps {
  int source = 0;
  int target = 0;
  std::vector<int> first;
  std::vector<int> count;
  std::vector<int> at;
  std::vector<uint16_t> weights;
};

AxisTaps AreaTaps(int source, int target);

// The window pixels [begin, end) whose value depends on source pixels
// [s0, s1) of this axis.
void TargetSpan(const AxisTaps& taps, int s0, int s1, int& begin, int& end);

struct Span {
  int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
  bool operator==(const Span&) const = default;
};

// The parts of a w x h picture where `now` differs from `before`, as
// rectangles on a grid of small tiles (a moved arrow and the clock's digits
// are two small parts, not one large one).
std::vector<Span> ChangedSpans(const uint32_t* before, const uint32_t* now, int w, int h);

// Scales the window pixels [x0, x1) x [y0, y1) (relative to the picture's
// place) from `source` (0xAARRGGBB) into `target`, 32-bit pixels of the
// same layout with `pitch` bytes a row, pointing at the picture's origin.
void ScaleInto(const uint32_t* source, const AxisTaps& tx, const AxisTaps& ty, const Span& out,
               uint8_t* target, int pitch);

// The picture at 4:3 as the window shows it at its usual size (960 x 720).
constexpr int kShotWidth = 960;
constexpr int kShotHeight = 720;
void ScalePicture(const Picture& from, int width, int height, Picture& to);
