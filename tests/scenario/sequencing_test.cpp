// The sequence of a game: six levels with the menu between them, the end of
// the game with the top-five table and its file, new games and the ways out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_scripts.h"
#include "scenario_helpers.h"
#include "support/harness.h"

namespace {

using namespace records;
using harness::ReadGraphicsDump;
using harness::ReadTextDump;
namespace fs = std::filesystem;

std::vector<int> ToneFrequenciesFrom(const harness::RunResult& run, double fromMs) {
  std::vector<int> tones;
  for (const scenario::Event& e : scenario::TimedEvents(run)) {
    if (e.ms >= fromMs && e.text.rfind("tone ", 0) == 0)
      tones.push_back(std::stoi(e.text.substr(5)));
  }
  return tones;
}

TEST(GameSequence, WholeGameEndsInTheTableAndTheScoreFile) {
  const fs::path dir = harness::MakeGameDir();
  // The sound goes off in the first level; the top-five tune plays all the same.
  std::string script = WholeGame("wait 2500ms\nkey s\nwait 2500ms\n");
  // The menu after level 5 was the last one: look at it through the game's
  // own record, the log, and at the table and the screens after it.
  script += "text ab\nkey enter\nidle\ndump table.dump\nkey x\nidle\ndump over.dump\n";
  script += "key q\nidle\ndump closing.dump\n" + kLeave;
  const harness::RunResult run = harness::RunScript(dir, script);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
  EXPECT_EQ(run.Find("exit 0").size(), 1u);

  // Five menus came, one after each of levels 1 to 5, each answered C.
  EXPECT_EQ(run.Find("> key c").size(), 5u);

  const harness::GraphicsDump over = ReadGraphicsDump(dir / "over.dump");
  const int total = ShownTotal(over);
  EXPECT_EQ(over.TextAt(5, 5, 17), "   TARVEN ROLF   ");
  EXPECT_EQ(over.TextAt(12, 10, 11), "<N>ew Game ");
  EXPECT_EQ(over.TextAt(14, 10, 11), "<Q>uit Game");

  const harness::GraphicsDump table = ReadGraphicsDump(dir / "table.dump");
  EXPECT_EQ(table.TextAt(5, 5, 29), "  TARVEN ROLF  GAME COMPLETED");
  EXPECT_EQ(table.TextAt(7, 10, 20), "YOU'RE IN TOP FIVE !");
  EXPECT_EQ(table.TextAt(10, 10, 23), "TOP FIVE SCORES........");
  EXPECT_EQ(table.TextAt(13, 14, 4), "AB :");
  EXPECT_EQ(table.TextAt(13, 20, static_cast<int>(NumberForm(total).size())), NumberForm(total));
  for (int row = 14; row <= 17; ++row) {
    EXPECT_EQ(table.TextAt(row, 14, 4), "---:") << row;
    EXPECT_EQ(table.TextAt(row, 20, 2), " 0") << row;
  }
  EXPECT_EQ(table.TextAt(23, 11, 17), "< PRESS ANY KEY >");

  std::string expected = "AB ," + NumberForm(total) + " \r\n";
  for (int i = 0; i < 4; ++i) expected += DefaultLine();
  EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), expected);

  // With the sound off only the tune sounds after the first dialog: eight
  // notes up the scale and back to its first C.
  const std::vector<int> tones = ToneFrequenciesFrom(run, scenario::TimeOfNth(run, "> key s") + 1);
  ASSERT_EQ(tones.size(), 8u) << run.log;
  for (size_t i = 1; i < 7; ++i) EXPECT_LT(tones[i - 1], tones[i]);
  EXPECT_EQ(tones.front(), tones.back());

  ExpectClosingScreen(ReadTextDump(dir / "closing.dump"));
  fs::remove_all(dir);
}

