// The end of a level: the clock's minute, the space bar, the evaluation's
// texts, marks and score, its silence with the sound off, and many levels
// played in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario_helpers.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

struct Spare {
  int c;
  int r;
};

// Free boxes away from the source's column, as many as asked.
std::vector<Spare> SpareBoxes(const GraphicsDump& dump, size_t count) {
  std::vector<Spare> boxes;
  for (int c = 3; c <= 12 && boxes.size() < count; ++c) {
    for (int r = 1; r <= 8 && boxes.size() < count; ++r) {
      if (BoxFree(dump, c, r) && ContentOf(dump, c, r) == Content::kBlank) boxes.push_back({c, r});
    }
  }
  return boxes;
}

bool UnderKeyBand(int c, int r) {
  return BoxX(c) + 24 >= 72 && BoxX(c) <= 247 && BoxY(r) + 20 >= 64 && BoxY(r) <= 87;
}

TEST(LevelClock, EndsTheLevelAfterItsMinuteAndTheDryCanalsAreMissedPaths) {
  const std::string clock = "09:09:09.50";
  const fs::path dir = harness::MakeGameDir();
  const std::string opening = ToFirstLevel(clock) + "wait 2100ms\n";
  harness::RunScript(dir, opening + "dump layout.dmp\n");
  const GraphicsDump layout = harness::ReadGraphicsDump(dir / "layout.dmp");
  const std::vector<Spare> spare = SpareBoxes(layout, 2);
  ASSERT_EQ(spare.size(), 2u);

  // Two canals that no water can reach: the source's box stays empty.
  std::string script = opening + PlaceScript(1, spare[0].c, spare[0].r);
  harness::RunScript(dir, script + "dump offer.dmp\n");
  const std::vector<int> offered = OfferedKinds(harness::ReadGraphicsDump(dir / "offer.dmp"));
  ASSERT_EQ(offered.size(), 2u);
  script += PlaceScript(offered[0], spare[1].c, spare[1].r) + "dump placed.dmp\n";
  RunResult run = harness::RunScript(dir, script);
  const double zero = LevelClockZero(clock, TimeOfNth(run, "> key n"));
  const double now = TimeOfNth(run, "> dump placed.dmp");
  ASSERT_LT(now, zero + 9000);
  run = harness::RunScript(dir, script + "wait " + std::to_string(std::lround(zero + 10000 - now)) +
                                    "ms\ndump ten.dmp\nidle\ndump end.dmp\n");

  // Ten seconds in: the digits, and the hand at y 2*10+18 over its trail.
  const GraphicsDump ten = harness::ReadGraphicsDump(dir / "ten.dmp");
  EXPECT_EQ(ten.TextAt(1, 39, 2), "10");
  EXPECT_TRUE(SameBlock(ten, 308, 38, PlayScreenPicture(), 308, 18, 6, 10));

  // The first "00" armed nothing; the minute ends the level, not earlier.
  const double evaluationAt = TimeOfNth(run, "tone 262 31");
  EXPECT_GE(evaluationAt, zero + 59500);
  EXPECT_LE(evaluationAt, zero + 59530);
  const int ticks = CountBetween(run, "tone 100 3", zero - 500, evaluationAt);
  EXPECT_GE(ticks, 58);
  EXPECT_LE(ticks, 60);

  // 110 + 31 - 12 + 33 - 60: missed, two dry canals, the full minute.
  const GraphicsDump end = harness::ReadGraphicsDump(dir / "end.dmp");
  EXPECT_EQ(end.TextAt(23, 3, 13), "1 HOME LOST  ");
  EXPECT_EQ(end.TextAt(23, 16, 22), "  COMPUTING SCORE: 102");
  // One sweep per dry canal. Between the two sweeps' last tones: the wait of 7 ticks behind the
  // first mark and the twenty tones of the second sweep before its last.
  std::vector<double> sweepEnds;
  for (const Event& e : TimedEvents(run)) {
    if (e.text == "tone 300 3" && e.ms > evaluationAt) sweepEnds.push_back(e.ms);
  }
  ASSERT_EQ(sweepEnds.size(), 2u);
  const double sweepGap = sweepEnds[1] - sweepEnds[0];
  EXPECT_GE(sweepGap, 6 * kTickMs + 20 * 5);
  EXPECT_LE(sweepGap, 7 * kTickMs + 20 * 5.5);
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      if (UnderKeyBand(c, r) || !BoxFree(layout, c, r) ||
          ContentOf(layout, c, r) != Content::kBlank) {
        continue;
      }
      EXPECT_TRUE(BoxShows(end, c, r, kLostTileBox)) << c << "," << r;
    }
  }
}

