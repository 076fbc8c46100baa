// The runner's checks of a recorded sitting: `expect-screen` against the
// bytes a dump writes, and `score-file`, the state a sitting starts from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sitting/recording.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

uint32_t CrcOf(const std::string& bytes) {
  return recording::Crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(ScreenCrc, IsTheCrcOfZlibAndPng) {
  EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);  // the standard check value
  EXPECT_EQ(CrcOf(""), 0u);
  EXPECT_EQ(recording::CrcText(0x0000ABCDu), "0000abcd");
}

class ExpectScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = harness::MakeGameDir(); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ExpectScreenTest, MatchesTheBytesOfADumpAndReportsEachDivergence) {
  // The title screen's CRC, taken from the dump the runner writes.
  const std::string start = "clock 09:00:00\nidle\n";
  const harness::RunResult first = harness::RunScript(dir_, start + "dump title.bin\n");
  ASSERT_EQ(first.exitStatus, 0) << first.errors;
  const std::string title = harness::ReadFileBytes(dir_ / "title.bin");
  ASSERT_EQ(title.size(), 64000u + 768u);
  const std::string crc = recording::CrcText(CrcOf(title));

  const harness::RunResult matched =
      harness::RunScript(dir_, start + "expect-screen " + crc + "\nkey n\nwait 1s\n");
  EXPECT_EQ(matched.exitStatus, 0) << matched.log;
  EXPECT_TRUE(matched.Find("diverged").empty()) << matched.log;

  // Upper-case digits read the same; a wrong CRC is reported with its line
  // and the script still runs to its end, then the status tells.
  std::string upper = crc;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  const harness::RunResult diverged = harness::RunScript(
      dir_, start + "expect-screen " + upper + "\n# a comment\nexpect-screen 00000000\nkey n\n" +
                "wait 1s\nexpect-screen " + crc + "\n");
  EXPECT_EQ(diverged.exitStatus, 3) << diverged.log;
  const std::vector<std::string> lines = diverged.Find("diverged");
  ASSERT_EQ(lines.size(), 2u) << diverged.log;
  EXPECT_NE(lines[0].find("diverged at line 5: screen CRC " + crc + ", expected 00000000"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("diverged at line 8: screen CRC "), std::string::npos) << lines[1];
  EXPECT_EQ(diverged.Find("> wait 1s").size(), 1u);
  EXPECT_EQ(diverged.Events().back(), "end");
}

TEST_F(ExpectScreenTest, BadCrcIsAScriptErrorWithItsLine) {
  const harness::RunResult run =
      harness::RunScript(dir_, "wait 1s\nexpect-screen 1234abc\nwait 1s\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.errors.find("line 2: bad screen CRC '1234abc' (eight hex digits)"),
            std::string::npos)
      << run.errors;
}

std::string ScoreFileIn(const fs::path& dir) {
  return fs::exists(dir / "TARVROL.SCR") ? harness::ReadFileBytes(dir / "TARVROL.SCR") : "<none>";
}

// A script's score file is what the game starts from; the player's own is
// never replaced. By default the run plays in a private copy of the folder
// (what the game found there shows in a recording of the run); in place, a
// score file the script would replace is refused.
TEST_F(ExpectScreenTest, ScoreFileIsSetUpWithoutReplacingThePlayers) {
  struct Case {
    const char* before;  // nullptr: no score file
    const char* command;
    const char* seen;   // the score-file line a recording of the run starts from
    int inPlaceStatus;  // with --in-place
    const char* inPlaceAfter;
  } cases[] = {
      {nullptr, "score-file none", "score-file none", 0, "<none>"},
      {nullptr, "score-file 41420a", "score-file 41420a", 0, "AB\n"},
      {nullptr, "score-file empty", "score-file empty", 0, ""},
      {"AB\n", "score-file 41420a", "score-file 41420a", 0, "AB\n"},
      {"mine\n", "score-file 41420a", "score-file 41420a", 2, "mine\n"},
      {"mine\n", "score-file none", "score-file none", 2, "mine\n"},
      {"mine\n", "score-file empty", "score-file empty", 2, "mine\n"},
      {"mine\n", "# no score-file line", "score-file 6d696e650a", 0, "mine\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(none)") + " / " + c.command);
    const fs::path dir = harness::MakeGameDir();
    if (c.before != nullptr) std::ofstream(dir / "TARVROL.SCR", std::ios::binary) << c.before;
    const std::string script = std::string(c.command) + "\nwait 1s\n";
    std::ofstream(dir / "s.txt") << script;
    const std::string command = "cd '" + dir.string() + "' && '" + TARVEN_RUN_PATH +
                                "' --record rec.txt s.txt > /dev/null 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << harness::ReadFileBytes(dir / "err.txt");
    EXPECT_NE(harness::ReadFileBytes(dir / "rec.txt").find("\n" + std::string(c.seen) + "\n"),
              std::string::npos)
        << harness::ReadFileBytes(dir / "rec.txt");
    EXPECT_EQ(ScoreFileIn(dir), c.before != nullptr ? c.before : "<none>");

    const harness::RunResult run = harness::RunScript(dir, script);
    EXPECT_EQ(run.exitStatus, c.inPlaceStatus) << run.errors;
    EXPECT_EQ(ScoreFileIn(dir), c.inPlaceAfter);
    if (c.inPlaceStatus != 0) {
      EXPECT_NE(run.errors.find("differs from the script's score-file"), std::string::npos)
          << run.errors;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find("TARVROL.SCR~"), std::string::npos);
    }
    fs::remove_all(dir);
  }
}

