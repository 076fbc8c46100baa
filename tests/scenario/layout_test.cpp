// Level layouts: where the draws put the estates, obstacles, lakes and the
// source, and what a later level of the same game redraws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "scenario_helpers.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

int Draw(int n, int base) {
  return INT(Random() * static_cast<float>(n)) + base;
}

// The seconds TimeOfDay gives at a moment of the run: the time of day is
// the script's clock plus the virtual time, rounded to the nearest second.
int SecondsAt(double clockMs, double virtualMs) {
  const double ms = clockMs + virtualMs;
  const auto whole = static_cast<long long>(std::floor(ms / 1000));
  const auto hundredths = static_cast<long long>(std::floor(ms / 10)) % 100;
  return static_cast<int>((whole + (hundredths >= 50 ? 1 : 0)) % 60);
}

// The board as the draws of the first level leave it: for each box the
// sample box of the play-screen picture it shows.
struct ExpectedLayout {
  std::array<std::array<Sample, 9>, 13> shows{};
  int sourceRow = 0;
  int estateColumn = 0, estateRow = 0;
};

ExpectedLayout FirstLevelLayout(int seconds) {
  ExpectedLayout layout;
  for (auto& column : layout.shows) column.fill(kBlankBox);
  // Which boxes show a channel at a midpoint, as the pictures put there do.
  std::array<std::array<bool, 10>, 14> opening{};
  const auto put = [&](int c, int r, Sample sample) {
    layout.shows[c][r] = sample;
    opening[c][r] = Count(SidesIn(PlayScreenPicture(), BoxX(sample.column), BoxY(sample.row),
                                  kChannelColour)) > 0;
  };

  ResetMachine();
  for (int pass = 1; pass <= 10; ++pass) Random();  // the title's colours
  Randomize(seconds);
  const int picture = Draw(4, 1);
  layout.estateRow = Draw(4, 3);
  layout.estateColumn = Draw(2, 9);
  put(layout.estateColumn, layout.estateRow, kEstateBox[picture]);

  for (int placed = 0; placed < 2;) {
    const int c = Draw(9, 2);
    const int r = Draw(5, 2);
    if (opening[c][r] || opening[c][r - 1] || opening[c][r + 1] || opening[c - 1][r] ||
        opening[c + 1][r]) {
      continue;
    }
    put(c, r, kObstacleBox[Draw(2, 1)]);
    ++placed;
  }
  for (;;) {
    const int c = Draw(10, 2);
    const int r = Draw(8, 1);
    if (opening[c][r]) continue;
    put(c, r, kLakeBox);
    break;
  }
  Randomize(seconds);
  layout.sourceRow = Draw(8, 1);
  return layout;
}

class FirstLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(FirstLevel, IsLaidOutWhereTheDrawsPutIt) {
  const std::string clock = GetParam();
  const fs::path dir = harness::MakeGameDir();
  const RunResult run = harness::RunScript(dir, ToFirstLevel(clock) + "wait 1s\ndump layout.dmp\n");
  const GraphicsDump dump = harness::ReadGraphicsDump(dir / "layout.dmp");

  const int h = std::stoi(clock.substr(0, 2));
  const int m = std::stoi(clock.substr(3, 2));
  const double s = std::stod(clock.substr(6));
  const double clockMs = ((h * 60 + m) * 60 + s) * 1000;
  const double keyAt = TimeOfNth(run, "> key n");
  ASSERT_GE(keyAt, 0);
  const ExpectedLayout expected = FirstLevelLayout(SecondsAt(clockMs, keyAt));

  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      EXPECT_TRUE(BoxShows(dump, c, r, expected.shows[c][r])) << "box " << c << "," << r;
    }
  }
  EXPECT_EQ(SourceRowOf(dump), expected.sourceRow);
  EXPECT_GE(expected.estateColumn, 9);
  EXPECT_GE(expected.estateRow, 3);
  EXPECT_LE(expected.estateRow, 6);

  // Read back from the screen alone: no obstacle on or beside the estate.
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      if (ContentOf(dump, c, r) != Content::kObstacle) continue;
      EXPECT_GT(std::abs(c - expected.estateColumn) + std::abs(r - expected.estateRow), 1)
          << "obstacle at " << c << "," << r;
      EXPECT_GE(c, 2);
      EXPECT_LE(c, 10);
    }
  }
  // The first level of a game offers all eleven pieces; the gauge is whole.
  EXPECT_TRUE(SameBlock(dump, 1, 174, PlayScreenPicture(), 1, 174, 317, 25));
  EXPECT_TRUE(SameBlock(dump, 308, 12, PlayScreenPicture(), 308, 12, 10, 159));
}

