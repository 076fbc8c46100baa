// The graphics and text screens: mode switches, blocks, boxes, pixels, asset
// pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

using fake::MachineTest;

using fake::CellAttr;
using fake::CellChar;

// Writes straight into M.pixels with rows 320 bytes apart and no bounds check. Each pixel is (x ×
// 7 + y × 13) % 5 × 50: (1, 0) gives 7 % 5 = 2, so 100, and (0, 1) gives 3, so 150. Horizontal and
// vertical neighbours always differ, so a copy one pixel off fails the comparisons.
void DrawPattern(int left, int top, int w, int h) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      M.pixels[(top + y) * 320 + left + x] = static_cast<uint8_t>((x * 7 + y * 13) % 5 * 50);
    }
  }
}

// CellChar and CellAttr count rows 1 to 25 and columns 1 to 80 from 1.
TEST_F(MachineTest, TheProgramStartsOnABlankTextScreen) {
  EXPECT_FALSE(M.graphicsActive);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(CellChar(row, col), ' ');
      ASSERT_EQ(CellAttr(row, col), 7);
    }
  }
}

TEST_F(MachineTest, SetGraphicsModeFromTextResetsScreenPaletteCursorAndColour) {
  // Setting these first lets the checks below prove that the switch resets them; host.modes holds
  // one entry per host switch, true for graphics.
  M.pixels[500] = 9;
  M.palette[3] = 1;
  M.cursorRow = 5;
  SetGraphicsMode();
  EXPECT_TRUE(M.graphicsActive);
  EXPECT_EQ(fake::host.modes, std::vector<bool>{true});
  EXPECT_EQ(M.pixels[500], 0);
  EXPECT_EQ(M.cursorRow, 1);
  EXPECT_EQ(M.cursorColumn, 1);
  EXPECT_EQ(M.textColour, 15);
  // The standard VGA colours: text blue, white, the grey ramp's ends, the first hue.
  const auto rgb = [](int i) {
    // The three six-bit components of entry i start at byte i × 3.
    return std::vector<int>{M.palette[i * 3], M.palette[i * 3 + 1], M.palette[i * 3 + 2]};
  };
  EXPECT_EQ(rgb(1), (std::vector<int>{0, 0, 42}));
  EXPECT_EQ(rgb(6), (std::vector<int>{42, 21, 0}));
  EXPECT_EQ(rgb(15), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(rgb(16), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgb(31), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(rgb(32), (std::vector<int>{0, 0, 63}));
  EXPECT_EQ(rgb(40), (std::vector<int>{63, 0, 0}));
  EXPECT_EQ(rgb(255), (std::vector<int>{0, 0, 0}));
}

TEST_F(MachineTest, SetGraphicsModeWhileActiveKeepsEverything) {
  SetGraphicsMode();
  std::array<uint8_t, 768> palette{};
  // The values i % 64 already fit in six bits, so the loaded palette must equal this array byte
  // for byte.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i % 64);
  LoadPalette(palette.data());
  DrawPattern(0, 0, 320, 200);
  PrintAt(3, 4, "AB", false);
  const auto pixels = M.pixels;
  // An unchanged screenVersion and a single host.modes entry show that the repeated switch did
  // nothing.
  const uint64_t version = M.screenVersion;
  SetGraphicsMode();
  EXPECT_EQ(M.pixels, pixels);
  EXPECT_EQ(M.palette, palette);
  EXPECT_EQ(M.cursorRow, 3);
  EXPECT_EQ(M.cursorColumn, 6);
  EXPECT_EQ(M.screenVersion, version);
  EXPECT_EQ(fake::host.modes.size(), 1u);
}

TEST_F(MachineTest, SetTextModeBlanksTheCellsWithAttributeSeven) {
  SetGraphicsMode();
  // Cells interleave a character byte and an attribute byte, so these two writes spoil the first
  // cell.
  M.cells[0] = 'X';
  M.cells[1] = 0x1F;
  SetTextMode();
  EXPECT_FALSE(M.graphicsActive);
  EXPECT_EQ(CellChar(1, 1), ' ');
  EXPECT_EQ(CellAttr(1, 1), 7);
  EXPECT_EQ(M.textColour, 7);
  EXPECT_EQ(fake::host.modes, (std::vector<bool>{true, false}));
  SetTextMode();
  EXPECT_EQ(fake::host.modes.size(), 2u);
}

TEST_F(MachineTest, LoadPaletteKeepsSixBits) {
  std::array<uint8_t, 768> table{};
  // There are 256 entries of 3 components, each set to 0xFF, and every one must read back as 63.
  table.fill(0xFF);
  LoadPalette(table.data());
  for (uint8_t v : M.palette) ASSERT_EQ(v, 63);
}

TEST_F(MachineTest, ClearScreenOnTheTextScreenTakesTheTextColour) {
  PrintAt(10, 10, "HELLO");
  // Foreground 7 on background 1 makes attribute 0x17, with the background in the high nibble and
  // the foreground in the low one.
  SetTextColour(7, 1);
  ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(CellChar(row, col), ' ');
      ASSERT_EQ(CellAttr(row, col), 0x17);
    }
  }
  EXPECT_EQ(M.cursorRow, 1);
  EXPECT_EQ(M.cursorColumn, 1);
}

