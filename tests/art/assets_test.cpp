// The built asset files: their layout, the conventions the game reads them
// by, and a water run on a board put together from their sprites.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "artgen/validator.h"
#include "machine/machine.h"

namespace {

// Each problem starts on its own indented line, so failure output lists them one per line.
std::string Joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const auto& p : problems) out += "\n  " + p;
  return out;
}

// Loaded once per process and shared by all tests; a test that changes assets works on a copy, as
// at 542.
const artcheck::Assets& Built() {
  static const artcheck::Assets assets = artcheck::LoadAssets(TARVEN_GAME_DIR);
  return assets;
}

std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(std::filesystem::path(TARVEN_GAME_DIR) / name, std::ios::binary);
  // A file that cannot be opened reads as no bytes, so the size assertion below fails instead of
  // indexing past the end.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetFiles, HaveTheSevenByteHeaderAndTheirData) {
  struct Case {
    const char* name;
    size_t minData;
  };
  for (const Case& c :
       {Case{"TARVEN1.OVL", 64000}, Case{"TARVEN2.OVL", 64000}, Case{"TARVEN.DAT", 768}}) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = FileBytes(c.name);
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(bytes[0], 0xFD);
    // The data length sits little-endian in bytes 5 and 6, so 64000 is stored as 0x00, 0xFA.
    const size_t n = bytes[5] | (bytes[6] << 8);
    EXPECT_GE(n, c.minData);
    // The palette file (minData 768) may hold up to 1538 bytes of data; each screen file exactly
    // 64000.
    EXPECT_LE(n, c.minData == 768 ? 1538u : 64000u);  // the game's table and screen
    // Nothing may follow the declared data.
    EXPECT_EQ(bytes.size(), 7 + n);
  }
}

TEST(AssetFiles, KeepEveryConventionTheGameReliesOn) {
  EXPECT_TRUE(artcheck::CheckPalette(Built().palette).empty())
      << Joined(artcheck::CheckPalette(Built().palette));
  const auto play = artcheck::CheckPlayScreen(Built().play);
  EXPECT_TRUE(play.empty()) << Joined(play);
  const auto title = artcheck::CheckTitle(Built().title);
  EXPECT_TRUE(title.empty()) << Joined(title);
}

// Board columns are 1-based, 25 pixels apart from x 6, so BoxX(11) = 256. BoxY(5) = 90 gives the
// "screen (256,90)" expected below.
int BoxX(int c) {
  return 6 + 25 * (c - 1);
}
int BoxY(int r) {
  return 6 + 21 * (r - 1);
}
void SetPixel(artcheck::Screen& s, int x, int y, int c) {
  // The screen is row-major, with 320 bytes per row.
  s[static_cast<size_t>(y) * 320 + x] = static_cast<uint8_t>(c);
}

