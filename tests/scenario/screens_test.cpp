// The text screens and dialogs: the sound, pause and quit dialogs over the
// board with the level clock standing still, and the instruction pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_scripts.h"
#include "scenario_helpers.h"
#include "support/harness.h"

namespace {

using namespace records;
using harness::GraphicsDump;
using harness::ReadGraphicsDump;
using harness::ReadTextDump;
using harness::TextDump;
namespace fs = std::filesystem;

// The board rectangle the dialogs draw over, corners included.
bool SameDialogRectangle(const GraphicsDump& a, const GraphicsDump& b) {
  // Compares the 151 x 22 block spanning x 81..231 and y 27..48, so a closed dialog must leave
  // every pixel of that area as it was before the dialog opened.
  return scenario::SameBlock(a, 81, 27, b, 81, 27, 151, 22);
}

// Reads the two characters at text row 1, column 39 as the level clock; std::stoi throws if
// neither is a digit.
int ClockShown(const GraphicsDump& screen) {
  return std::stoi(screen.TextAt(1, 39, 2));
}

// Counts log events whose text starts with `prefix` in [from, to). A prefix such as "tone 100 "
// picks out the clock's tick, while "tone " matches every tone.
int ToneCountBetween(const harness::RunResult& run, const std::string& prefix, double from,
                     double to) {
  int n = 0;
  for (const scenario::Event& e : scenario::TimedEvents(run)) {
    n += (e.text.rfind(prefix, 0) == 0 && e.ms >= from && e.ms < to) ? 1 : 0;
  }
  return n;
}

// The "before" dump comes 9 s into the level, so the clock should already show at least 5. The 300
// s pause must not move it by more than 1, and 5 s after x it must have run on by about 5.
TEST(Dialogs, PauseOfMinutesLeavesTheClockWhereItStood) {
  const fs::path dir = harness::MakeGameDir();
  const harness::RunResult run = harness::RunScript(
      dir, scenario::ToFirstLevel(kClock) +
               "wait 9s\ndump before.dump\nkey p\nwait 1s\ndump paused.dump\nwait 300s\nkey "
               "x\nwait 100ms\ndump after.dump\nwait 5s\n"
               "dump later.dump\n");
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  const GraphicsDump before = ReadGraphicsDump(dir / "before.dump");
  const GraphicsDump paused = ReadGraphicsDump(dir / "paused.dump");
  const GraphicsDump after = ReadGraphicsDump(dir / "after.dump");
  EXPECT_EQ(paused.TextAt(5, 12, 16), " GAME PAUSED... ");

  const int stood = ClockShown(before);
  EXPECT_GE(stood, 5);
  EXPECT_LE(std::abs(ClockShown(after) - stood), 1);
  EXPECT_NEAR(ClockShown(ReadGraphicsDump(dir / "later.dump")), stood + 5, 1);
  EXPECT_TRUE(SameDialogRectangle(before, after));
  // Nothing sounded while paused: not the clock's tick, not a level's end.
  const double opened = scenario::TimeOfNth(run, "> key p");
  // The window opens 100 ms after the p key and ends at the x key, so only the time the dialog is
  // up is checked for silence.
  EXPECT_EQ(scenario::SoundsBetween(run, opened + 100, scenario::TimeOfNth(run, "> key x")), 0);
  fs::remove_all(dir);
}

// The first "SOUND IS OFF" dump is taken 1 s after s. The "closed" dump is taken 2.5 s after s,
// which is past the message's two seconds.
TEST(Dialogs, SoundTwiceSwitchesOffAndOnAgain) {
  const fs::path dir = harness::MakeGameDir();
  const harness::RunResult run = harness::RunScript(
      dir, scenario::ToFirstLevel(kClock) +
               "wait 4s\nkey s\nwait 1s\ndump off.dump\nwait 1500ms\ndump closed.dump\n"
               "wait 4s\nkey s\nwait 1s\ndump on.dump\nwait 1500ms\nwait 4s\n");
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  EXPECT_EQ(ReadGraphicsDump(dir / "off.dump").TextAt(5, 12, 14), " SOUND IS OFF ");
  EXPECT_EQ(ReadGraphicsDump(dir / "on.dump").TextAt(5, 12, 13), " SOUND IS ON ");
  // The first message is gone from the board when its two seconds are over.
  EXPECT_NE(ReadGraphicsDump(dir / "closed.dump").TextAt(5, 12, 14), " SOUND IS OFF ");

  // The clock ticks (100 Hz) before, not while the sound is off, and again
  // once it is back on.
  const double first = scenario::TimeOfNth(run, "> key s", 1);
  const double second = scenario::TimeOfNth(run, "> key s", 2);
  EXPECT_GT(ToneCountBetween(run, "tone 100 ", 0, first), 0) << run.log;
  // "tone " matches every tone, so no sound of any kind may come between the two s keys.
  EXPECT_EQ(ToneCountBetween(run, "tone ", first, second), 0) << run.log;
  // The window runs from 2 s after the second s, when its message is gone, to 7 s. That covers the
  // 6.5 s of script left after that key.
  EXPECT_GT(ToneCountBetween(run, "tone 100 ", second + 2000, second + 7000), 0) << run.log;
  fs::remove_all(dir);
}

// The p is typed 500 ms into the sound message. Its pause dialog still shows at 3.5 s, and after x
// the board rectangle matches the pre-dialog dump.
TEST(Dialogs, KeyTypedDuringTheSoundMessageIsPlayedNext) {
  const fs::path dir = harness::MakeGameDir();
  const harness::RunResult run = harness::RunScript(
      dir, scenario::ToFirstLevel(kClock) +
               "wait 4s\ndump before.dump\nkey s\nwait 500ms\nkey p\nwait 3s\ndump paused.dump\n"
               "key x\nwait 200ms\ndump after.dump\n");
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
  EXPECT_EQ(ReadGraphicsDump(dir / "paused.dump").TextAt(5, 12, 16), " GAME PAUSED... ");
  EXPECT_TRUE(SameDialogRectangle(ReadGraphicsDump(dir / "before.dump"),
                                  ReadGraphicsDump(dir / "after.dump")));
  fs::remove_all(dir);
}

// Esc, Enter, Space, x and a click at (150, 35), which lies inside the dialog rectangle, must all
// leave the question standing. D then closes it and restores the board.
TEST(Dialogs, QuitDialogTakesOnlyQOrD) {
  const fs::path dir = harness::MakeGameDir();
  const harness::RunResult run = harness::RunScript(
      dir, scenario::ToFirstLevel(kClock) +
               "wait 4s\ndump before.dump\nkey q\nwait 500ms\ndump asked.dump\n"
               "key esc\nkey enter\nkey space\nkey x\nclick 150 35\nwait 2s\ndump still.dump\n"
               "key d\nwait 200ms\ndump after.dump\nkey Q\nwait 500ms\nkey q\nidle\n" +
               kLeave);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
  const GraphicsDump asked = ReadGraphicsDump(dir / "asked.dump");
  EXPECT_EQ(asked.TextAt(5, 12, 13), " <Q>UIT GAME ");
  EXPECT_EQ(asked.TextAt(6, 12, 13), " <D>ONT QUIT ");
  EXPECT_TRUE(SameDialogRectangle(asked, ReadGraphicsDump(dir / "still.dump")));
  EXPECT_TRUE(SameDialogRectangle(ReadGraphicsDump(dir / "before.dump"),
                                  ReadGraphicsDump(dir / "after.dump")));
  // The upper-case Q opened the dialog again and the lower-case q quit.
  EXPECT_EQ(run.Find("exit 0").size(), 1u);
  fs::remove_all(dir);
}

// The instruction pages, text dumps of the 80 x 25 screen.
class Instructions : public ::testing::Test {
 protected:
  static constexpr int kHeading = 30;  // yellow on blue
  static constexpr int kBody = 0x13;   // cyan on blue