// Clocks whose draws put obstacles beside the estate before they find a place.
INSTANTIATE_TEST_SUITE_P(Layouts, FirstLevel,
                         ::testing::Values("12:00:03.80", "08:15:08.70", "23:59:37.40"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = "At";
                           for (const char c : param.param) {
                             if (c >= '0' && c <= '9') name += c;
                           }
                           return name;
                         });

// Where the table of a level puts one estate: the pictures it may show and
// the rows and columns it may stand in.
struct EstateRule {
  int pictureFrom, pictureTo;
  int rowFrom, rowTo;
  int columnFrom, columnTo;
};

struct LevelRule {
  int level;
  std::vector<EstateRule> estates;
};

const std::vector<LevelRule>& LaterLevelRules() {
  static const EstateRule west{1, 2, 2, 5, 5, 6};
  static const std::vector<LevelRule> rules{
      {3, {west, {3, 4, 3, 6, 9, 10}}},
      {4, {west, {3, 3, 3, 6, 9, 10}, {4, 4, 2, 3, 2, 2}}},
      {5, {{1, 1, 2, 5, 5, 6}, {3, 3, 3, 6, 9, 10}, {4, 4, 2, 3, 2, 2}, {2, 2, 6, 7, 12, 12}}},
      {6, {{1, 1, 2, 5, 5, 6}, {3, 3, 3, 6, 9, 10}, {4, 4, 2, 3, 2, 2}, {2, 2, 6, 7, 12, 12}}},
  };
  return rules;
}

// Where each kind of picture stands on a board read back from the screen.
struct BoardCensus {
  std::vector<std::array<int, 2>> estates, obstacles, lakes;
  int others = 0;
};

BoardCensus TakeCensus(const GraphicsDump& dump) {
  BoardCensus census;
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      switch (ContentOf(dump, c, r)) {
        case Content::kEstate:
          census.estates.push_back({c, r});
          break;
        case Content::kObstacle:
          census.obstacles.push_back({c, r});
          break;
        case Content::kLake:
          census.lakes.push_back({c, r});
          break;
        case Content::kBlank:
          break;
        default:
          ++census.others;
          break;
      }
    }
  }
  return census;
}