TEST_F(MachineTest, SetTextColourAttributes) {
  struct Case {
    int fg, bg, attr;
  };
  // Background 9 keeps only its low three bits, giving 0x10, and foreground 20 gives the blink bit
  // 0x80 plus 4; the pair 15, 15 likewise gives 0x7F.
  for (const Case& c :
       {Case{7, 1, 0x17}, Case{7, 0, 7}, Case{20, 9, 0x80 + 0x10 + 4}, Case{15, 15, 0x7F}}) {
    SetTextColour(c.fg, c.bg);
    EXPECT_EQ(M.textColour, c.attr) << c.fg << "," << c.bg;
  }
  EXPECT_THROW(SetTextColour(32, 0), ProgramEnd);
  EXPECT_THROW(SetTextColour(7, 16), ProgramEnd);
}

// --- Blocks ---------------------------------------------------------------------

TEST_F(MachineTest, GrabBlockTakesTheSameBlockFromAnyCornerOrder) {
  SetGraphicsMode();
  DrawPattern(0, 0, 320, 200);
  struct Corners {
    int x1, y1, x2, y2;
  };
  SpriteBuffer reference = SpriteBuffer::WithRoom(BlockRoom(6, 6));
  GrabBlock(5, 15, 10, 20, reference);
  EXPECT_EQ(reference.Width(), 6);
  EXPECT_EQ(reference.Height(), 6);
  // The header holds 6 × 8 = 48 as a low byte and then a high byte of 0, followed by the 6 rows in
  // byte 2.
  EXPECT_EQ(reference.bytes[0], 48);  // the width in bits
  EXPECT_EQ(reference.bytes[1], 0);
  EXPECT_EQ(reference.bytes[2], 6);
  // Pixels follow the 4-byte header row by row. Offset 4 + 6 × 2 + 3 is block row 2, column 3,
  // which is screen pixel (5 + 3, 15 + 2) = (8, 17).
  EXPECT_EQ(reference.bytes[4 + 6 * 2 + 3], M.pixels[17 * 320 + 8]);
  for (const Corners& c :
       {Corners{10, 20, 5, 15}, Corners{5, 20, 10, 15}, Corners{10, 15, 5, 20}}) {
    SpriteBuffer b = SpriteBuffer::WithRoom(BlockRoom(6, 6));
    GrabBlock(c.x1, c.y1, c.x2, c.y2, b);
    EXPECT_EQ(b.bytes, reference.bytes) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(MachineTest, PutBlockReplacesEveryPixelColourZeroIncluded) {
  SetGraphicsMode();
  DrawPattern(0, 0, 25, 21);
  SpriteBuffer b = SpriteBuffer::WithRoom(BlockRoom(25, 21) + 10);
  GrabBlock(0, 0, 24, 20, b);
  FillBox(0, 0, 319, 199, 77);
  // 295 + 25 = 320 and 179 + 21 = 200, so no column or row is left over.
  PutBlock(295, 179, b);  // exactly into the bottom right corner
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 25; ++x) {
      ASSERT_EQ(ReadPixel(295 + x, 179 + y), b.bytes[4 + y * 25 + x]) << x << "," << y;
    }
  }
  // The pattern's first pixel is colour 0, so the next check shows that colour 0 is copied, not
  // skipped.
  ASSERT_EQ(b.bytes[4], 0);
  EXPECT_EQ(ReadPixel(295, 179), 0);  // the block's colour 0 put over 77
  EXPECT_EQ(ReadPixel(294, 179), 77);
  EXPECT_EQ(ReadPixel(295, 178), 77);
}

