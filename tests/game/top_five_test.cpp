// The top-five table: reading damaged score files, the bytes written, the
// sort, and the whole update run in-process under a scripted session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_state.h"
#include "host/headless/runner.h"
#include "machine/machine.h"
#include "scoring/scoring.h"

namespace fs = std::filesystem;

namespace {

// One row of the table as the tests expect to find it in Game.TopInitials and Game.TopScore.
struct Entry {
  std::string initials;
  int score;
};

// The game's table is indexed from 1, so the five entries go into slots 1 to 5 and every other
// slot is left as it was.
void SetTable(const std::array<Entry, 5>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    Game.TopInitials[i + 1] = entries[i].initials;
    Game.TopScore[i + 1] = entries[i].score;
  }
}

// Lets an expected file layout be spelled byte by byte; for example {0x2D, 0x2C} gives "-,".
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(ScoreFileReaderTest, DamagedFilesReadAsFarAsTheyCan) {
  struct Case {
    const char* name;
    std::string bytes;
    std::array<Entry, 8> expected;  // index 0..7; 0 is never filled
  };
  const Entry none{"", 0};
  const std::string longText(300, 'Z');
  // The bounds case traces as 99999 held at 32767, -40000 held at -32768, and the thirty-digit
  // number also held at 32767.
  const Case cases[] = {
      {"empty", "", {none, none, none, none, none, none, none, none}},
      {"fewer than five",
       "ABC, 5 \r\nDE , 4 \r\n",
       {none, {"ABC", 5}, {"DE ", 4}, none, none, none, none, none}},
      {"more than seven: the rest is ignored",
       "A,1\r\nB,2\r\nC,3\r\nD,4\r\nE,5\r\nF,6\r\nG,7\r\nH,8\r\nI,9\r\n",
       {none, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 6}, {"G", 7}}},
      {"a line without a comma counts as empty",
       "ABC 5\r\nDEF, 4 \r\n",
       {none, none, {"DEF", 4}, none, none, none, none, none}},
      {"overlong text is kept whole",
       longText + ", 7 \r\n",
       {none, {longText, 7}, none, none, none, none, none, none}},
      {"non-digits make the entry unreadable",
       "ABC, 1x2 \r\nDEF,abc\r\nGHI,\r\nJKL, - \r\nMNO,+12\r\n",
       {none, none, none, none, none, {"MNO", 12}, none, none}},
      {"numbers outside 16 bits are held at the bounds",
       "A, 99999 \r\nB,-40000 \r\nC, 32767 \r\nD,-32768\r\nE,123456789012345678901234567890\r\n",
       {none, {"A", 32767}, {"B", -32768}, {"C", 32767}, {"D", -32768}, {"E", 32767}, none, none}},
      {"quoted fields run to the closing quote",
       "\"A,B\", 5 \r\n  \"XY\"  , 6\r\n\"OPEN, 7\r\n",
       {none, {"A,B", 5}, {"XY", 6}, none, none, none, none, none}},
      {"blanks before a field are skipped, blanks inside kept",
       "  A B  ,   -27   \r\n",
       {none, {"A B  ", -27}, none, none, none, none, none, none}},
      {"lone LF, lone CR and a missing last line end",
       "ABC, 1\nDEF, 2\rGHI, 3",
       {none, {"ABC", 1}, {"DEF", 2}, {"GHI", 3}, none, none, none, none}},
      {"blank lines are passed over",
       "\r\nABC, 1 \r\n   \r\nDEF, 2 \r\n",
       {none, {"ABC", 1}, {"DEF", 2}, none, none, none, none, none}},
      {"anything after the number on its line is ignored",
       "ABC, 12 34\r\nDEF, 5,6\r\n",
       {none, {"ABC", 12}, {"DEF", 5}, none, none, none, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every slot is first filled with "stale" and 99, so the expected "" and 0 prove that
    // ParseScoreFile clears the slots the file does not reach, slot 0 included.
    Game.TopInitials.fill("stale");
    Game.TopScore.fill(99);
    ParseScoreFile(c.bytes);
    // All eight slots are checked, so a parser that writes into slot 0 or beyond the seventh entry
    // is caught.
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(Game.TopInitials[i], c.expected[i].initials) << "entry " << i;
      EXPECT_EQ(Game.TopScore[i], c.expected[i].score) << "entry " << i;
    }
  }
}

