// Printing on both screens and direct text output into the text screen.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "machine/font.h"
#include "machine/machine.h"

namespace {

using fake::MachineTest;

using fake::CellAttr;
using fake::CellChar;

// VGA blinks 16 frames on and 16 off at 70 frames a second; the next turn is
// exactly where the phase changes, so a host sleeping until it never wakes
// a nanosecond early and sees the old phase.
TEST(TextBlink, TurnsEvery16FramesAndNextTurnIsExact) {
  EXPECT_TRUE(TextBlinkOn(0));
  EXPECT_TRUE(TextBlinkOn(228'571'427));
  EXPECT_FALSE(TextBlinkOn(228'571'428));
  EXPECT_FALSE(TextBlinkOn(457'142'856));
  EXPECT_TRUE(TextBlinkOn(457'142'857));
  for (const int64_t ns :
       {int64_t{0}, int64_t{1}, kBlinkCycleNs / 2 - 1, kBlinkCycleNs / 2, kBlinkCycleNs - 1,
        kBlinkCycleNs, 7 * kBlinkCycleNs + 3, int64_t{3600} * kNsPerSecond}) {
    const int64_t turn = NextTextBlinkTurn(ns);
    ASSERT_GT(turn, ns);
    EXPECT_EQ(TextBlinkOn(turn - 1), TextBlinkOn(ns)) << ns;
    EXPECT_NE(TextBlinkOn(turn), TextBlinkOn(ns)) << ns;
  }
}

// True when the 8 x 8 cell shows the glyph of `code` in `ink` on colour 0.
bool CellShows(int row, int col, uint8_t code, int ink) {
  for (int line = 0; line < 8; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool set = (kFont8x8[code * 8 + line] & (0x80 >> bit)) != 0;
      if (ReadPixel((col - 1) * 8 + bit, (row - 1) * 8 + line) != (set ? ink : 0)) return false;
    }
  }
  return true;
}

TEST_F(MachineTest, GlyphsAreThoseOfCodePage437) {
  // A few glyphs that tell the code page: full block, cent, the right guillemet.
  for (int line = 0; line < 8; ++line) EXPECT_EQ(kFont8x8[219 * 8 + line], 0xFF);
  EXPECT_NE(kFont8x8[155 * 8 + 0] & 0x18, 0);  // the cent's stroke above the c
  EXPECT_EQ(kFont8x8[' ' * 8 + 3], 0);
  EXPECT_NE(kFont8x8['A' * 8 + 3], 0);
  for (int line = 0; line < 16; ++line) EXPECT_EQ(kFont8x16[219 * 16 + line], 0xFF);
}

TEST_F(MachineTest, PrintAtOnTheGraphicsScreenRepaintsWholeCells) {
  SetGraphicsMode();
  FillBox(0, 0, 319, 199, 7);
  PrintAt(1, 39, "00");
  EXPECT_TRUE(CellShows(1, 39, '0', 15));
  EXPECT_TRUE(CellShows(1, 40, '0', 15));
  EXPECT_EQ(ReadPixel(303, 0), 7);  // the cell before is untouched
  EXPECT_EQ(ReadPixel(304, 8), 7);  // and the row below
  EXPECT_EQ(M.cursorRow, 2);
  EXPECT_EQ(M.cursorColumn, 1);

  PrintAt(5, 3, "A ", false);
  EXPECT_TRUE(CellShows(5, 3, 'A', 15));
  EXPECT_TRUE(CellShows(5, 4, ' ', 15));  // a blank erases its cell to 0
  EXPECT_EQ(M.cursorRow, 5);
  EXPECT_EQ(M.cursorColumn, 5);
  Print("B");
  EXPECT_TRUE(CellShows(5, 5, 'B', 15));
  EXPECT_EQ(M.cursorRow, 6);
}

TEST_F(MachineTest, PrintAtOnTheTextScreenWritesCharacterAndColour) {
  SetTextColour(14, 1);
  PrintAt(24, 79, "OK", false);
  EXPECT_EQ(CellChar(24, 79), 'O');
  EXPECT_EQ(CellChar(24, 80), 'K');
  EXPECT_EQ(CellAttr(24, 80), 0x1E);
  EXPECT_EQ(CellAttr(24, 78), 7);
  EXPECT_EQ(M.cursorColumn, 81);
  PrintAt(25, 1, "LAST", false);  // the last row is fine without a line end
  EXPECT_EQ(CellChar(25, 4), 'T');
}