// The space bar in the first moments of a level, while the clock still
// reads "00", with the sound on and (after S) off.
TEST(Evaluation, SpaceWhileTheClockReadsZeroIsChargedSixtyAndSoundOffKeepsTheWaits) {
  const std::string clock = "12:00:00.30";
  struct Outcome {
    RunResult run;
    GraphicsDump end;
    double spaceAt;
    double keyBandAt;
  };
  const auto play = [&](bool soundOff) {
    const fs::path dir = harness::MakeGameDir();
    const std::string toggle = soundOff ? "key s\nwait 2100ms\n" : "";
    Outcome o{harness::RunScript(dir, ToFirstLevel(clock) + "wait 2030ms\n" + toggle +
                                          "dump before.dmp\nkey space\nidle\ndump end.dmp\n"),
              {},
              0,
              0};
    EXPECT_EQ(harness::ReadGraphicsDump(dir / "before.dmp").TextAt(1, 39, 2), "00") << soundOff;
    o.end = harness::ReadGraphicsDump(dir / "end.dmp");
    o.spaceAt = TimeOfNth(o.run, "> key space");
    o.keyBandAt = TimeOfNth(o.run, "> idle", 2);
    return o;
  };
  const Outcome on = play(false);
  const Outcome off = play(true);

  // 110 + 31 + 33 - 60: no canal, nothing reached, the clock at "00".
  EXPECT_EQ(on.end.TextAt(23, 3, 13), "1 HOME LOST  ");
  EXPECT_EQ(on.end.TextAt(23, 16, 22), "  COMPUTING SCORE: 114");
  for (int row = 9; row <= 23; ++row) EXPECT_EQ(off.end.RowText(row), on.end.RowText(row)) << row;

  EXPECT_GT(SoundsBetween(on.run, on.spaceAt, on.keyBandAt), 0);
  EXPECT_EQ(SoundsBetween(off.run, off.spaceAt, 1e12), 0);
  // Only the waits are left: 11 seconds of 18 ticks, four flashes of one
  // tick, "NONE" in four steps of five, nine count-up values of one.
  const double waits = (11 * 18 + 4 + 4 * 5 + 9) * kTickMs;
  EXPECT_GT(off.keyBandAt - off.spaceAt, waits - kTickMs);
  EXPECT_LE(off.keyBandAt - off.spaceAt, waits + 3);
  EXPECT_GT(on.keyBandAt - on.spaceAt, off.keyBandAt - off.spaceAt);
}

// The space bar charges the seconds the clock shows. By clock second: around
// the edge of the 33 for a release before 31 seconds. By pass: in the first
// passes of a level, before the clock's first update, the digits read "00"
// whatever the level before ended at.
TEST(Evaluation, SpaceBarChargesTheSecondsTheClockShows) {
  struct Case {
    int firstLevelAt;   // clock second of level 1's release
    int secondLevelMs;  // release of level 2 this many ms into it; -1: level 1 only
    int firstPassMs;    // level 1 only: release this many ms into it instead; -1: by second
    int score;          // of the level released last, none reached, no canal
  };
  const Case cases[] = {
      {29, -1, -1, 110 + 31 + 33 - 29}, {30, -1, -1, 110 + 31 + 33 - 30},
      {31, -1, -1, 110 + 31 - 31},      {32, -1, -1, 110 + 31 - 32},
      {-1, -1, 1, 110 + 31 + 33 - 60},  {-1, -1, 4, 110 + 31 + 33 - 60},
      {12, 1, -1, 110 + 62 + 33 - 60},  {12, 4, -1, 110 + 62 + 33 - 60},
  };
  const std::string clock = "08:15:40.20";
  const auto waitUntil = [](double atMs, double nowMs) {
    return "wait " + std::to_string(atMs - nowMs) + "ms\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.firstLevelAt << "/" << c.secondLevelMs << "/" << c.firstPassMs);
    const fs::path dir = harness::MakeGameDir();
    std::string script = ToFirstLevel(clock);
    const double keyN = TimeOfNth(harness::RunScript(dir, script), "> key n");
    // Play begins 36 ticks after the key that began the level.
    const double start = (std::floor(keyN / kTickMs) + 36) * kTickMs;
    const double release = c.firstPassMs >= 0
                               ? start + c.firstPassMs
                               : LevelClockZero(clock, keyN) + 1000.0 * c.firstLevelAt;
    script += waitUntil(release, keyN) + "key space\nidle\n";
    if (c.secondLevelMs >= 0) {
      script += "key x\nidle\nkey c\n";
      const RunResult offer = harness::RunScript(dir, script + "wait 500ms\n");
      const double keyC = TimeOfNth(offer, "> key c");
      double risen = -1;
      for (const Event& e : TimedEvents(offer)) {
        if (e.text == "tone 400 3" && e.ms > keyC) risen = e.ms;
      }
      ASSERT_GT(risen, keyC);
      // The new offer's last rising tone falls on a tick; one tick behind it
      // the layout's 36 ticks begin.
      const double secondStart = (std::round(risen / kTickMs) + 37) * kTickMs;
      script += waitUntil(secondStart + c.secondLevelMs, keyC) + "key space\nidle\n";
    }
    const RunResult run = harness::RunScript(dir, script + "dump end.dmp\n");
    // The space was taken at once, not flushed with the level's start.
    const int level = c.secondLevelMs >= 0 ? 2 : 1;
    const double spaceAt = TimeOfNth(run, "> key space", level);
    double flashAt = -1;
    for (const Event& e : TimedEvents(run)) {
      if (e.text == "tone 262 31" && e.ms >= spaceAt && flashAt < 0) flashAt = e.ms;
    }
    EXPECT_GE(flashAt, spaceAt);
    EXPECT_LT(flashAt, spaceAt + 3);
    EXPECT_EQ(harness::ReadGraphicsDump(dir / "end.dmp").TextAt(23, 16, 22),
              "  COMPUTING SCORE: " + std::to_string(c.score));
  }
}