TEST(GameSequence, MenuAfterALevelOffersTheNextAndIgnoresOtherKeys) {
  const fs::path dir = harness::MakeGameDir();
  std::string script = scenario::ToFirstLevel(kClock) + EndLevelQuickly();
  script += "dump menu.dump\nkey x\nkey enter\nkey up\nkey 1\nidle\ndump still.dump\n";
  script += "key q\nidle\ndump closing.dump\n" + kLeave;
  const harness::RunResult run = harness::RunScript(dir, script);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  const harness::GraphicsDump menu = ReadGraphicsDump(dir / "menu.dump");
  EXPECT_EQ(menu.TextAt(5, 5, 27), "   TARVEN ROLF     Level: 2");
  EXPECT_EQ(menu.TextAt(6, 5, 29), "  " + std::string(26, '-') + " ");
  EXPECT_EQ(menu.TextAt(10, 10, 21), "<C>ontinue Next Level");
  EXPECT_EQ(menu.TextAt(12, 10, 21), "<N>ew Game Start Over");
  EXPECT_EQ(menu.TextAt(14, 10, 11), "<Q>uit Game");
  EXPECT_EQ(menu.TextAt(17, 10, 13), "Grand Total: ");
  // The key letters C and N are recoloured; the fill for Q starts on the
  // letter's background and changes nothing.
  EXPECT_EQ(menu.Pixel(81, 75), 254);
  EXPECT_EQ(menu.Pixel(86, 94), 198);

  // Other keys did nothing: the same menu still waits.
  const harness::GraphicsDump still = ReadGraphicsDump(dir / "still.dump");
  EXPECT_EQ(still.pixels, menu.pixels);
  ExpectClosingScreen(ReadTextDump(dir / "closing.dump"));
  fs::remove_all(dir);
}

TEST(GameSequence, NewGameMidGameStartsOverWithSoundOnAndLeavesTheFile) {
  const fs::path dir = harness::MakeGameDir();
  const std::string table = "AAA, 500 \r\nBBB, 400 \r\nCCC, 300 \r\nDDD, 200 \r\nEEE, 100 \r\n";
  WriteFile(dir / "TARVROL.SCR", table);
  // Sound off in the first level, then N at the menu: the new game's first
  // level is level 1 again, with the sound on.
  std::string script = scenario::ToFirstLevel(kClock) + "wait 2500ms\nkey s\nwait 2500ms\n" +
                       EndLevelQuickly() + "key n\n" + EndLevelQuickly() +
                       "dump menu.dump\nkey q\nidle\n" + kLeave;
  const harness::RunResult run = harness::RunScript(dir, script);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  // The first N answered the start-up question.
  const double newGame = scenario::TimeOfNth(run, "> key n", 2);
  ASSERT_GT(newGame, 0);
  EXPECT_EQ(ToneFrequenciesFrom(run, scenario::TimeOfNth(run, "> key s") + 1).size(),
            ToneFrequenciesFrom(run, newGame).size())
      << "no tone between the sound going off and the new game";
  EXPECT_GT(ToneFrequenciesFrom(run, newGame).size(), 0u) << run.log;

  const harness::GraphicsDump menu = ReadGraphicsDump(dir / "menu.dump");
  EXPECT_EQ(menu.TextAt(5, 5, 27), "   TARVEN ROLF     Level: 2");
  EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), table);
  fs::remove_all(dir);
}

// Every way out shows the same closing screen and ends with status 0.
TEST(GameSequence, ClosingScreenFromEveryWayOut) {
  struct Case {
    const char* name;
    std::string toQuit;  // from program start to the Q that quits
  };
  const Case cases[] = {
      {"quit dialog", scenario::ToFirstLevel(kClock) + "wait 4s\nkey q\nwait 500ms\nkey q\n"},
      {"menu after a level", scenario::ToFirstLevel(kClock) + EndLevelQuickly() + "key q\n"},
      {"menu after a game", WholeGame() + "key enter\nidle\nkey x\nidle\nkey q\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = harness::MakeGameDir();
    const harness::RunResult run =
        harness::RunScript(dir, c.toQuit + "idle\ndump closing.dump\nkey esc\nwait 1s\n");
    ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
    EXPECT_EQ(run.Find("exit 0").size(), 1u);
    EXPECT_EQ(run.Find("mode text").size(), 1u);
    ExpectClosingScreen(ReadTextDump(dir / "closing.dump"));
    // Nothing is written on the way out; a file exists only after a whole game.
    EXPECT_EQ(fs::exists(dir / "TARVROL.SCR"), std::string(c.name) == "menu after a game");
    fs::remove_all(dir);
  }
}

}  // namespace
