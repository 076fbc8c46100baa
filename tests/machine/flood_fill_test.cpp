// FloodFill: pictures before and after, drawn with
//   '#' the border colour, '.' colour 0, 'p' the paint colour, 'o' another colour.
// The rest of the screen is border, so a fill that leaks shows up there.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

using fake::MachineTest;

// Border colour. Draw fills the whole 320x200 screen with it, so any pixel outside a picture's box
// that is not this colour counts as a leak in CountOutside.
constexpr int kBorder = 153;
constexpr int kPaint = 90;
// Screen position of a picture's top-left cell; the start point of each case is given relative to
// it.
constexpr int kLeft = 100;
constexpr int kTop = 50;

// Maps a picture character to a pixel colour. Any character other than '#', 'p' and 'o', including
// '.', gives colour 0.
int Colour(char c) {
  switch (c) {
    case '#':
      return kBorder;
    case 'p':
      return kPaint;
    case 'o':
      return 3;
    default:
      return 0;
  }
}

// Borders the whole screen first, then sets each cell with a one-pixel FillBox at (kLeft + x, kTop
// + y). Each row is drawn only as long as its own string.
void Draw(const std::vector<std::string>& picture) {
  FillBox(0, 0, 319, 199, kBorder);
  for (size_t y = 0; y < picture.size(); ++y) {
    for (size_t x = 0; x < picture[y].size(); ++x) {
      FillBox(kLeft + static_cast<int>(x), kTop + static_cast<int>(y), kLeft + static_cast<int>(x),
              kTop + static_cast<int>(y), Colour(picture[y][x]));
    }
  }
}

// Reads back a box the size of shape, turning each pixel into its character. A colour with no
// character gives '?', so a stray colour shows up in the failure message.
std::vector<std::string> Read(const std::vector<std::string>& shape) {
  std::vector<std::string> out;
  for (size_t y = 0; y < shape.size(); ++y) {
    std::string row;
    for (size_t x = 0; x < shape[y].size(); ++x) {
      const int c = ReadPixel(kLeft + static_cast<int>(x), kTop + static_cast<int>(y));
      row += c == kBorder ? '#' : c == kPaint ? 'p' : c == 3 ? 'o' : c == 0 ? '.' : '?';
    }
    out.push_back(row);
  }
  return out;
}

// Counts pixels outside the picture box that are not border. The box width is taken from shape[0],
// so shape needs at least one row and every row is taken to be that width.
int CountOutside(const std::vector<std::string>& shape) {
  int notBorder = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = y >= kTop && y < kTop + static_cast<int>(shape.size()) && x >= kLeft &&
                          x < kLeft + static_cast<int>(shape[0].size());
      if (!inside && ReadPixel(x, y) != kBorder) ++notBorder;
    }
  }
  return notBorder;
}

// name also becomes the test's name through CaseName. before and after must have the same size,
// because the test draws before but reads back the area that after covers.
struct FillCase {
  const char* name;
  int x, y;  // start, inside the picture
  std::vector<std::string> before, after;
};

const FillCase kFillCases[] = {
    {"border start paints nothing", 0, 0, {"#####", "#...#", "#####"}, {"#####", "#...#", "#####"}},
    {"the whole bounded area, any colour",
     1,
     1,
     {"#######", "#.o...#", "##..o##", "#######"},
     {"#######", "#ppppp#", "##ppp##", "#######"}},
    {"start on the paint colour spreads",
     2,
     1,
     {"######", "#pppp#", "#....#", "#.o..#", "######"},
     {"######", "#pppp#", "#pppp#", "#pppp#", "######"}},
    {"no leak through a diagonal gap",
     1,
     1,
     {"######", "#..###", "#..#.#", "###..#", "######"},
     {"######", "#pp###", "#pp#.#", "###..#", "######"}},
    {"a run that already had the paint stops the spread",
     2,
     1,
     {"######", "#....#", "#pppp#", "#....#", "######"},
     {"######", "#pppp#", "#pppp#", "#....#", "######"}},
    {"back up round a wall through the overhang",
     1,
     1,
     {"#########", "#.#...#.#", "#.#.#.#.#", "#.......#", "#########"},
     {"#########", "#p#ppp#p#", "#p#p#p#p#", "#ppppppp#", "#########"}},
    {"a spiral that turns back both ways",
     4,
     3,
     {"#########", "#.......#", "#.#####.#", "#.#...#.#", "#.#.#.#.#", "#...#...#", "#########"},
     {"#########", "#ppppppp#", "#p#####p#", "#p#ppp#p#", "#p#p#p#p#", "#ppp#ppp#", "#########"}},
    // The run below overhangs its parent by two pixels on each side: the
    // second one turns back up into a pocket the first passes under.
    {"an overhang of two pixels turns back",
     4,
     1,
     {"###########", "#.#...#.#.#", "#.......#.#", "###########"},
     {"###########", "#p#ppp#p#.#", "#ppppppp#.#", "###########"}},
    // One pixel of overhang lies under the border that ended the parent: the
    // pockets beyond it are not reached.
    {"an overhang of one pixel turns back nowhere",
     4,
     1,
     {"#########", "#.#...#.#", "##.....##", "#########"},
     {"#########", "#.#ppp#.#", "##ppppp##", "#########"}},
};