// A picture broken on purpose is refused, and the message names the box and
// the pixel.
TEST(Validator, RefusesABrokenPictureNamingTheBoxAndPixel) {
  struct Case {
    const char* what;
    std::function<void(artcheck::Assets&)> breakIt;
    // Every entry must appear in one single message, not spread over several.
    std::vector<std::string> mentions;
  };
  // Samples box (1,1) five pixels in, at (11,11), so breakages use the board's own colour.
  const int grass = Built().play[static_cast<size_t>(BoxY(1) + 5) * 320 + BoxX(1) + 5];
  const std::vector<Case> cases = {
      {"a bank pixel of canal piece 1's ring",
       [&](artcheck::Assets& a) { SetPixel(a.play, 4 + 5, 176, grass); },
       {"CanalSprite(1)", "bar slot 1", "pixel (5,0)", "screen (9,176)", "BankColour"}},
      {"an obstacle's corner not occupied",
       [](artcheck::Assets& a) { SetPixel(a.play, BoxX(11), BoxY(5), 153); },
       {"ObstacleSprite(1)", "box (11,5)", "screen (256,90)", "OccupiedColour"}},
      {"a blank box's corner occupied",
       [](artcheck::Assets& a) { SetPixel(a.play, BoxX(1), BoxY(1), 152); },
       {"BlankBoxSprite", "box (1,1)", "pixel (0,0)"}},
      {"a smudge on a board box",
       [](artcheck::Assets& a) { SetPixel(a.play, BoxX(3) + 7, BoxY(4) + 9, 15); },
       {"box (3,4)", "pixel (7,9)", "differs from the blank box"}},
      {"a gap in the left border",
       [&](artcheck::Assets& a) { SetPixel(a.play, 5, 50, grass); },
       {"left border", "(5,50)"}},
      {"the bar's top edge under a bottom opening of row 8",
       [&](artcheck::Assets& a) { SetPixel(a.play, BoxX(5) + 12, 174, grass); },
       {"box (5,8)", "leaks out of the board", "(118,174)"}},
      {"a bank missing inside an estate, joining two inlets",
       [&](artcheck::Assets& a) {
         // Dig a channel from the estate's left inlet to its top inlet.
         for (int x = 1; x <= 12; ++x) SetPixel(a.play, BoxX(11) + x, BoxY(7) + 10, 1);
         // Together with the loop above, this forms an L-shaped channel: across at row 10, then up
         // the middle column 12.
         for (int y = 1; y <= 10; ++y) SetPixel(a.play, BoxX(11) + 12, BoxY(7) + y, 1);
       },
       {"EstateSprite(1)", "box (11,7)", "dead end"}},
      {"the lake's outline broken on the title",
       [](artcheck::Assets& a) {
         // Recolours every colour-0 pixel in the window y < 160, 100 < x < 250.
         for (int y = 0; y < 200; ++y)
           for (int x = 0; x < 320; ++x)
             if (a.title[static_cast<size_t>(y) * 320 + x] == 0 && y < 160 && x > 100 && x < 250)
               SetPixel(a.title, x, y, 120);
       },
       {"TARVEN1.OVL", "(173,108)"}},
      {"texture inside the title's lake, which the first flood wipes",
       [](artcheck::Assets& a) { SetPixel(a.title, 160, 112, 171); },
       {"TARVEN1.OVL", "pixel (160,112)", "flat"}},
      {"a dull key-letter colour",
       [](artcheck::Assets& a) {
         // Three bytes per palette entry, so all three components of entry 198 become 10.
         a.palette[198 * 3] = a.palette[198 * 3 + 1] = a.palette[198 * 3 + 2] = 10;
       },
       {"palette entry 198"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy of the cached assets, so each case breaks only what it names.
    artcheck::Assets broken = Built();
    c.breakIt(broken);
    const std::vector<std::string> problems = artcheck::CheckAll(broken);
    ASSERT_FALSE(problems.empty());
    bool named = false;
    for (const auto& p : problems) {
      bool all = true;
      // `named` becomes true only if some single message holds every expected part.
      for (const auto& m : c.mentions) all &= p.find(m) != std::string::npos;
      named |= all;
    }
    EXPECT_TRUE(named) << "no message names all of the expected parts:" << Joined(problems);
  }
}

// The game's own path: load the play screen, cut sprites, lay a row of
// straight canals from the source to an estate, and let the water in.
TEST(WaterRun, FlowsFromTheSourceAlongTheCanalsIntoTheEstateOnly) {
  ResetMachine();
  LoadScreenImage(std::string(TARVEN_GAME_DIR) + "/TARVEN2.OVL");
  auto cut = [](int x1, int y1, int x2, int y2) {
    // Rectangles are inclusive, so (6,6)-(30,26) gives a 25 by 21 sprite, one board box.
    SpriteBuffer b = SpriteBuffer::WithRoom(BlockRoom(x2 - x1 + 1, y2 - y1 + 1));
    GrabBlock(x1, y1, x2, y2, b);
    return b;
  };
  // The horizontal straight is whichever bar piece opens left and right only.
  int straight = 0;
  for (int k = 1; k <= 11 && straight == 0; ++k) {
    // Bar slot k starts at x 4 + 28 (k - 1). A straight has colour 1 at the middle of its left and
    // right edges, but not at the middle of its top and bottom.
    const int x = 4 + 28 * (k - 1), y = 176;
    if (ReadPixel(x + 1, y + 10) == 1 && ReadPixel(x + 23, y + 10) == 1 &&
        ReadPixel(x + 12, y + 1) != 1 && ReadPixel(x + 12, y + 19) != 1)
      straight = k;
  }
  ASSERT_NE(straight, 0) << "no canal piece opens to the left and right only";
  const SpriteBuffer canal = cut(4 + 28 * (straight - 1), 176, 28 + 28 * (straight - 1), 196);
  const SpriteBuffer blank = cut(6, 6, 30, 26);
  const SpriteBuffer mark = cut(0, 97, 4, 103);
  const SpriteBuffer patch = cut(0, 10, 4, 20);
  const SpriteBuffer estate = cut(BoxX(11), BoxY(7), BoxX(11) + 24, BoxY(7) + 20);
  PutBlock(0, 93, patch);
  for (int c = 1; c <= 12; ++c)
    for (int r = 1; r <= 8; ++r) PutBlock(BoxX(c), BoxY(r), blank);
  const int row = 4;
  for (int c = 1; c <= 4; ++c) PutBlock(BoxX(c), BoxY(row), canal);
  PutBlock(BoxX(5), BoxY(row), estate);
  // Columns 6 and 7 stay blank, which cuts this canal off from the estate in column 5.
  PutBlock(BoxX(8), BoxY(row), canal);  // a canal of its own, not linked
  PutBlock(1, BoxY(row) + 7, mark);
  // Snapshot after setup and before the fill, for the check that nothing else changes.
  const auto before = M.pixels;

  // Inlets are probed 10 pixels below a box's top; for row 4 that is y 79.
  const int ys = BoxY(row) + 10;
  // The fill has to start on colour 1, or the test would say nothing about the flow.
  ASSERT_EQ(ReadPixel(8, ys), 1);
  FloodFill(8, ys, 90, 153);

  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(ReadPixel(BoxX(c) + 1, BoxY(row) + 10), 90) << "column " << c;
    EXPECT_EQ(ReadPixel(BoxX(c) + 23, BoxY(row) + 10), 90) << "column " << c;
  }
  EXPECT_EQ(ReadPixel(BoxX(5) + 1, BoxY(row) + 10), 90);  // the estate's facing inlet
  EXPECT_EQ(ReadPixel(BoxX(5) + 23, BoxY(row) + 10), 1);  // its other inlets stay dry
  EXPECT_EQ(ReadPixel(BoxX(5) + 12, BoxY(row) + 1), 1);
  EXPECT_EQ(ReadPixel(BoxX(5) + 12, BoxY(row) + 19), 1);
  EXPECT_EQ(ReadPixel(BoxX(8) + 1, BoxY(row) + 10), 1);  // the lone canal stays dry
  EXPECT_EQ(ReadPixel(3, ys), 90);                       // the sluice is open
  // Nothing outside the source mark, the four canals and the estate changed.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // The region runs from x 1 up to BoxX(6) = 131 and from y 69 up to BoxY(5) = 90, both
      // exclusive.
      const bool inside = (x >= 1 && x < BoxX(6) && y >= BoxY(row) && y < BoxY(row + 1));
      if (!inside) {
        // ASSERT stops at the first stray pixel, instead of reporting up to 64000 failures.
        ASSERT_EQ(ReadPixel(x, y), before[static_cast<size_t>(y) * 320 + x]) << x << "," << y;
      }
    }
}

}  // namespace