TEST_F(ExpectScreenTest, AScriptGivesOneScoreFileOnly) {
  const harness::RunResult run =
      harness::RunScript(dir_, "score-file none\nscore-file empty\nwait 1s\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.errors.find("line 2: 'score-file' only once"), std::string::npos) << run.errors;
}

TEST_F(ExpectScreenTest, ScoreFileOnlyBeforeTheFirstInput) {
  const harness::RunResult run =
      harness::RunScript(dir_, "clock 10:00:00\nscore-file none\nkey a\nscore-file none\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.errors.find("line 4: 'score-file' only once, at the start"), std::string::npos)
      << run.errors;
}

// A hand-written script recorded by the runner itself: its idles become
// exact waits, and where an idle ended without time passing (the program was
// already waiting for a key) a `wait 0.000ms` gives the program its turn.
TEST_F(ExpectScreenTest, ARecordedScriptReplaysWithEveryScreenMatching) {
  std::ofstream(dir_ / "source.txt")
      << "clock 12:00:00\nidle\nkey n\nwait 3s\nkey space\nidle\nkey x\nidle\ndump menu.dump\n"
         "key c\nwait 3s\n";
  const std::string command = "cd '" + dir_.string() + "' && '" + TARVEN_RUN_PATH +
                              "' --record rec.txt source.txt > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string recorded = harness::ReadFileBytes(dir_ / "rec.txt");
  EXPECT_NE(recorded.find("\nclock 12:00:00.00\nscore-file none\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\ndump menu.dump\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\nwait 0.000ms\n"), std::string::npos) << recorded;
  const std::string menu = harness::ReadFileBytes(dir_ / "menu.dump");

  const harness::RunResult replay = harness::RunScript(dir_, recorded);
  EXPECT_EQ(replay.exitStatus, 0) << recorded << replay.log;
  EXPECT_TRUE(replay.Find("diverged").empty()) << replay.log;
  EXPECT_EQ(harness::ReadFileBytes(dir_ / "menu.dump"), menu);

  // Without those turns the checks run before the program has answered.
  std::string squeezed = recorded;
  for (size_t at; (at = squeezed.find("wait 0.000ms\n")) != std::string::npos;) {
    squeezed.erase(at, 13);
  }
  const harness::RunResult early = harness::RunScript(dir_, squeezed);
  EXPECT_EQ(early.exitStatus, 3) << early.log;
}

}  // namespace