TEST_F(MachineTest, PrintOffTheGridStopsTheProgram) {
  struct Case {
    bool graphics;
    int row, col;
    std::string text;
    bool lineEnd;
  };
  const Case cases[] = {
      {true, 0, 1, "A", false},  {true, 26, 1, "A", false},     {true, 1, 0, "A", false},
      {true, 1, 41, "A", false}, {true, 1, 39, "ABC", false},   {true, 25, 1, "A", true},
      {false, 1, 81, "", false}, {false, 3, 78, "ABCD", false}, {false, 25, 10, "", true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    if (c.graphics) SetGraphicsMode();
    EXPECT_THROW(PrintAt(c.row, c.col, c.text, c.lineEnd), ProgramEnd)
        << c.row << "," << c.col << " \"" << c.text << "\"";
    EXPECT_EQ(fake::host.fatals.size(), 1u);
  }
  fake::Reset();
  PrintAt(1, 80, "X", false);
  EXPECT_THROW(Print("Y"), ProgramEnd);  // the cursor stands behind the last column
}

TEST_F(MachineTest, TextAttrExamples) {
  struct Case {
    int fg, bg, attr;
  };
  for (const Case& c :
       {Case{14, 1, 30}, Case{15, 4, 79}, Case{16 + 4, 0, 132}, Case{7, 9, 151}, Case{7, 8, 135}}) {
    EXPECT_EQ(TextAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
  }
}

TEST_F(MachineTest, PutTextAttrContinuesOnTheNextRow) {
  PutTextAttr("HELLO", 1, 78, 0x4F, 0, 1);
  EXPECT_EQ(CellChar(1, 78), 'H');
  EXPECT_EQ(CellChar(1, 80), 'L');
  EXPECT_EQ(CellChar(2, 1), 'L');
  EXPECT_EQ(CellChar(2, 2), 'O');
  EXPECT_EQ(CellAttr(2, 2), 0x4F);
  EXPECT_EQ(CellChar(2, 3), ' ');
  EXPECT_EQ(CellAttr(2, 3), 7);
  EXPECT_EQ(CellAttr(1, 77), 7);
  EXPECT_EQ(M.cursorRow, 1);  // the cursor does not move
  EXPECT_EQ(M.cursorColumn, 1);
}

TEST_F(MachineTest, PutTextTakesTheColoursAlreadyThere) {
  FillTextBox(3, 5, 4, 6, 8, 0, 0);
  PutText("ab", 3, 6, 0, 0);
  EXPECT_EQ(CellChar(3, 6), 'a');
  EXPECT_EQ(CellAttr(3, 6), 8);
  EXPECT_EQ(CellChar(3, 7), 'b');
  EXPECT_EQ(CellAttr(3, 7), 7);
}

TEST_F(MachineTest, FillTextBoxRecoloursExactlyItsCells) {
  PutTextAttr(std::string(80 * 25, 'x'), 1, 1, 0x12, 0, 0);
  FillTextBox(3, 5, 4, 6, 8, 0, 0);
  int recoloured = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(CellChar(row, col), 'x');
      if (CellAttr(row, col) == 8) {
        ++recoloured;
        EXPECT_TRUE(row >= 3 && row <= 4 && col >= 5 && col <= 6) << row << "," << col;
      }
    }
  }
  EXPECT_EQ(recoloured, 4);
}

TEST_F(MachineTest, EmptyTextChangesNothing) {
  const auto cells = M.cells;
  const uint64_t version = M.screenVersion;
  PutTextAttr("", 25, 80, 0x70, 0, 0);
  PutText("", 1, 1, 0, 0);
  EXPECT_EQ(M.cells, cells);
  EXPECT_EQ(M.screenVersion, version);
}

// The eight pages are real memory 4,096 bytes apart, and cells keep a stride
// of 80: a box past column 80 goes on at the next row's first columns.
TEST_F(MachineTest, TextPagesAreMemoryBehindTheShownPage) {
  const auto shown = M.cells;
  PutTextAttr("AB", 1, 1, 0x1E, 3, 0);
  PutText("Z", 25, 80, 7, 1);
  FillTextBox(1, 79, 2, 82, 0x4F, 2, 0);
  EXPECT_EQ(M.cells, shown);  // only page 0 is shown
  EXPECT_EQ(TextMemory(3 * 4096), 'A');
  EXPECT_EQ(TextMemory(3 * 4096 + 1), 0x1E);
  EXPECT_EQ(TextMemory(3 * 4096 + 2), 'B');
  EXPECT_EQ(TextMemory(7 * 4096 + 1999 * 2), 'Z');
  for (int cell = 0; cell < 2000; ++cell) {
    const bool inBox = (cell >= 78 && cell <= 81) || (cell >= 158 && cell <= 161);
    EXPECT_EQ(TextMemory(2 * 4096 + cell * 2 + 1), inBox ? 0x4F : 0) << cell;
    EXPECT_EQ(TextMemory(2 * 4096 + cell * 2), 0) << cell;
  }

  FillTextBox(3, 80, 3, 81, 0x70, 0, 0);  // on the shown page as well
  EXPECT_EQ(CellAttr(3, 80), 0x70);
  EXPECT_EQ(CellAttr(4, 1), 0x70);
  EXPECT_EQ(CellAttr(4, 2), 7);
  EXPECT_EQ(CellChar(4, 1), ' ');
}

TEST_F(MachineTest, DirectOutputPastTheTextMemoryStopsTheProgram) {
  // The last byte of page 7 is 48 cells behind its last shown cell.
  PutText(std::string(49, 'q'), 25, 80, 7, 0);
  EXPECT_EQ(TextMemory(8 * 4096 - 2), 'q');
  EXPECT_THROW(PutText(std::string(50, 'q'), 25, 80, 7, 0), ProgramEnd);
  EXPECT_THROW(PutTextAttr("A", 0, 80, 7, 0, 0), ProgramEnd);
  EXPECT_THROW(PutTextAttr("A", 1, 1, 7, 8, 0), ProgramEnd);
  EXPECT_THROW(PutText("A", 1, 1, -1, 0), ProgramEnd);
  struct Box {
    int top, left, bottom, right, page;
  };
  for (const Box& b :
       {Box{0, 1, 2, 2, 0}, Box{1, 0, 2, 2, 0}, Box{5, 1, 4, 2, 0}, Box{1, 2, 1, 1, 0},
        Box{1, 1, 1, 256, 1}, Box{1, 1, 1, 1, 8}, Box{25, 1, 27, 1, 7}}) {
    EXPECT_THROW(FillTextBox(b.top, b.left, b.bottom, b.right, 7, b.page, 0), ProgramEnd)
        << b.top << "," << b.left << "," << b.bottom << "," << b.right << " p" << b.page;
  }
  EXPECT_THROW(TextMemory(8 * 4096), ProgramEnd);
}

}  // namespace