TEST(ScoreFileWriterTest, WritesTheLayoutByteForByte) {
  // Zero, a negative, three digits and both 16-bit bounds cover every way the number field is laid
  // out.
  SetTable({{{"---", 0}, {"ABC", -27}, {"AB ", 120}, {"Z  ", 32767}, {"[_`", -32768}}});
  // Non-negative numbers get a space after the comma and a negative one does not, so 0 becomes ",
  // 0 \r\n" while -27 becomes ",-27 \r\n"; each line ends with a space, CR and LF.
  const std::string expected =
      Bytes({0x2D, 0x2D, 0x2D, 0x2C, 0x20, 0x30, 0x20, 0x0D, 0x0A}) +
      Bytes({0x41, 0x42, 0x43, 0x2C, 0x2D, 0x32, 0x37, 0x20, 0x0D, 0x0A}) +
      Bytes({0x41, 0x42, 0x20, 0x2C, 0x20, 0x31, 0x32, 0x30, 0x20, 0x0D, 0x0A}) +
      "Z  , 32767 \r\n[_`,-32768 \r\n";
  EXPECT_EQ(ScoreFileText(), expected);
}

TEST(ScoreFileWriterTest, WhatTheGameWritesReadsBackExactly) {
  // Commas, leading blanks, quotes, an empty text and over-long text come back whole only if the
  // writer quotes them in the way the reader expects.
  const std::array<std::array<Entry, 5>, 3> tables = {{
      {{{"---", 0}, {"ABC", -27}, {"AB ", 120}, {"Z  ", 32767}, {"[_`", -32768}}},
      // Texts from a damaged file that only quotes bring back.
      {{{"A,B", 5}, {"  X", 4}, {"Q\"", 3}, {"", 2}, {"LONGER THAN THREE", 1}}},
      {{{"A\"B", 0}, {"a b", 0}, {"---", 0}, {"---", 0}, {"---", 0}}},
  }};
  for (const auto& table : tables) {
    SetTable(table);
    const std::string bytes = ScoreFileText();
    ParseScoreFile(bytes);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(Game.TopInitials[i + 1], table[i].initials) << bytes;
      EXPECT_EQ(Game.TopScore[i + 1], table[i].score) << bytes;
    }
  }
}

TEST(SortTopEntriesTest, NewTotalRisesPastLowerScoresOnly) {
  struct Case {
    const char* name;
    std::array<int, 5> table;
    int total;
    int place;  // where the new entry ends, 6 = dropped
  };
  // In the first case the new 300 starts in slot 6 and stops at place 4, under the older CCC at
  // 300, because it rises only past strictly lower scores.
  const Case cases[] = {
      {"300 goes below the older 300", {500, 400, 300, 200, 100}, 300, 4},
      {"best of all", {500, 400, 300, 200, 100}, 501, 1},
      {"equal to the fifth is dropped", {500, 400, 300, 200, 100}, 100, 6},
      {"above the fifth takes its place", {500, 400, 300, 200, 100}, 101, 5},
      {"unsorted file is sorted too", {100, 500, 0, 300, 200}, 250, 3},
      {"all equal", {0, 0, 0, 0, 0}, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < 5; ++i) {
      Game.TopScore[i + 1] = c.table[i];
      Game.TopInitials[i + 1] = std::string(1, static_cast<char>('A' + i));
    }
    // Slot 6 holds the new total; after the sort, whatever sits in slot 6 is the entry that falls
    // off the top five.
    Game.TopScore[6] = c.total;
    Game.TopInitials[6] = "NEW";
    SortTopEntries();
    // All six slots must end in descending order, whatever order the file had.
    for (int i = 2; i <= 6; ++i) EXPECT_GE(Game.TopScore[i - 1], Game.TopScore[i]);
    EXPECT_EQ(Game.TopInitials[c.place], "NEW");
    EXPECT_EQ(Game.TopScore[c.place], c.total);
    // Equal older entries keep their order.
    for (int i = 2; i <= 6; ++i) {
      // The old initials were given as A to E in table order, so among equal scores the older
      // entry always compares as less.
      if (Game.TopScore[i - 1] == Game.TopScore[i] && Game.TopInitials[i] != "NEW") {
        EXPECT_LT(Game.TopInitials[i - 1], Game.TopInitials[i]);
      }
    }
  }
}

