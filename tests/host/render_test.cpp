#include "host/render/render.h"

#include <gtest/gtest.h>

#include "machine/font.h"

namespace {

uint32_t At(const Picture& p, int x, int y) {
  return p.argb[static_cast<size_t>(y) * p.width + x];
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
};

TEST_F(RenderTest, GraphicsScreenGoesThroughTheSixBitPalette) {
  M.graphicsActive = true;
  const uint8_t entries[][3] = {{63, 32, 0}, {1, 62, 31}, {0, 0, 0}};
  const uint32_t expected[] = {0xFFFF8200, 0xFF04FB7D, 0xFF000000};
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) M.palette[(i + 7) * 3 + c] = entries[i][c];
    M.pixels[i * 321] = static_cast<uint8_t>(i + 7);  // (i, i)
  }
  Picture picture;
  RenderScreen(M, true, false, picture);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(picture, i, i), expected[i]) << i;
}

TEST_F(RenderTest, PointerShowsOnlyAtVisibilityZeroAndNeverInScreenMemory) {
  M.graphicsActive = true;
  for (int c = 0; c < 3; ++c) M.palette[3 * 4 + c] = 20;  // colour 4 a mid grey
  M.pixels.fill(4);
  const auto before = M.pixels;
  const uint32_t grey = 0xFF515151;
  M.mouseX = 100;  // pixel column 50
  M.mouseY = 60;

  struct Case {
    int visibility;
    bool withPointer;
    bool shown;
  };
  for (const Case& c :
       {Case{0, true, true}, Case{-1, true, false}, Case{-2, true, false}, Case{0, false, false}}) {
    SCOPED_TRACE(c.visibility);
    M.pointerVisibility = c.visibility;
    Picture picture;
    RenderScreen(M, true, c.withPointer, picture);
    int black = 0, white = 0, changed = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint32_t p = At(picture, x, y);
        if (p == grey) continue;
        ++changed;
        black += p == 0xFF000000;
        white += p == 0xFFFFFFFF;
        // An arrow about 11 pixels tall with its tip at the pointer.
        EXPECT_TRUE(x >= 50 && x < 62 && y >= 60 && y < 73) << x << "," << y;
      }
    }
    if (c.shown) {
      EXPECT_EQ(At(picture, 50, 60), 0xFF000000u);  // the tip is outlined
      EXPECT_GT(black, 10);
      EXPECT_GT(white, 10);
      EXPECT_EQ(black + white, changed);
    } else {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_EQ(M.pixels, before);
  }
}

TEST_F(RenderTest, PointerAtTheCornerIsClipped) {
  M.graphicsActive = true;
  M.pointerVisibility = 0;
  M.mouseX = 639;
  M.mouseY = 199;
  Picture picture;
  RenderScreen(M, true, true, picture);
  EXPECT_EQ(At(picture, 319, 199), 0xFF000000u);
}

// Cells of the text screen as VGA draws them: 9 x 16, the ninth column a
// copy of the eighth only for the line-drawing codes 192..223.
TEST_F(RenderTest, TextCellsAreNineByTheSixteenDotGlyph) {
  M.graphicsActive = false;
  M.cells.fill(0);
  struct Cell {
    int row, col;
    uint8_t code, attr;
    uint32_t fg, bg;
    bool ninthRepeats;
  };
  const Cell cells[] = {
      {0, 0, 'A', 0x1F, 0xFFFFFFFF, 0xFF0000AA, false},
      {3, 79, 0xC4, 0x4E, 0xFFFFFF55, 0xFFAA0000, true},   // horizontal line
      {24, 40, 0xDB, 0x02, 0xFF00AA00, 0xFF000000, true},  // full block
      {12, 7, 0xDF, 0x36, 0xFFAA5500, 0xFF00AAAA, true},   // last of the range
      {5, 5, 0xBF, 0x07, 0xFFAAAAAA, 0xFF000000, false},   // just below it
      {6, 6, 0xE0, 0x07, 0xFFAAAAAA, 0xFF000000, false},   // just above it
      {7, 7, 0xB0, 0x70, 0xFF000000, 0xFFAAAAAA, false},   // light shade
  };
  for (const Cell& c : cells) {
    const size_t i = (static_cast<size_t>(c.row) * 80 + c.col) * 2;
    M.cells[i] = c.code;
    M.cells[i + 1] = c.attr;
  }
  // A blank at the text cursor: the hardware cursor is never drawn.
  M.cells[2] = ' ';
  M.cells[3] = 0x07;
  M.cursorVisible = true;
  M.cursorRow = 1;
  M.cursorColumn = 2;
  Picture picture;
  RenderScreen(M, true, false, picture);
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 400);
  for (const Cell& c : cells) {
    SCOPED_TRACE(static_cast<int>(c.code));
    int ninthLit = 0;
    for (int y = 0; y < 16; ++y) {
      const uint8_t bits = kFont8x16[c.code * 16 + y];
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(At(picture, c.col * 9 + x, c.row * 16 + y), (bits & (0x80 >> x)) ? c.fg : c.bg);
      }
      const bool lit = c.ninthRepeats && (bits & 1);
      ninthLit += lit;
      EXPECT_EQ(At(picture, c.col * 9 + 8, c.row * 16 + y), lit ? c.fg : c.bg) << y;
    }
    if (c.ninthRepeats) {
      EXPECT_GT(ninthLit, 0);
    }
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) EXPECT_EQ(At(picture, 9 + x, y), 0xFF000000u);
  }
}

TEST_F(RenderTest, BlinkBitHidesTheForegroundInTheOffPhase) {
  M.graphicsActive = false;
  M.cells.fill(0);
  M.cells[0] = 0xDB;  // full block: every pixel foreground
  M.cells[1] = 0xCE;  // blinking yellow on red (bit 6..4 = 4)
  Picture on, off;
  RenderScreen(M, true, false, on);
  RenderScreen(M, false, false, off);
  EXPECT_EQ(At(on, 3, 8), 0xFFFFFF55u);
  EXPECT_EQ(At(off, 3, 8), 0xFFAA0000u);
  // Without the blink bit both phases look the same.
  M.cells[1] = 0x4E;
  RenderScreen(M, false, false, off);
  EXPECT_EQ(At(off, 3, 8), 0xFFFFFF55u);
}

}  // namespace