TEST_F(MachineTest, BlockMisuseStopsTheProgram) {
  SetGraphicsMode();
  SpriteBuffer b = SpriteBuffer::WithRoom(BlockRoom(6, 6));
  GrabBlock(0, 0, 5, 5, b);
  struct Put {
    int x, y;
  };
  // A 6 × 6 block at x 315 would reach column 320, and at y 195 it would reach row 200, one past
  // each edge.
  for (const Put& p : {Put{315, 0}, Put{0, 195}, Put{-1, 0}, Put{0, -1}}) {
    EXPECT_THROW(PutBlock(p.x, p.y, b), ProgramEnd) << p.x << "," << p.y;
  }
  SpriteBuffer small = SpriteBuffer::WithRoom(BlockRoom(6, 6) - 1);
  EXPECT_THROW(GrabBlock(0, 0, 5, 5, small), ProgramEnd);
  EXPECT_THROW(GrabBlock(315, 0, 320, 5, b), ProgramEnd);
  EXPECT_THROW(GrabBlock(-1, 0, 4, 5, b), ProgramEnd);
  EXPECT_THROW(PutBlock(0, 0, SpriteBuffer{}), ProgramEnd);
  // Each of the eight refusals adds exactly one fatal report.
  EXPECT_EQ(fake::host.fatals.size(), 8u);
}

// Points just past each edge read -1, while both corners read the fill.
TEST_F(MachineTest, ReadPixelOffTheScreenGivesMinusOne) {
  SetGraphicsMode();
  FillBox(0, 0, 319, 199, 200);
  struct Point {
    int x, y, value;
  };
  for (const Point& p : {Point{320, 0, -1}, Point{0, -1, -1}, Point{-1, 5, -1}, Point{5, 200, -1},
                         Point{319, 199, 200}, Point{0, 0, 200}}) {
    EXPECT_EQ(ReadPixel(p.x, p.y), p.value) << p.x << "," << p.y;
  }
}

TEST_F(MachineTest, FillBoxClipsToTheScreen) {
  SetGraphicsMode();
  // The corners are put in order and clipped, leaving x 0..2 and y 0..3 set.
  FillBox(2, 3, -5, -5, 7);  // corners in any order, partly off the screen
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(ReadPixel(x, y), (x <= 2 && y <= 3) ? 7 : 0) << x << "," << y;
  }
  const auto before = M.pixels;
  FillBox(320, 0, 400, 10, 9);
  FillBox(0, -10, 10, -1, 9);
  EXPECT_EQ(M.pixels, before);
  // 260 % 256 = 4, and the box clipped to 318..319 × 198..199 still reaches the last pixel.
  FillBox(318, 198, 330, 210, 256 + 4);  // colours are taken modulo 256
  EXPECT_EQ(ReadPixel(319, 199), 4);
}

// --- Asset pictures --------------------------------------------------------------