TEST(LaterLevels, EstatesObstaclesAndLakesStandWhereTheirLevelPutsThem) {
  const fs::path dir = harness::MakeGameDir();
  // Each level ended at once with the space bar, then C in the menu.
  std::string script = ToFirstLevel("15:42:17.60");
  for (int level = 1; level <= 6; ++level) {
    script += "wait 2100ms\n";
    if (level >= 3) script += "dump level" + std::to_string(level) + ".dmp\n";
    if (level < 6) script += "key space\nidle\nkey x\nidle\nkey c\n";
  }
  const RunResult run = harness::RunScript(dir, script);
  ASSERT_TRUE(run.Find("fatal").empty()) << run.errors;

  for (const LevelRule& rule : LaterLevelRules()) {
    SCOPED_TRACE("level " + std::to_string(rule.level));
    const GraphicsDump dump =
        harness::ReadGraphicsDump(dir / ("level" + std::to_string(rule.level) + ".dmp"));
    const BoardCensus census = TakeCensus(dump);
    const auto& estates = census.estates;
    for (const auto& [c, r] : census.obstacles) {
      EXPECT_TRUE(c >= 2 && c <= 10 && r >= 2 && r <= 6) << "obstacle " << c << "," << r;
    }
    for (const auto& [c, r] : census.lakes) {
      EXPECT_TRUE(c >= 2 && c <= 11) << "lake " << c << "," << r;
    }
    EXPECT_EQ(census.others, 0);
    // A later obstacle or lake may cover an earlier one, never an estate.
    EXPECT_GE(census.obstacles.size(), 1u);
    EXPECT_LE(census.obstacles.size(), static_cast<size_t>(2 * rule.level));
    EXPECT_GE(census.lakes.size(), 1u);
    EXPECT_LE(census.lakes.size(), 2u);
    ASSERT_EQ(estates.size(), rule.estates.size());

    // Every estate of the table stands in its rows and columns with its picture.
    for (const EstateRule& want : rule.estates) {
      int matches = 0;
      for (const auto& [c, r] : estates) {
        bool picture = false;
        for (int p = want.pictureFrom; p <= want.pictureTo; ++p) {
          picture = picture || BoxShows(dump, c, r, kEstateBox[p]);
        }
        matches += picture && r >= want.rowFrom && r <= want.rowTo && c >= want.columnFrom &&
                           c <= want.columnTo
                       ? 1
                       : 0;
      }
      EXPECT_EQ(matches, 1) << "estate in columns " << want.columnFrom << ".." << want.columnTo;
    }
    // No obstacle on or beside an estate.
    for (const auto& [ec, er] : estates) {
      for (const auto& [c, r] : census.obstacles) {
        EXPECT_GT(std::abs(c - ec) + std::abs(r - er), 1) << "obstacle at " << c << "," << r;
      }
    }
    EXPECT_NE(SourceRowOf(dump), 0);
  }
}

bool InRegion(int x, int y) {
  const bool board = x >= 6 && x <= 305 && y >= 6 && y <= 173;
  const bool bar = x >= 1 && x <= 317 && y >= 174 && y <= 198;
  const bool gauge = x >= 308 && x <= 317 && y >= 12 && y <= 170;
  const bool border = x >= 0 && x <= 5 && y >= 5 && y <= 170;
  return board || bar || gauge || border;
}

TEST(SecondLevel, RedrawsOnlyBoardBarGaugeAndLeftBorder) {
  const fs::path dir = harness::MakeGameDir();
  // Level 1 ended at once, its evaluation and the menu, then C.
  harness::RunScript(dir, ToFirstLevel("10:20:30.40") +
                              "wait 2500ms\nkey space\nidle\nkey x\nidle\ndump menu.dmp\nkey c\n"
                              "wait 1s\ndump level2.dmp\n");
  const GraphicsDump menu = harness::ReadGraphicsDump(dir / "menu.dmp");
  const GraphicsDump level = harness::ReadGraphicsDump(dir / "level2.dmp");

  int changedOutside = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (!InRegion(x, y) && menu.Pixel(x, y) != level.Pixel(x, y)) ++changedOutside;
    }
  }
  EXPECT_EQ(changedOutside, 0);
  // The corner keeps what level 1 left: the corner picture its evaluation
  // flashed back, until the first clock update prints over it.
  EXPECT_TRUE(SameBlock(level, 303, 0, PlayScreenPicture(), 303, 0, 17, 10));

  // The bar: two pieces on offer in their own slots, nine blank slots.
  EXPECT_EQ(OfferedKinds(level).size(), 2u);
  EXPECT_EQ(BlankSlots(level), 9);
  EXPECT_TRUE(SameBlock(level, 308, 12, PlayScreenPicture(), 308, 12, 10, 159));
  // The left border shows only the new source mark.
  EXPECT_NE(SourceRowOf(level), 0);

  // Level 2: one estate, four obstacles (a box may take two), one lake; the
  // rest of the board blank, the menu's panel gone.
  const BoardCensus census = TakeCensus(level);
  EXPECT_EQ(census.estates.size(), 1u);
  EXPECT_GE(census.obstacles.size(), 2u);
  EXPECT_LE(census.obstacles.size(), 4u);
  EXPECT_EQ(census.lakes.size(), 1u);
  EXPECT_EQ(census.others, 0);
}

}  // namespace