class FloodFillCases : public MachineTest, public ::testing::WithParamInterface<FillCase> {};

// Draws the case, fills from its start in screen coordinates, then checks the box against after
// and the rest of the screen for leaks.
TEST_P(FloodFillCases, PaintsExactlyTheArea) {
  const FillCase& c = GetParam();
  SetGraphicsMode();
  Draw(c.before);
  FloodFill(kLeft + c.x, kTop + c.y, kPaint, kBorder);
  EXPECT_EQ(Read(c.after), c.after);
  EXPECT_EQ(CountOutside(c.after), 0);
}

// Keeps only letters and digits, so "border start paints nothing" becomes
// "borderstartpaintsnothing". Two names that strip to the same string would clash.
std::string CaseName(const ::testing::TestParamInfo<FillCase>& param) {
  std::string name;
  for (const char* p = param.param.name; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, FloodFillCases, ::testing::ValuesIn(kFillCases), CaseName);

// Against a plain 4-connected fill, on random pictures with no pixel of the
// paint colour (where the two must agree).
TEST_F(MachineTest, FloodFillMatchesAPlainFillOnRandomPictures) {
  // A fixed seed makes the 500 pictures the same on every run. next(n) takes one linear
  // congruential step and returns a value in [0, n) from the bits above the low eight.
  constexpr int kW = 24, kH = 12;
  uint32_t seed = 20261213;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % n);
  };
  SetGraphicsMode();
  // Done once, because each picture then rewrites only its own kW x kH box, leaving the frame
  // around it as border.
  FillBox(0, 0, 319, 199, kBorder);  // each picture is framed in border
  for (int picture = 0; picture < 500; ++picture) {
    std::vector<std::string> before(kH, std::string(kW, '.'));
    for (std::string& row : before) {
      for (char& c : row) {
        const int r = next(100);
        // About 38% border, 32% 'o' and 30% '.'. No cell starts as 'p', which is the case where
        // the two fills must agree.
        c = r < 38 ? '#' : r < 70 ? 'o' : '.';
      }
    }
    const int sx = next(kW), sy = next(kH);
    // A start on border is skipped but still counts as a picture, so fewer than 500 fills run.
    if (before[sy][sx] == '#') continue;
    std::vector<std::string> after = before;
    // Reference fill with a stack. Each pixel is marked 'p' when it is pushed, so it is pushed at
    // most once.
    std::vector<std::pair<int, int>> todo{{sx, sy}};
    after[sy][sx] = 'p';
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
        if (nx < 0 || ny < 0 || nx >= kW || ny >= kH || after[ny][nx] == '#' ||
            after[ny][nx] == 'p') {
          continue;
        }
        after[ny][nx] = 'p';
        todo.push_back({nx, ny});
      }
    }
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // Writes the box straight into M.pixels with a row stride of 320, so one pass overwrites
        // the previous picture's paint.
        M.pixels[(kTop + y) * 320 + kLeft + x] = static_cast<uint8_t>(Colour(before[y][x]));
      }
    }
    FloodFill(kLeft + sx, kTop + sy, kPaint, kBorder);
    // Stops at the first picture that differs and reports its number and start.
    ASSERT_EQ(Read(after), after) << "picture " << picture << " from (" << sx << "," << sy << ")";
  }
}

// Starts one pixel past each of the four edges. The screen is all 0 after SetGraphicsMode and must
// stay so after every call.
TEST_F(MachineTest, FloodFillOutsideTheScreenDoesNothing) {
  SetGraphicsMode();
  for (const auto& [x, y] :
       {std::pair{-1, 0}, std::pair{320, 5}, std::pair{5, 200}, std::pair{0, -1}}) {
    FloodFill(x, y, kPaint, kBorder);
    for (uint8_t p : M.pixels) ASSERT_EQ(p, 0);
  }
}

// Thirty columns at x = 10, 20, ..., 300, each 199 pixels tall. Those at multiples of 20 leave row
// 0 open and the rest leave row 199 open, so all other pixels form one connected area.
TEST_F(MachineTest, FloodFillReachesTheScreenEdges) {
  SetGraphicsMode();
  // Columns of border with gaps at alternate ends: one long winding area.
  for (int x = 10; x < 310; x += 10) {
    if (x % 20 == 0) {
      FillBox(x, 1, x, 199, kBorder);
    } else {
      FillBox(x, 0, x, 198, kBorder);
    }
  }
  // kPaint + 256 must come out as kPaint.
  FloodFill(0, 0, kPaint + 256, kBorder);  // colours modulo 256
  int painted = 0;
  for (uint8_t p : M.pixels) painted += p == kPaint;
  // 320 x 200 = 64000 pixels, less 30 columns of 199 border pixels, leaves 58030 painted.
  EXPECT_EQ(painted, 64000 - 30 * 199);
}

}  // namespace
