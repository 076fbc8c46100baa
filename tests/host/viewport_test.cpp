#include "host/render/viewport.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  int windowW, windowH;
  ViewRect expected;
};

// Exact 4:3, wider (pillarbox), taller (letterbox), odd sizes that round,
// tiny and empty windows.
const FitCase kFitCases[] = {
    {960, 720, {0, 0, 960, 720}},
    {640, 480, {0, 0, 640, 480}},
    {1920, 1080, {240, 0, 1440, 1080}},
    {800, 1000, {0, 200, 800, 600}},
    {1001, 751, {0, 0, 1001, 751}},
    {1366, 768, {171, 0, 1024, 768}},
    {961, 720, {0, 0, 960, 720}},
    {960, 723, {0, 1, 960, 720}},
    {1023, 100, {445, 0, 133, 100}},
    {5, 3, {0, 0, 4, 3}},
    {1, 1, {0, 0, 1, 1}},
    {1, 500, {0, 249, 1, 1}},
    {0, 720, {0, 0, 0, 0}},
    {960, -1, {0, 0, 0, 0}},
};

TEST(Viewport, FitPictureKeepsFourToThreeCentred) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH);
    ViewRect r = FitPicture(c.windowW, c.windowH);
    EXPECT_EQ(r, c.expected);
    if (r.w > 0) {
      // Inside the window, touching two opposite edges, bars even within a pixel.
      EXPECT_TRUE(r.w == c.windowW || r.h == c.windowH);
      EXPECT_LE(r.x + r.w, c.windowW);
      EXPECT_LE(r.y + r.h, c.windowH);
      EXPECT_LE(c.windowW - r.w - 2 * r.x, 1);
      EXPECT_LE(c.windowH - r.h - 2 * r.y, 1);
    }
  }
}

TEST(Viewport, WindowToMouseCoversTheRectangleAndClampsOutside) {
  struct Case {
    int windowW, windowH, hostX, hostY;
    ViewPoint expected;
  };
  const Case cases[] = {
      // Corners and middle of an exact window.
      {960, 720, 0, 0, {0, 0}},
      {960, 720, 959, 719, {639, 199}},
      {960, 720, 480, 360, {320, 100}},
      {960, 720, 479, 359, {319, 99}},
      // Pillarbox: the bars map to the nearest edge.
      {1920, 1080, 239, 540, {0, 100}},
      {1920, 1080, 240, 0, {0, 0}},
      {1920, 1080, 1679, 1079, {639, 199}},
      {1920, 1080, 1680, 1079, {639, 199}},
      // Letterbox, and far outside the window.
      {800, 1000, 400, 199, {320, 0}},
      {800, 1000, 400, 200, {320, 0}},
      {800, 1000, 400, 799, {320, 199}},
      {800, 1000, -50, 5000, {0, 199}},
      // A host pixel wider than a unit stands for the unit at its middle.
      {160, 120, 0, 0, {2, 0}},
      {160, 120, 159, 119, {638, 199}},
      {160, 120, 80, 60, {322, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.windowW << "x" << c.windowH << " at " << c.hostX << "," << c.hostY);
    EXPECT_EQ(WindowToMouse(FitPicture(c.windowW, c.windowH), c.hostX, c.hostY), c.expected);
  }
}

TEST(Viewport, WindowToGridMapsScreenPixels) {
  // A 720 x 400 text picture in a 1440 x 1080 rectangle: the middle host
  // pixel of each picture pixel maps to it.
  ViewRect r = FitPicture(1920, 1080);
  EXPECT_EQ(WindowToGrid(r, 720, 400, 240, 0), (ViewPoint{0, 0}));
  EXPECT_EQ(WindowToGrid(r, 720, 400, 241, 2), (ViewPoint{0, 0}));
  EXPECT_EQ(WindowToGrid(r, 720, 400, 242, 3), (ViewPoint{1, 1}));
  EXPECT_EQ(WindowToGrid(r, 720, 400, 1679, 1079), (ViewPoint{719, 399}));
  EXPECT_EQ(WindowToGrid(ViewRect{}, 320, 200, 10, 10), (ViewPoint{0, 0}));
}

TEST(Viewport, MouseToWindowRoundTripsWhenUnitsAreNoSmallerThanHostPixels) {
  const int sizes[][2] = {{640, 480},   {641, 481},  {960, 720},
                          {1920, 1080}, {1366, 768}, {777, 1200}};
  for (const auto& size : sizes) {
    ViewRect r = FitPicture(size[0], size[1]);
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    for (int x = 0; x < kMouseUnitsX; ++x) {
      ViewPoint host = MouseToWindow(r, x, x % kMouseUnitsY);
      ASSERT_EQ(WindowToMouse(r, host.x, host.y), (ViewPoint{x, x % kMouseUnitsY})) << "unit " << x;
    }
  }
}

TEST(Viewport, SharpFactorsCoverTheRectangleWithinLimits) {
  struct Case {
    int srcW, srcH;
    ViewRect rect;
    int maxW, maxH;
    ViewPoint expected;
  };
  const Case cases[] = {
      {320, 200, {0, 0, 960, 720}, 0, 0, {3, 4}},           // 960 x 800, smoothed down to 720
      {320, 200, {0, 0, 640, 480}, 0, 0, {2, 3}},           //
      {720, 400, {0, 0, 960, 720}, 0, 0, {2, 2}},           //
      {720, 400, {0, 0, 720, 540}, 0, 0, {1, 2}},           //
      {320, 200, {0, 0, 200, 150}, 0, 0, {1, 1}},           // smaller than the picture
      {320, 200, {0, 0, 2880, 2160}, 2048, 2048, {6, 10}},  // held to the texture limit
      {320, 200, {0, 0, 960, 720}, 100, 100, {1, 1}},       // never below 1
  };
  for (const Case& c : cases) {
    ViewPoint k = SharpFactors(c.srcW, c.srcH, c.rect, c.maxW, c.maxH);
    EXPECT_EQ(k, c.expected) << c.srcW << "x" << c.srcH << " into " << c.rect.w << "x" << c.rect.h;
  }
}

}  // namespace