// Levels 3 and 6 have two lakes. With no canal the water reaches neither:
// both are opened and put back as play lakes, nothing else of the board
// changes but the lost tiles on the empty land.
TEST(LaterLevels, BothLakesAreOpenedAndPutBackAndTheLandTakesTheLostLook) {
  const fs::path dir = harness::MakeGameDir();
  std::string script = ToFirstLevel("17:23:41.80");
  for (int level = 1; level <= 6; ++level) {
    script += "wait 2100ms\n";
    if (level == 3 || level == 6) script += "dump layout" + std::to_string(level) + ".dmp\n";
    script += "key space\nidle\n";
    if (level == 3 || level == 6) script += "dump end" + std::to_string(level) + ".dmp\n";
    if (level < 6) script += "key x\nidle\nkey c\n";
  }
  const RunResult run = harness::RunScript(dir, script);
  ASSERT_TRUE(run.Find("fatal").empty()) << run.errors;

  for (const int level : {3, 6}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string n = std::to_string(level);
    const GraphicsDump layout = harness::ReadGraphicsDump(dir / ("layout" + n + ".dmp"));
    const GraphicsDump end = harness::ReadGraphicsDump(dir / ("end" + n + ".dmp"));
    int lakes = 0;
    for (int c = 1; c <= 12; ++c) {
      for (int r = 1; r <= 8; ++r) {
        const Content content = ContentOf(layout, c, r);
        if (content == Content::kLake) ++lakes;
        if (UnderKeyBand(c, r)) continue;
        if (content == Content::kBlank && BoxFree(layout, c, r)) {
          EXPECT_TRUE(BoxShows(end, c, r, kLostTileBox)) << c << "," << r;
        } else {
          EXPECT_TRUE(SameBlock(end, BoxX(c), BoxY(r), layout, BoxX(c), BoxY(r), 25, 21))
              << c << "," << r;
        }
      }
    }
    EXPECT_EQ(lakes, 2);
    // The board's top and left border are as they were (left of the clock).
    for (int y = 0; y < 174; ++y) {
      for (int x = 0; x < 303; ++x) {
        if ((x < 6 || y < 6) && end.Pixel(x, y) != layout.Pixel(x, y)) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") changed";
          y = 200;
          break;
        }
      }
    }
    EXPECT_EQ(end.TextAt(23, 3, 13), "0 HOMES SAVED");
  }
}

TEST(ManyLevels, ThirtyLevelsInARowEndNormally) {
  const fs::path dir = harness::MakeGameDir();
  // A table no total of these games enters, so no initials are asked.
  {
    std::ofstream table(dir / "TARVROL.SCR", std::ios::binary);
    for (int i = 0; i < 5; ++i) table << "ZZZ, 30000 \r\n";
  }
  std::string script = ToFirstLevel("16:00:00.00");
  for (int level = 1; level <= 30; ++level) {
    script += "wait 2100ms\nkey space\nidle\nkey x\nidle\n";
    if (level % 6 != 0) {
      script += "key c\n";
    } else if (level < 30) {
      script += "key n\n";
    }
  }
  script += "dump over.dmp\n";
  const RunResult run = harness::RunScript(dir, script);

  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_TRUE(run.Find("fatal").empty());
  EXPECT_EQ(run.Find("tone 1000 33").size(), 30u);  // one total per evaluation
  const GraphicsDump over = harness::ReadGraphicsDump(dir / "over.dmp");
  EXPECT_NE(over.RowText(7).find("YOUR TOTAL:"), std::string::npos) << over.RowText(7);
}

}  // namespace
