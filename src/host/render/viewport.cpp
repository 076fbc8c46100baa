#include "host/render/viewport.h"

#include <algorithm>
#include <cstdint>

namespace {

// Rounds down for negative quotients too (host positions left of the picture).
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Cell of a grid of `cells` over `length` host pixels starting at `origin`,
// taken at the middle of the host pixel so that equal shares round evenly.
int CellAt(int origin, int length, int cells, int host) {
  int64_t cell = FloorDiv((2 * int64_t{host - origin} + 1) * cells, 2 * int64_t{length});
  return static_cast<int>(std::clamp<int64_t>(cell, 0, cells - 1));
}

int FactorFor(int src, int covered, int limit) {
  if (src <= 0) return 1;
  int factor = (covered + src - 1) / src;
  if (limit > 0) factor = std::min(factor, limit / src);
  return std::max(factor, 1);
}

}  // namespace

ViewRect FitPicture(int windowW, int windowH) {
  if (windowW <= 0 || windowH <= 0) return {};
  int w = 0;
  int h = 0;
  if (int64_t{windowW} * 3 >= int64_t{windowH} * 4) {
    // Wider than 4:3: full height, bars left and right.
    h = windowH;
    w = static_cast<int>((int64_t{h} * 8 + 3) / 6);  // 4h/3 rounded to nearest
  } else {
    w = windowW;
    h = static_cast<int>((int64_t{w} * 6 + 4) / 8);  // 3w/4 rounded to nearest
  }
  w = std::clamp(w, 1, windowW);
  h = std::clamp(h, 1, windowH);
  return {(windowW - w) / 2, (windowH - h) / 2, w, h};
}

ViewPoint SharpFactors(int srcW, int srcH, const ViewRect& rect, int maxW, int maxH) {
  return {FactorFor(srcW, rect.w, maxW), FactorFor(srcH, rect.h, maxH)};
}

ViewPoint WindowToGrid(const ViewRect& rect, int gridW, int gridH, int hostX, int hostY) {
  if (rect.w <= 0 || rect.h <= 0) return {};
  return {CellAt(rect.x, rect.w, gridW, hostX), CellAt(rect.y, rect.h, gridH, hostY)};
}

ViewPoint MouseToWindow(const ViewRect& rect, int mouseX, int mouseY) {
  auto middle = [](int origin, int length, int cells, int cell) {
    return origin +
           static_cast<int>(FloorDiv((2 * int64_t{cell} + 1) * length, 2 * int64_t{cells}));
  };
  return {middle(rect.x, rect.w, kMouseUnitsX, mouseX),
          middle(rect.y, rect.h, kMouseUnitsY, mouseY)};
}
