// A sitting recorded by the runner replays as it was played: every event at
// the same virtual time, every screen check matching. The rows hold what a
// recorder could lose: inputs at sub-millisecond times, the pointer at odd
// mouse units (half pixels), and the score file the sitting started from.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Log lines that are not echoes of commands or screen checks: tones, modes,
// the exit, with their times. A recording's commands are written differently from the
// source's, but what the game did must be the same.
std::vector<std::string> Happenings(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.compare(space + 1, 2, "> ") != 0 &&
        line.compare(space + 1, 3, "end") != 0 && line.compare(space + 1, 8, "diverged") != 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(RoundTrip, ARecordedSittingReplaysWithTheSameEventsAtTheSameTimes) {
  if (!fs::exists(fs::path(TARVEN_GAME_DIR) / "TARVEN1.OVL")) GTEST_SKIP() << "no asset files";
  std::string sixLevels = harness::ReadFileBytes(fs::path(TARVEN_SOURCE_DIR) /
                                                 "tests/golden/six-levels-and-top-five.script");
  sixLevels.erase(sixLevels.find("score-file none\n"), 16);
  struct Case {
    const char* what;
    std::string source;
    const char* scoreFile;  // the folder's, nullptr: none
  } cases[] = {
      {"inputs at sub-millisecond times and odd mouse units",
       "clock 09:30:00\nidle\nkey n\nwait 2000.4567ms\nmove mouse 55 186\nwait 0.25ms\n"
       "click\nwait 1234.567ms\nclick mouse 61 186\nwait 300.001ms\nclick mouse 111 60\n"
       "wait 501.999ms\nmove mouse 121 100\nwait 3s\nkey space\nidle\n",
       nullptr},
      {"a whole game over a full table of the player's", sixLevels, nullptr},
  };
  const std::string fullTable = Repeat("TOP,30000 \r\n", 5);
  cases[1].scoreFile = fullTable.c_str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path played = harness::MakeGameDir(), replayed = harness::MakeGameDir();
    if (c.scoreFile != nullptr)
      std::ofstream(played / "TARVROL.SCR", std::ios::binary) << c.scoreFile;
    std::ofstream(played / "source.txt", std::ios::binary) << c.source;
    const std::string command = "cd '" + played.string() + "' && '" + TARVEN_RUN_PATH +
                                "' --record rec.txt source.txt > log.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // A recorded source played over another table differs from its own
    // checks (status 3); the recording of that run must not.
    ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)
        << harness::ReadFileBytes(played / "err.txt");
    const std::string recorded = harness::ReadFileBytes(played / "rec.txt");

    // Replayed where the player has no score file at all.
    const harness::RunResult replay = harness::RunScript(replayed, recorded);
    EXPECT_EQ(replay.exitStatus, 0) << replay.errors;
    EXPECT_TRUE(replay.Find("diverged").empty()) << replay.log;
    EXPECT_EQ(Happenings(replay.log), Happenings(harness::ReadFileBytes(played / "log.txt")));
    fs::remove_all(played);
    fs::remove_all(replayed);
  }
}

}  // namespace