// UpdateTopFive in a fresh folder, on the graphics screen, with the player's
// keys coming from a script.
class UpdateTopFiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test moves into its own folder, named by process id and test name, so the score file the
    // game opens by its plain name lands there and separate runs do not share it.
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("tarven-topfive-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same name is cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // A table or total left by an earlier test must not leak into this one.
    ClearGameState();
  }
  void TearDown() override {
    // The old working directory is restored before the test folder is deleted.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  void WriteScoreFileBytes(const std::string& bytes) {
    // Binary mode keeps CR LF exactly as given.
    std::ofstream(dir_ / ScoreFile, std::ios::binary) << bytes;
  }
  std::string ScoreFileBytes() {
    std::ifstream in(dir_ / ScoreFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs UpdateTopFive; true when it returned by itself (not stopped by the
  // script running out while it waited).
  bool Run(int total, const std::string& script) {
    std::istringstream in(script);
    // The script supplies the player's input, and the events are recorded into log_, which keeps
    // growing across Run calls within one test.
    headless::BeginSession(in, log_);
    SetGraphicsMode();
    Game.GrandTotal = total;
    bool returned = true;
    // UpdateTopFive is expected to return normally; ProgramEnd means the script ran out while it
    // waited.
    try {
      UpdateTopFive();
    } catch (const ProgramEnd&) {
      returned = false;
    }
    headless::EndSession();
    if (!returned) ADD_FAILURE() << "stopped; log:\n" << log_.str();
    return returned;
  }

  // A row of the 40-column grid has text when any pixel of it is lit.
  static bool RowIsBlank(int row) {
    for (int y = (row - 1) * 8; y < row * 8; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (M.pixels[static_cast<size_t>(y * kScreenWidth + x)] != 0) return false;
      }
    }
    return true;
  }

  fs::path previous_, dir_;
  std::ostringstream log_;
};

// Five entries already in order, 500 down to 100, so the fifth entry to beat is 100.
const std::string kTable = "AAA, 500 \r\nBBB, 400 \r\nCCC, 300 \r\nDDD, 200 \r\nEEE, 100 \r\n";

TEST_F(UpdateTopFiveTest, QualifyingTotalIsEnteredSortedAndWritten) {
  WriteScoreFileBytes(kTable);
  Game.SoundOff = 1;
  // Digits and Backspace are refused; Enter ends the entry.
  ASSERT_TRUE(Run(300, "idle\ntext x1\nkey backspace\nkey enter\nidle\nkey space\nwait 1s\n"));
  // Only x is accepted and is stored as "X  ", uppercase and padded to three; the total of 300
  // ties CCC and goes below it, pushing EEE out.
  EXPECT_EQ(ScoreFileBytes(), "AAA, 500 \r\nBBB, 400 \r\nCCC, 300 \r\nX  , 300 \r\nDDD, 200 \r\n");

  // With the sound off the clicks are silent, yet the tune plays: eight
  // notes, C up to B and C again in the same octave.
  std::vector<int> notes;
  // Each log line is read as a time, an event and a number, and only tone events are kept.
  std::istringstream lines(log_.str());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string time, event;
    int frequency = 0;
    if (words >> time >> event >> frequency && event == "tone") notes.push_back(frequency);
  }
  ASSERT_EQ(notes.size(), 8u) << log_.str();
  for (size_t i = 1; i < 7; ++i) EXPECT_LT(notes[i - 1], notes[i]);
  EXPECT_EQ(notes.front(), notes.back());
}

TEST_F(UpdateTopFiveTest, TotalNotAboveTheFifthLeavesEverythingAlone) {
  WriteScoreFileBytes(kTable);
  // 100 equals the fifth entry and -5 is below it, so neither qualifies and both the file and the
  // screen must stay untouched.
  for (int total : {100, -5}) {
    SCOPED_TRACE(total);
    // No key is waited for: with an empty script a wait would stop the run.
    ASSERT_TRUE(Run(total, ""));
    EXPECT_EQ(ScoreFileBytes(), kTable);
    for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIsBlank(row)) << row;
  }
}

TEST_F(UpdateTopFiveTest, MissingFileIsCreatedWithDefaults) {
  // With no file the defaults are used, and -1 does not beat their zeros, yet the file is still
  // written with five default lines.
  ASSERT_TRUE(Run(-1, ""));
  std::string defaults;
  for (int i = 0; i < 5; ++i) defaults += "---, 0 \r\n";
  EXPECT_EQ(ScoreFileBytes(), defaults);
}

TEST_F(UpdateTopFiveTest, FileThatCannotBeWrittenWarnsAndTheTableStillShows) {
  // A folder where the file should be: neither creating nor replacing it can
  // work, whoever runs the test.
  fs::create_directory(dir_ / ScoreFile);
  testing::internal::CaptureStderr();
  const bool returned = Run(50, "idle\ntext ab\nkey enter\nidle\nkey space\nwait 1s\n");
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(returned);
  // The folder in the file's place must survive the failed write.
  EXPECT_TRUE(fs::is_directory(dir_ / ScoreFile));
  // One line, naming the file.
  EXPECT_NE(errors.find(ScoreFile), std::string::npos) << errors;
  // Exactly one newline, so the warning is a single line.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // The table was shown: five rows of entries.
  for (int row = 13; row <= 17; ++row) EXPECT_FALSE(RowIsBlank(row)) << row;
}

TEST_F(UpdateTopFiveTest, LongInitialsFromADamagedFileStayOnTheScreen) {
  // The top entry has sixty-character initials; drawing the table must not stop the run, and 1000
  // beats 900, so the typed abc leads the file as "ABC".
  WriteScoreFileBytes(std::string(60, 'W') + ", 900 \r\n" + kTable);
  ASSERT_TRUE(Run(1000, "idle\ntext abc\nidle\nkey space\nwait 1s\n"));
  EXPECT_EQ(ScoreFileBytes().substr(0, 11), "ABC, 1000 \r");
}

}  // namespace
