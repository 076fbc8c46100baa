// The picture scaled to the size it is shown at: sharp, whole, and redrawn
// only where it changed.
#include "host/render/scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Sizes {
  int source, target;
};
// The graphics and text screens into windows of the usual and odd sizes,
// larger and smaller than the picture.
const Sizes kSizes[] = {{320, 960},  {200, 720}, {720, 960}, {400, 720},  {320, 321},
                        {200, 1080}, {720, 320}, {400, 240}, {320, 1437}, {200, 7}};

TEST(AreaTaps, EveryShownPixelIsAWholeMadeOfTheSourcePixelsItCovers) {
  for (const Sizes& s : kSizes) {
    const AxisTaps taps = AreaTaps(s.source, s.target);
    ASSERT_EQ(static_cast<int>(taps.first.size()), s.target);
    int blended = 0;
    for (int o = 0; o < s.target; ++o) {
      int sum = 0;
      for (int i = 0; i < taps.count[o]; ++i) sum += taps.weights[taps.at[o] + i];
      EXPECT_EQ(sum, 256) << s.source << "->" << s.target << " at " << o;
      // What it covers, and nothing else: centre of pixel o in source units.
      const double centre = (o + 0.5) * s.source / s.target;
      EXPECT_LE(taps.first[o], centre);
      EXPECT_GT(taps.first[o] + taps.count[o], centre);
      if (taps.count[o] > 1) ++blended;
      if (o > 0) {
        EXPECT_GE(taps.first[o], taps.first[o - 1]);
      }
    }
    if (s.target >= s.source) {
      // Sharp: at most one blended pixel at each border between two source pixels.
      EXPECT_LE(blended, s.source - 1) << s.source << "->" << s.target;
      for (int o = 0; o < s.target; ++o) EXPECT_LE(taps.count[o], 2);
    }
  }
  // Whole factors blend nothing.
  const AxisTaps three = AreaTaps(320, 960);
  for (int o = 0; o < 960; ++o) {
    EXPECT_EQ(three.count[o], 1);
    EXPECT_EQ(three.first[o], o / 3);
  }
}

TEST(AreaTaps, TheSpanOfAChangeIsExactlyThePixelsThatDependOnIt) {
  for (const Sizes& s : kSizes) {
    const AxisTaps taps = AreaTaps(s.source, s.target);
    for (int s0 = 0; s0 < s.source; s0 += 7) {
      for (int s1 : {s0 + 1, s0 + 5, s.source}) {
        if (s1 > s.source) continue;
        int begin = 0, end = 0;
        TargetSpan(taps, s0, s1, begin, end);
        for (int o = 0; o < s.target; ++o) {
          const bool depends = taps.first[o] < s1 && taps.first[o] + taps.count[o] > s0;
          EXPECT_EQ(depends, o >= begin && o < end)
              << s.source << "->" << s.target << " [" << s0 << "," << s1 << ") at " << o;
        }
      }
    }
  }
}

TEST(ChangedSpans, FindsEachChangeApartAndNothingElse) {
  const int w = 320, h = 200;
  std::vector<uint32_t> before(w * h, 0xFF000000u), now = before;
  EXPECT_TRUE(ChangedSpans(before.data(), now.data(), w, h).empty());
  now[3 * w + 310] = 0xFFFFFFFFu;   // the clock's corner
  now[150 * w + 20] = 0xFFFFFFFFu;  // the arrow, far from it
  const std::vector<Span> spans = ChangedSpans(before.data(), now.data(), w, h);
  ASSERT_EQ(spans.size(), 2u);
  int area = 0;
  for (const Span& s : spans) area += (s.x1 - s.x0) * (s.y1 - s.y0);
  EXPECT_LE(area, 2 * 16 * 8);
  auto inside = [&](int x, int y) {
    for (const Span& s : spans) {
      if (x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1) return true;
    }
    return false;
  };
  EXPECT_TRUE(inside(310, 3));
  EXPECT_TRUE(inside(20, 150));
}

// Any one pixel changed is found, wherever it falls in the pairs that are
// compared together and in tiles cut short at the right and bottom edges.
TEST(ChangedSpans, FindsAnyOnePixelAtAnyWidth) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{320, 200}, Size{37, 9}, Size{33, 17}, Size{1, 1}}) {
    const int w = size.w, h = size.h;
    const std::vector<uint32_t> before(w * h, 0xFF102030u);
    for (const int x : {0, 1, w / 2, w - 2, w - 1}) {
      for (const int y : {0, h - 1}) {
        if (x < 0 || x >= w) continue;
        std::vector<uint32_t> now = before;
        now[y * w + x] ^= 0x00000100u;
        const std::vector<Span> spans = ChangedSpans(before.data(), now.data(), w, h);
        ASSERT_EQ(spans.size(), 1u) << w << "x" << h << " at " << x << "," << y;
        const Span& s = spans[0];
        EXPECT_TRUE(x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1 && s.x1 <= w && s.y1 <= h)
            << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

TEST(ScalePicture, BlendsOnlyAtTheBorderBetweenPixels) {
  Picture from{2, 1, {0xFF000000u, 0xFFFFFFFFu}};
  Picture to;
  ScalePicture(from, 3, 2, to);
  ASSERT_EQ(to.argb.size(), 6u);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(to.argb[row * 3 + 0], 0xFF000000u);
    EXPECT_EQ(to.argb[row * 3 + 1], 0xFF808080u);  // half of each
    EXPECT_EQ(to.argb[row * 3 + 2], 0xFFFFFFFFu);
  }
}

}  // namespace