  // Checks column 1 as well as column 80 on all 25 rows, so text must stay within columns 2..79.
  static void ExpectNothingPastColumn79(const TextDump& page) {
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(page.Char(row, 80), ' ') << "row " << row;
      EXPECT_EQ(page.Char(row, 1), ' ') << "row " << row;
    }
  }
  // Plain substring search, so any occurrence counts. For example, "right" would also match inside
  // a longer word on page 2.
  static bool AnyRowHas(const TextDump& page, const std::string& words) {
    for (int row = 1; row <= 25; ++row) {
      if (page.RowText(row).find(words) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(Instructions, ThreePagesThenReadAgainOrGo) {
  const fs::path dir = harness::MakeGameDir();
  // An x typed together with the Y is flushed before page 1 waits. On page 3
  // only R and G count.
  const harness::RunResult run = harness::RunScript(
      dir, "clock " + kClock +
               "\nidle\nkey y\nkey x\nidle\ndump page1.dump\nkey x\nidle\ndump page2.dump\n"
               "key x\nidle\ndump page3.dump\nkey enter\nkey esc\nkey space\nkey 5\nidle\n"
               "dump page3b.dump\nkey r\nidle\ndump page1b.dump\nkey x\nidle\nkey x\nidle\n"
               "key g\nwait 3s\ndump game.dump\n");
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  const TextDump page1 = ReadTextDump(dir / "page1.dump");
  EXPECT_EQ(page1.TextAt(2, 2, 24), " Welcome to Tarven Rolf.");
  EXPECT_EQ(page1.Attr(2, 2), kHeading);
  EXPECT_EQ(page1.Attr(2, 25), kHeading);
  EXPECT_NE(page1.Char(2, 27), ' ');
  EXPECT_EQ(page1.Attr(2, 27), kBody);
  EXPECT_EQ(page1.TextAt(25, 28, 27), " < Press Any Key For More >");
  EXPECT_EQ(page1.Attr(25, 28), kBody);
  // The last cell of row 25 carries attribute 0x17, not the body's 0x13.
  EXPECT_EQ(page1.Attr(25, 80), 0x17);
  // Paragraphs start with five blanks, other lines with one.
  for (int row : {6, 14, 20}) EXPECT_EQ(page1.TextAt(row, 2, 6).substr(0, 5), "     ") << row;
  // A non-paragraph line has one blank at column 2 and text from column 3.
  for (int row : {3, 7, 15, 21}) {
    EXPECT_EQ(page1.Char(row, 2), ' ') << row;
    EXPECT_NE(page1.Char(row, 3), ' ') << row;
  }
  ExpectNothingPastColumn79(page1);

  const TextDump page2 = ReadTextDump(dir / "page2.dump");
  EXPECT_TRUE(AnyRowHas(page2, "left edge"));
  EXPECT_FALSE(AnyRowHas(page2, "right"));
  EXPECT_EQ(page2.TextAt(25, 28, 27), " < Press Any Key For More >");
  EXPECT_EQ(page2.Attr(2, 2), kBody);
  ExpectNothingPastColumn79(page2);

  const TextDump page3 = ReadTextDump(dir / "page3.dump");
  EXPECT_EQ(page3.TextAt(8, 2, 9), "    Keys:");
  EXPECT_EQ(page3.TextAt(9, 2, 37), "               <S>ound Toggle  on/off");
  EXPECT_EQ(page3.TextAt(10, 2, 27), "               <P>ause Game");
  EXPECT_EQ(page3.TextAt(11, 2, 27), "               <Q>uit  Game");
  EXPECT_EQ(page3.TextAt(20, 12, 34), "                      Enjoy !!!!!!");
  EXPECT_EQ(page3.TextAt(23, 20, 36), "    <R>ead Again      <G>o to Game  ");
  EXPECT_EQ(page3.Attr(23, 20), kBody);
  // Page 3 has no "Press Any Key" prompt: its row 25 is 80 blanks.
  EXPECT_EQ(page3.RowText(25), std::string(80, ' '));
  ExpectNothingPastColumn79(page3);

  // Whole cell arrays are compared. The Enter, Esc, Space and 5 typed on page 3 must leave it
  // unchanged, and R must redraw page 1 exactly.
  EXPECT_EQ(ReadTextDump(dir / "page3b.dump").cells, page3.cells);
  EXPECT_EQ(ReadTextDump(dir / "page1b.dump").cells, page1.cells);
  // G starts the game on the graphics screen.
  const std::vector<std::string> modes = run.Find("mode ");
  ASSERT_FALSE(modes.empty());
  EXPECT_NE(modes.back().find("mode graphics"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
