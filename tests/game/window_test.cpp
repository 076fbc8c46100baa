// WINDOW: the framed panel, its frames, title, shadows and the arguments it
// writes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "screens/screens.h"
#include "screens/window.h"

namespace {

// An attribute byte with background 1 in the high nibble and foreground 7 in the low one. It
// matches SetTextColour(7, 1) in SetUp, so every cell cleared there carries it.
constexpr int kGreyOnBlue = 0x17;
// Foreground 0 on background 7, the colours WindowArgs passes by default. The closing panel's
// border and interior take this attribute.
constexpr int kBlackOnGrey = 0x70;

// M.cells holds 80 x 25 text cells of two bytes each, character first, with 1-based rows and
// columns. For example, row 2 column 3 reads byte ((1 * 80) + 2) * 2 = 164, and AttrAt reads the
// byte after it.
int CharAt(int row, int col) {
  return M.cells[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2)];
}
int AttrAt(int row, int col) {
  return M.cells[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2 + 1)];
}

// The arguments of one call, with the closing screen's panel as defaults.
struct WindowArgs {
  // These are interior bounds: the border is drawn one cell outside them, at rows 2..24 and
  // columns 2..78, as the closing-panel test checks.
  int top = 3, left = 3, bottom = 23, right = 77;
  // Style 2 draws the double-line border (201, 205, 187, ...). Values outside 0..4 are written
  // back as 0 and drawn blank.
  int style = 2;
  int foreground = 0, background = 7;
  // Only -1 makes WINDOW grow the panel through several frames; the frames test shows any other
  // value draws at once.
  int explode = 0;
  int shadow = 0;
  int titleColour = 0;
  std::string title;
  int page = 0, fast = 1;

  // WINDOW writes back into title, shadow and explode, so a test reads those members after Draw to
  // see what was written.
  void Draw() {
    WINDOW(top, left, bottom, right, style, foreground, background, explode, shadow, titleColour,
           title, page, fast);
  }
};

// A panel with the given interior and the other arguments as above.
WindowArgs Interior(int top, int left, int bottom, int right) {
  // Every member other than the interior keeps its default above.
  WindowArgs args;
  args.top = top;
  args.left = left;
  args.bottom = bottom;
  args.right = right;
  return args;
}

class WindowTest : public ::testing::Test {
 protected:
  // Starts each test from a cleared 80 x 25 text screen of spaces in kGreyOnBlue. Tests that loop
  // over cases call SetUp again themselves, because the framework runs it only once per test.
  void SetUp() override {
    ResetMachine();
    SetTextMode();
    SetTextColour(7, 1);
    ClearScreen();
  }
  // Every cell holds a letter, so recolouring shows and characters can be
  // seen to stay.
  static void FillWithText() {
    // Row r is filled with the letter 'A' + r - 1, so row 3 holds 'C', row 6 'F' and row 10 'J'.
    // The checks just outside the border rely on these letters.
    for (int row = 1; row <= 25; ++row) {
      PutTextAttr(std::string(80, static_cast<char>('A' + row - 1)), row, 1, kGreyOnBlue, 0, 1);
    }
  }
};

TEST(WindowFramesTest, GrowsFromTheCentreToTheRequestedInterior) {
  struct Case {
    const char* name;
    WindowBox requested;
    int explode;
    size_t frames;
    WindowBox first;
  };
  // Closing panel, worked through: from {12,37,14,43} the rows need 9 steps to reach 3..23, while
  // the columns need 12 steps of 3 (37 to 1, clamped to 3; 43 to 79, clamped to 77), so there are
  // 1 + 12 = 13 frames. The even-width case starts at full width and needs 3 row steps, giving 4
  // frames.
  const Case cases[] = {
      {"drawn at once", {3, 3, 23, 77}, 0, 1, {3, 3, 23, 77}},
      {"any value but -1 draws at once", {3, 3, 23, 77}, 1, 1, {3, 3, 23, 77}},
      {"closing panel exploding", {3, 3, 23, 77}, -1, 13, {12, 37, 14, 43}},
      {"even width reaches full width at once", {5, 10, 12, 13}, -1, 4, {8, 10, 9, 13}},
      {"single cell is drawn once", {10, 40, 10, 40}, -1, 1, {10, 40, 10, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<WindowBox> frames = WindowFrames(c.requested, c.explode);
    ASSERT_EQ(frames.size(), c.frames);
    // The first frame is the small centred box, and the last is always exactly the requested box.
    EXPECT_EQ(frames.front(), c.first);
    EXPECT_EQ(frames.back(), c.requested);
    // Each frame is checked against its predecessor, so the clamping at the requested edges is
    // verified on every step rather than only at the ends.
    for (size_t i = 1; i < frames.size(); ++i) {
      // Rows grow by one a side per frame, columns by up to three.
      EXPECT_EQ(frames[i].top, std::max(c.requested.top, frames[i - 1].top - 1));
      EXPECT_EQ(frames[i].bottom, std::min(c.requested.bottom, frames[i - 1].bottom + 1));
      EXPECT_EQ(frames[i].left, std::max(c.requested.left, frames[i - 1].left - 3));
      EXPECT_EQ(frames[i].right, std::min(c.requested.right, frames[i - 1].right + 3));
    }
  }
}

TEST_F(WindowTest, ClosingPanelHasItsCornersAndLeavesTheRestBlank) {
  WindowArgs args;
  // With fast set to 0, only the final screen and the hidden cursor are asserted.
  args.fast = 0;
  args.Draw();

  EXPECT_EQ(CharAt(2, 2), 201);
  EXPECT_EQ(CharAt(2, 78), 187);
  EXPECT_EQ(CharAt(24, 2), 200);
  EXPECT_EQ(CharAt(24, 78), 188);
  EXPECT_EQ(CharAt(2, 40), 205);
  EXPECT_EQ(CharAt(13, 2), 186);
  EXPECT_EQ(CharAt(13, 78), 186);
  // Every cell inside the border, border included, takes the panel attribute, and every cell
  // outside keeps the cleared colour. The interior and the outside hold spaces; border characters
  // are checked only at the sampled positions above.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inPanel = row >= 2 && row <= 24 && col >= 2 && col <= 78;
      const bool inInterior = row >= 3 && row <= 23 && col >= 3 && col <= 77;
      ASSERT_EQ(AttrAt(row, col), inPanel ? kBlackOnGrey : kGreyOnBlue) << row << "," << col;
      if (inInterior || !inPanel) {
        ASSERT_EQ(CharAt(row, col), ' ') << row << "," << col;
      }
    }
  }
  EXPECT_FALSE(M.cursorVisible);
}