class AssetTest : public MachineTest {
 protected:
  // The directory name joins the run's random seed and the test name so that tests do not share
  // files; TearDown deletes the whole directory.
  void SetUp() override {
    MachineTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("tarven-asset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // An asset file: header claiming n data bytes, then `actual` bytes k % 251.
  std::string Write(const std::string& name, size_t n, size_t actual) {
    // The header is 0xFD, four zero bytes, then n low byte first, seven bytes in all, so n must
    // stay below 65,536. With byte k set to k % 251, pixel (0, 1) gets 320 % 251 = 69, not the 0
    // of (0, 0).
    std::string bytes = {
        '\xFD', 0, 0, 0, 0, static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
    for (size_t k = 0; k < actual; ++k) bytes.push_back(static_cast<char>(k % 251));
    const std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

TEST_F(AssetTest, LoadScreenImagePutsDataBytesRowByRow) {
  SetGraphicsMode();
  FillBox(0, 0, 319, 199, 99);
  // The 1000 bytes fill rows 0 to 2 (960 bytes) and 40 pixels of row 3, so byte 999 lands at (39,
  // 3).
  LoadScreenImage(Write("PART.OVL", 1000, 1000));
  EXPECT_EQ(ReadPixel(0, 0), 0);
  EXPECT_EQ(ReadPixel(319, 0), 319 % 251);
  EXPECT_EQ(ReadPixel(0, 1), 320 % 251);
  EXPECT_EQ(ReadPixel(39, 3), 999 % 251);
  EXPECT_EQ(ReadPixel(40, 3), 99);  // the rest of the screen stays
  EXPECT_EQ(ReadPixel(0, 4), 99);
}

TEST_F(AssetTest, LoadScreenImageIgnoresBytesBehindTheScreen) {
  SetGraphicsMode();
  // Only the first 64,000 of the 65,000 bytes fit in 320 × 200, and byte 63,999 is the last pixel.
  LoadScreenImage(Write("BIG.OVL", 65000, 65000));
  EXPECT_EQ(ReadPixel(319, 199), 63999 % 251);
}

TEST_F(AssetTest, LoadScreenImageIntoATable) {
  std::array<uint8_t, 1538> table{};
  LoadScreenImage(Write("PAL.DAT", 768, 768), table.data(), table.size());
  EXPECT_EQ(table[767], 767 % 251);
  EXPECT_EQ(table[768], 0);
  // DOS's end-of-file mark behind the data block is no damage, and not read.
  std::string marked = ReadBytes(Write("MARKED.DAT", 768, 768)) + '\x1A';
  const std::string path = (dir_ / "MARKED.DAT").string();
  std::ofstream(path, std::ios::binary) << marked;
  table.fill(0);
  LoadScreenImage(path, table.data(), table.size());
  EXPECT_EQ(table[767], 767 % 251);
  EXPECT_EQ(table[768], 0);
}

TEST_F(AssetTest, BadAssetFilesStopTheProgram) {
  std::array<uint8_t, 768> table{};
  EXPECT_THROW(LoadScreenImage(Write("SHORT.OVL", 1000, 999)), ProgramEnd);
  // A header length smaller than the data: the file is damaged, not cut short.
  EXPECT_THROW(LoadScreenImage(Write("LONG.OVL", 1000, 1001)), ProgramEnd);
  EXPECT_THROW(LoadScreenImage(Write("LONGER.OVL", 1000, 1002)), ProgramEnd);
  EXPECT_THROW(LoadScreenImage((dir_ / "NONE.OVL").string()), ProgramEnd);
  EXPECT_THROW(LoadScreenImage(Write("PAL.DAT", 769, 769), table.data(), table.size()), ProgramEnd);
  {
    const std::string path = (dir_ / "TINY.OVL").string();
    // Streaming a char pointer stops at the first NUL, so the file holds the single byte 0xFD,
    // short of the seven-byte header.
    std::ofstream(path, std::ios::binary) << "\xFD\x00";
    EXPECT_THROW(LoadScreenImage(path), ProgramEnd);
  }
  // Index 1 is the second refusal, the one for LONG.OVL.
  ASSERT_EQ(fake::host.fatals.size(), 6u);
  EXPECT_NE(fake::host.fatals[1].find("LONG.OVL is damaged: its header gives 1000 data bytes, it "
                                      "holds 1001"),
            std::string::npos)
      << fake::host.fatals[1];
}

}  // namespace
