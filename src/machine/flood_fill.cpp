// FloodFill: the run-by-run area fill of the graphics screen.
#include <vector>

#include "machine/machine.h"

namespace {

// A painted run that changed and still has to look at its neighbour rows.
// dir is the row step from the run that found it; parentLeft..parentRight is
// the span of that run.
struct PendingRun {
  int y, left, right, dir, parentLeft, parentRight;
};

struct Fill {
  uint8_t paint;
  uint8_t border;
  // Kept between fills, so a fill allocates only when it needs more room than any before.
  std::vector<PendingRun>& queue;
  size_t head = 0;

  uint8_t* Row(int y) const { return &M.pixels[static_cast<size_t>(y) * kScreenWidth]; }

  // Paints row[left..right]; true when a pixel had another colour before.
  bool PaintRun(uint8_t* row, int left, int right) const {
    bool changed = false;
    for (int x = left; x <= right; ++x) {
      changed |= row[x] != paint;
      row[x] = paint;
    }
    return changed;
  }

  // Paints every run of row y with a pixel in left..right; the runs that
  // changed go on in direction dir.
  void Examine(int y, int left, int right, int dir, int spanLeft, int spanRight) {
    if (y < 0 || y >= kScreenHeight) return;
    uint8_t* row = Row(y);
    int x = left;
    while (x <= right) {
      if (row[x] == border) {
        ++x;
        continue;
      }
      int a = x;
      while (a > 0 && row[a - 1] != border) --a;
      int b = x;
      while (b < kScreenWidth - 1 && row[b + 1] != border) ++b;
      // A run that already had the paint colour throughout is not followed further.
      if (PaintRun(row, a, b)) queue.push_back({y, a, b, dir, spanLeft, spanRight});
      x = b + 2;  // b + 1 is a border pixel or past the edge
    }
  }

  void Run() {
    while (head < queue.size()) {
      const PendingRun r = queue[head++];
      Examine(r.y + r.dir, r.left, r.right, r.dir, r.left, r.right);
      // Back into the row it came from only where it overhangs its parent: one
      // pixel of overhang lies under the border that ended the parent.
      if (r.parentLeft - r.left >= 2) {
        Examine(r.y - r.dir, r.left, r.parentLeft - 1, -r.dir, r.left, r.right);
      }
      if (r.right - r.parentRight >= 2) {
        Examine(r.y - r.dir, r.parentRight + 1, r.right, -r.dir, r.left, r.right);
      }
    }
  }
};

}  // namespace

void FloodFill(int x, int y, int paint, int border) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  static std::vector<PendingRun> queue;
  queue.clear();
  Fill fill{static_cast<uint8_t>(paint & 0xFF), static_cast<uint8_t>(border & 0xFF), queue};
  uint8_t* row = fill.Row(y);
  if (row[x] == fill.border) return;
  int left = x;
  while (left > 0 && row[left - 1] != fill.border) --left;
  int right = x;
  while (right < kScreenWidth - 1 && row[right + 1] != fill.border) ++right;
  // The start run is painted and followed both ways, whatever colour it had.
  fill.PaintRun(row, left, right);
  fill.Examine(y - 1, left, right, -1, left, right);
  fill.Examine(y + 1, left, right, 1, left, right);
  fill.Run();
  ++M.screenVersion;
}