TEST_F(WindowTest, ExplodingEndsOnTheSameScreenAsDrawingAtOnce) {
  // The shadow values are none, an attribute shadow and -2, which the shadow-strip test shows
  // keeps the letters under the shadow.
  for (int shadow : {0, 0x08, -2}) {
    SCOPED_TRACE(shadow);
    SetUp();
    FillWithText();
    WindowArgs atOnce = Interior(5, 10, 18, 60);
    atOnce.shadow = shadow;
    atOnce.Draw();
    // This is a copy of the whole screen from the instant draw, used to compare against the
    // exploding run below.
    const auto expected = M.cells;

    SetUp();
    FillWithText();
    WindowArgs exploding = Interior(5, 10, 18, 60);
    exploding.explode = -1;
    exploding.shadow = shadow;
    exploding.Draw();
    // Every frame's shadow is covered or redrawn by the next: none is left.
    EXPECT_EQ(M.cells, expected);
  }
}

TEST_F(WindowTest, FrameStylesAndTheOutOfRangeStyle) {
  struct Case {
    int style;
    int writtenBack;
    int topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
  };
  // Styles 1..4 give the single, double and two mixed line sets; 0 draws spaces. Both 7 and -1
  // fall back to style 0 and are written back as 0.
  const Case cases[] = {
      {0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' '},  {1, 1, 218, 196, 191, 179, 192, 196, 217},
      {2, 2, 201, 205, 187, 186, 200, 205, 188},  {3, 3, 214, 196, 183, 186, 211, 196, 189},
      {4, 4, 213, 205, 184, 179, 212, 205, 190},  {7, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' '},
      {-1, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SetUp();
    FillWithText();
    // The border sits at rows 4 and 9 and at columns 9 and 21, so the middle of the top edge is
    // column 15 and the middle of each side is row 6.
    WindowArgs args = Interior(5, 10, 8, 20);
    args.style = c.style;
    args.Draw();
    EXPECT_EQ(args.style, c.writtenBack);
    EXPECT_EQ(CharAt(4, 9), c.topLeft);
    EXPECT_EQ(CharAt(4, 15), c.top);
    EXPECT_EQ(CharAt(4, 21), c.topRight);
    EXPECT_EQ(CharAt(6, 9), c.side);
    EXPECT_EQ(CharAt(6, 21), c.side);
    EXPECT_EQ(CharAt(9, 9), c.bottomLeft);
    EXPECT_EQ(CharAt(9, 15), c.bottom);
    EXPECT_EQ(CharAt(9, 21), c.bottomRight);
    EXPECT_EQ(CharAt(6, 15), ' ');
    // The border takes the panel attribute even when style 0 leaves its characters blank.
    EXPECT_EQ(AttrAt(4, 9), kBlackOnGrey);
    // Just outside the border nothing changed.
    EXPECT_EQ(CharAt(3, 9), 'C');
    EXPECT_EQ(CharAt(6, 8), 'F');
    EXPECT_EQ(CharAt(10, 22), 'J');
  }
}

TEST_F(WindowTest, TitleFitsOnlyWithRoomForItsBracketsAndTheCorner) {
  struct Case {
    const char* name;
    // The interior width is right - 9. A title needs two bracket cells plus one border cell before
    // the corner, so "AB" fits in width 5 (14) but not in width 4 (13).
    int right;  // interior from column 10
    std::string title;
    int titleColour;
    bool shown;
    int letterAttr;
  };
  // letterAttr keeps the panel background 1 with the title colour as foreground: 30 is 0x1E
  // (colour 14) and 0x14 is colour 4. With -1 the letters keep the panel's own 0x1F.
  const Case cases[] = {
      {"width 5 takes two letters", 14, "AB", 14, true, 30},
      {"width 4 has no room", 13, "AB", 14, false, 0},
      {"colour -1 keeps the panel colours", 14, "AB", -1, true, 0x1F},
      {"long title on a wide panel", 40, "TARVEN ROLF", 4, true, 0x14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WindowArgs args = Interior(5, 10, 8, c.right);
    // A single-line frame in white on blue gives a panel attribute of 0x1F, which is also the
    // brackets' attribute.
    args.style = 1;
    args.foreground = 15;
    args.background = 1;
    args.titleColour = c.titleColour;
    args.title = c.title;
    args.Draw();
    const int n = static_cast<int>(c.title.size());
    if (c.shown) {
      EXPECT_EQ(CharAt(4, 10), '[');
      EXPECT_EQ(AttrAt(4, 10), 0x1F);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(CharAt(4, 11 + i), static_cast<unsigned char>(c.title[static_cast<size_t>(i)]));
        EXPECT_EQ(AttrAt(4, 11 + i), c.letterAttr);
      }
      // The closing bracket comes straight after the last letter, at column 11 + n.
      EXPECT_EQ(CharAt(4, 11 + n), ']');
      EXPECT_EQ(AttrAt(4, 11 + n), 0x1F);
    } else {
      // When the title does not fit, nothing is written and the top edge stays an unbroken
      // horizontal line.
      for (int col = 10; col <= c.right; ++col) EXPECT_EQ(CharAt(4, col), 196);
    }
    // The corner and at least one border character always stay.
    EXPECT_EQ(CharAt(4, c.right), 196);
    EXPECT_EQ(CharAt(4, c.right + 1), 191);
  }
}

TEST_F(WindowTest, WritesBackTitleShadowAndExplodeOnly) {
  WindowArgs args = Interior(5, 10, 9, 30);
  args.style = 3;
  args.foreground = 14;
  args.background = 4;
  args.explode = -1;
  args.shadow = 0x07;
  args.titleColour = 11;
  args.title = "HI";
  args.page = 0;
  args.fast = 1;
  args.Draw();
  // Only the title, the shadow and the explode flag are reset. Every other argument is checked to
  // come back exactly as passed.
  EXPECT_EQ(args.title, "");
  EXPECT_EQ(args.shadow, 0);
  EXPECT_EQ(args.explode, 0);
  EXPECT_EQ(args.top, 5);
  EXPECT_EQ(args.left, 10);
  EXPECT_EQ(args.bottom, 9);
  EXPECT_EQ(args.right, 30);
  EXPECT_EQ(args.style, 3);
  EXPECT_EQ(args.foreground, 14);
  EXPECT_EQ(args.background, 4);
  EXPECT_EQ(args.titleColour, 11);
  EXPECT_EQ(args.fast, 1);
}

TEST_F(WindowTest, ShadowStripsLieLeftAndBelow) {
  struct Case {
    int shadow;
    bool shadeCharacters;  // character 176 written, or the text kept
    int attr;
  };
  // 0x08 writes character 176 with attribute 0x08. With 0x178 the character is still 176 and the
  // attribute is the low byte 0x78. With -1 and -2 the letters stay, with attribute 0 and 8
  // respectively.
  const Case cases[] = {{0x08, true, 0x08}, {0x178, true, 0x78}, {-1, false, 0}, {-2, false, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadow);
    SetUp();
    FillWithText();
    // Interior rows 5..8, columns 10..20: the border spans rows 4..9 and
    // columns 9..21.
    WindowArgs args = Interior(5, 10, 8, 20);
    args.shadow = c.shadow;
    args.Draw();
    auto inShadow = [](int row, int col) {
      // The left strip is the two columns left of the border column 9, from one row below the top
      // border down to the bottom border row 9. The bottom strip is the row under the border, from
      // column 7 to 19, stopping two columns short of the right border column 21.
      const bool leftStrip = (col == 7 || col == 8) && row >= 5 && row <= 9;
      const bool bottomStrip = row == 10 && col >= 7 && col <= 19;
      return leftStrip || bottomStrip;
    };
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool inPanel = row >= 4 && row <= 9 && col >= 9 && col <= 21;
        // Cells of the panel itself are covered by the style and title tests, so this loop checks
        // only the shadow and the untouched screen.
        if (inPanel) continue;
        const int letter = 'A' + row - 1;
        if (inShadow(row, col)) {
          ASSERT_EQ(CharAt(row, col), c.shadeCharacters ? 176 : letter) << row << "," << col;
          ASSERT_EQ(AttrAt(row, col), c.attr) << row << "," << col;
        } else {
          ASSERT_EQ(CharAt(row, col), letter) << row << "," << col;
          ASSERT_EQ(AttrAt(row, col), kGreyOnBlue) << row << "," << col;
        }
      }
    }
  }
}

}  // namespace
