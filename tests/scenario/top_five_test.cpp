// The top-five table at the end of a game: the initials entry, which totals
// qualify, damaged score files and a file that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game_scripts.h"
#include "scenario_helpers.h"
#include "support/harness.h"

namespace {

using namespace records;
using harness::ReadGraphicsDump;
namespace fs = std::filesystem;

// From the initials entry to the game-over screen, dumped as over.dump, and
// out through the closing screen.
const std::string kTableToEnd = "idle\nkey x\nidle\ndump over.dump\nkey q\nidle\n" + kLeave;

TEST(TopFive, InitialsAsTyped) {
  struct Case {
    const char* name;
    std::string keys;
    std::string initials;
  };
  const Case cases[] = {
      {"three letters end the entry without Enter", "text abc\n", "ABC"},
      {"Enter alone", "key enter\n", "---"},
      {"digits, Backspace and blanks are refused",
       "text 1\nkey backspace\nkey space\ntext a\nkey enter\n", "A  "},
      {"the characters between the alphabets", "text [`\nkey enter\n", "[` "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = harness::MakeGameDir();
    const harness::RunResult run = harness::RunScript(dir, WholeGame() + c.keys + kTableToEnd);
    ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
    const int total = ShownTotal(ReadGraphicsDump(dir / "over.dump"));
    std::string expected = c.initials + "," + NumberForm(total) + " \r\n";
    for (int i = 0; i < 4; ++i) expected += DefaultLine();
    EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), expected);
    fs::remove_all(dir);
  }
}

// A table whose scores stand around the total the scripted game makes.
std::string TableAround(int total, int fifth) {
  return "AAA," + NumberForm(total + 400) + " \r\nBBB," + NumberForm(total + 300) + " \r\nCCC," +
         NumberForm(total + 200) + " \r\nDDD," + NumberForm(total + 100) + " \r\nEEE," +
         NumberForm(fifth) + " \r\n";
}

TEST(TopFive, OnlyATotalAboveTheFifthIsKept) {
  // The scripted game always makes the same total: learn it first.
  const fs::path first = harness::MakeGameDir();
  ASSERT_EQ(harness::RunScript(first, WholeGame() + "key enter\n" + kTableToEnd).exitStatus, 0);
  const int total = ShownTotal(ReadGraphicsDump(first / "over.dump"));
  fs::remove_all(first);

  {
    SCOPED_TRACE("equal to the fifth: not congratulated, the file stays");
    const fs::path dir = harness::MakeGameDir();
    const std::string table = TableAround(total, total);
    WriteFile(dir / "TARVROL.SCR", table);
    // The first key wait after level 6 is the game-over screen's.
    const harness::RunResult run =
        harness::RunScript(dir, WholeGame() + "dump over.dump\nkey q\nidle\n" + kLeave);
    ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
    EXPECT_EQ(ShownTotal(ReadGraphicsDump(dir / "over.dump")), total);
    EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), table);
    fs::remove_all(dir);
  }
  {
    SCOPED_TRACE("one above the fifth: kept in fifth place");
    const fs::path dir = harness::MakeGameDir();
    WriteFile(dir / "TARVROL.SCR", TableAround(total, total - 1));
    const harness::RunResult run =
        harness::RunScript(dir, WholeGame() + "text zz\nkey enter\n" + kTableToEnd);
    ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
    const std::string file = harness::ReadFileBytes(dir / "TARVROL.SCR");
    const std::string kept = TableAround(total, total);
    EXPECT_EQ(file, kept.substr(0, kept.rfind("EEE")) + "ZZ ," + NumberForm(total) + " \r\n");
    fs::remove_all(dir);
  }
}

TEST(TopFive, DamagedScoreFileNeverStopsTheGame) {
  const fs::path dir = harness::MakeGameDir();
  // Eight entries, an overlong text, a line without a comma, a number out of
  // range, a quoted field and lone line ends.
  WriteFile(dir / "TARVROL.SCR", std::string(70, 'W') +
                                     ", 99999 \r\nno comma here\r\n\"Q,R\",-70000\nX, 12abc\r\n"
                                     "A,1\r\nB,2\r\nC,3\r\nD,4\r\n");
  const harness::RunResult run =
      harness::RunScript(dir, WholeGame() + "text mm\nkey enter\nidle\ndump table.dump\n" +
                                  "key x\nidle\ndump over.dump\nkey q\nidle\n" + kLeave);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
  const int total = ShownTotal(ReadGraphicsDump(dir / "over.dump"));
  ASSERT_GT(total, 1);

  // Read as: W..W 32767, "" 0, Q,R -32768, "" 0, A 1 (B, C, D never read
  // into the five). The total comes second; Q,R drops out.
  const harness::GraphicsDump table = ReadGraphicsDump(dir / "table.dump");
  // The long initials are cut at the screen's last column; the score is
  // printed over them.
  EXPECT_EQ(table.TextAt(13, 14, 6), "WWWWWW");
  EXPECT_EQ(table.TextAt(13, 20, 6), " 32767");
  EXPECT_EQ(table.TextAt(13, 26, 15), std::string(15, 'W'));
  EXPECT_EQ(table.TextAt(14, 14, 4), "MM :");
  EXPECT_EQ(table.TextAt(15, 14, 4), "A  :");
  EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), std::string(70, 'W') + ", 32767 \r\nMM ," +
                                                             NumberForm(total) +
                                                             " \r\nA  , 1 \r\n, 0 \r\n, 0 \r\n");
  fs::remove_all(dir);
}

TEST(TopFive, FileThatCannotBeWrittenLeavesTheGameGoingOn) {
  const fs::path dir = harness::MakeGameDir();
  const std::string table = "AAA, 3 \r\nBBB, 2 \r\nCCC, 1 \r\nDDD, 0 \r\nEEE,-1 \r\n";
  WriteFile(dir / "TARVROL.SCR", table);
  // A read-only folder stops writes except for root; root gets a folder
  // standing where the file should be, which nobody can replace.
  ::chmod(dir.c_str(), 0555);
  const bool readOnlyHolds = !std::ofstream(dir / "probe");
  if (!readOnlyHolds) {
    fs::remove(dir / "probe");
    ::chmod(dir.c_str(), 0755);
    fs::remove(dir / "TARVROL.SCR");
    fs::create_directory(dir / "TARVROL.SCR");
  }
  const harness::RunResult run =
      harness::RunScript(dir, WholeGame() + "text ab\nkey enter\nidle\ndump table.dump\n" +
                                  "key x\nidle\ndump over.dump\nkey q\nidle\n" + kLeave);
  ::chmod(dir.c_str(), 0755);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  // The table shows, the game-over screen follows, one line of warning.
  const harness::GraphicsDump shown = ReadGraphicsDump(dir / "table.dump");
  EXPECT_EQ(shown.TextAt(10, 10, 23), "TOP FIVE SCORES........");
  EXPECT_EQ(shown.TextAt(13, 14, 4), "AB :");
  ShownTotal(ReadGraphicsDump(dir / "over.dump"));
  EXPECT_NE(run.errors.find("TARVROL.SCR"), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  if (readOnlyHolds) {
    EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), table);
  } else {
    EXPECT_TRUE(fs::is_directory(dir / "TARVROL.SCR"));
  }
  fs::remove_all(dir);
}

}  // namespace
