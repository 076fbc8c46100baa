// tarven-run as a program: the real game under a script, through the
// scenario harness.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "sitting/script.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// True only when all three asset files exist in the game directory fixed at build time; tests that
// need the real game skip without them, and the others still run.
bool HaveAssets() {
  for (const char* name : {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"}) {
    if (!fs::exists(fs::path(TARVEN_GAME_DIR) / name)) return false;
  }
  return true;
}

// SetUp gives each test a fresh game directory from the harness, and TearDown removes it with
// everything the run wrote there, so dumps and logs never carry over from one test to the next.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = harness::MakeGameDir(); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// With every asset gone, the message names TARVEN1.OVL, so that is the first one checked. The
// script still runs: the one-second wait passes, and the dump shows the message at row 1, column
// 1. The run ends through a single exit event and never reaches end.
TEST_F(RunnerTest, EmptyFolderReportsTheFirstMissingAsset) {
  for (const char* name : {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"}) fs::remove(dir_ / name);
  const harness::RunResult run = harness::RunScript(dir_, "wait 1s\ndump screen.bin\nidle\n");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_EQ(run.TimeOf("beep"), 0.0);
  EXPECT_EQ(run.Find("exit").size(), 1u);
  EXPECT_EQ(run.Find("end").size(), 0u);
  EXPECT_NE(run.errors.find("MISSING TARVEN1.OVL FILE"), std::string::npos) << run.errors;
  const harness::TextDump screen = harness::ReadTextDump(dir_ / "screen.bin");
  EXPECT_EQ(screen.TextAt(1, 1, 24), "MISSING TARVEN1.OVL FILE");
}

// Each case removes one asset in a directory of its own, leaving the fixture's directory whole. It
// needs the other two present, hence the skip.
TEST_F(RunnerTest, EachMissingAssetIsNamed) {
  if (!HaveAssets()) GTEST_SKIP() << "no asset files in " << TARVEN_GAME_DIR;
  for (const char* name : {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"}) {
    SCOPED_TRACE(name);
    const fs::path dir = harness::MakeGameDir();
    fs::remove(dir / name);
    const harness::RunResult run = harness::RunScript(dir, "idle\n");
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.errors.find("MISSING " + std::string(name) + " FILE"), std::string::npos);
    fs::remove_all(dir);
  }
}

TEST_F(RunnerTest, UnreadableLineStopsWithItsNumber) {
  const harness::RunResult run = harness::RunScript(dir_, "# start\nwait 1s\nwiggle 3\nidle\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.errors.find("line 3"), std::string::npos) << run.errors;
  EXPECT_EQ(run.Find("> wait 1s").size(), 1u);
  EXPECT_TRUE(run.Find("exit").empty());
}

// When the script runs out, the run ends with status 0 and the last event is end. The title screen
// is in graphics mode, so the dump is read as graphics and its text is found at row 23, column 5.
TEST_F(RunnerTest, ScriptRunningOutEndsTheRunWithStatusZero) {
  if (!HaveAssets()) GTEST_SKIP() << "no asset files in " << TARVEN_GAME_DIR;
  const harness::RunResult run = harness::RunScript(dir_, "idle\ndump title.bin\n");
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.Events().back(), "end");
  EXPECT_EQ(run.Find("mode graphics").size(), 1u);
  // The idle ended at the question, which waits for Y or N.
  const harness::GraphicsDump title = harness::ReadGraphicsDump(dir_ / "title.bin");
  EXPECT_EQ(title.TextAt(23, 5, 32), "DO YOU NEED INSTRUCTIONS (Y/N) ?");
}

// The clock is set, so the run does not depend on the host's time. The first dump is read before
// the second run overwrites a.bin in the same directory, and both logs and dumps must match byte
// for byte.
TEST_F(RunnerTest, SameScriptGivesTheSameRun) {
  if (!HaveAssets()) GTEST_SKIP() << "no asset files in " << TARVEN_GAME_DIR;
  const std::string script =
      "clock 09:30:00\nidle\nkey n\nwait 3s\nclick 50 180\nclick 40 30\nidle\n"
      "dump a.bin\nkey q\nidle 10s\n";
  const harness::RunResult first = harness::RunScript(dir_, script);
  const std::string firstDump = harness::ReadFileBytes(dir_ / "a.bin");
  const harness::RunResult second = harness::RunScript(dir_, script);
  EXPECT_EQ(first.log, second.log);
  EXPECT_EQ(firstDump, harness::ReadFileBytes(dir_ / "a.bin"));
  EXPECT_EQ(first.exitStatus, second.exitStatus);
}

// tarven-run started by the shell in `dir` with the given arguments and
// redirections; a run that hangs is stopped after 30 s (status 124).
struct Invocation {
  // Stays -1 when the shell did not exit normally.
  int status = -1;
  std::string errors;
};

// The arguments go to the shell unquoted, so they can carry redirections; stderr always lands in
// stderr.txt inside the directory and is read back from there.
Invocation RunWithShell(const fs::path& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir.string() + "' && timeout 30 '" TARVEN_RUN_PATH "' " +
                              arguments + " 2>stderr.txt";
  const int raw = std::system(command.c_str());
  Invocation run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.errors = harness::ReadFileBytes(dir / "stderr.txt");
  return run;
}

// A directory, a FIFO and a character device are each refused with status 2 and that exact
// message, and nothing is written to the log.
TEST_F(RunnerTest, AScriptThatIsNotARegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  for (const char* script : {"folder", "pipe", "/dev/zero"}) {
    SCOPED_TRACE(script);
    const Invocation run = RunWithShell(dir_, std::string(script) + " >log.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "tarven-run: " + std::string(script) + " is not a regular file\n");
    EXPECT_EQ(harness::ReadFileBytes(dir_ / "log.txt"), "");
  }
}

// Every write to /dev/full fails with ENOSPC, so the message ends with the system's text for that
// error.
TEST_F(RunnerTest, ALogThatCannotBeWrittenEndsTheRunWithStatusTwo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream(dir_ / "script.txt") << "idle\nkey n\nwait 3s\n";
  const Invocation run = RunWithShell(dir_, "script.txt >/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "tarven-run: cannot write the log (No space left on device)\n");
}

// Each wait is about 1e18 ns, and thirty of them would pass the int64 limit of about 9.2e18. The
// time must only grow: log lines begin with the time in seconds, which stod reads up to the first
// space. After five waits the sum passes 2^62 ns, 4611686018427.387904 s, and the time stays
// there, printed with three decimals.
TEST_F(RunnerTest, WaitsAddUpWithoutOverflowing) {
  std::string script;
  for (int i = 0; i < 30; ++i) script += "wait 999999999s\n";  // 30 x 31.7 years
  const harness::RunResult run = harness::RunScript(dir_, script);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  ASSERT_EQ(run.Find("> wait").size(), 30u) << run.log;
  double last = 0;
  for (const std::string& line : run.lines) {
    const double at = std::stod(line.substr(0, line.find(' ')));
    EXPECT_GE(at, last) << line;
    last = at;
  }
  EXPECT_EQ(run.lines.back(), "4611686018427.388 end");  // held at 2^62 ns
}

// std::replace turns every LF into a CR, so the second script uses CR-only line ends behind a
// UTF-8 byte-order mark. It must read exactly as the plain one does.
TEST_F(RunnerTest, ByteOrderMarkAndCrLineEndsReadAsPlainLines) {
  if (!HaveAssets()) GTEST_SKIP() << "no asset files in " << TARVEN_GAME_DIR;
  const std::string plain = "clock 09:30:00\nidle\nkey n\nwait 3s\nkey q\nidle 10s\n";
  std::string crOnly = "\xEF\xBB\xBF" + plain;
  std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
  const harness::RunResult first = harness::RunScript(dir_, plain);
  const harness::RunResult second = harness::RunScript(dir_, crOnly);
  EXPECT_EQ(second.errors, "");
  EXPECT_EQ(second.log, first.log);
  EXPECT_EQ(second.exitStatus, first.exitStatus);
}

// The line is 4 + 5000 + 3 = 5007 bytes. Runs of spaces still separate the words, so it is read as
// a wait. The echo keeps the first 256 bytes ("wait" and 252 spaces) and then gives the full
// length.
TEST_F(RunnerTest, ALongLineIsEchoedShortened) {
  const harness::RunResult run =
      harness::RunScript(dir_, "wait" + std::string(5000, ' ') + "1ms\n");
  ASSERT_EQ(run.Find("> wait").size(), 1u) << run.log;
  EXPECT_EQ(run.Find("> wait")[0], "1.000 > wait" + std::string(252, ' ') + "... (5007 bytes)");
}

}  // namespace

namespace {

// --help shows every command of the script language with an example the
// runner reads, every event of the log, and the rule of two clicks.
TEST_F(RunnerTest, HelpShowsEveryCommandWithAnExampleItReads) {
  const Invocation run = RunWithShell(dir_, "--help >help.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string help = harness::ReadFileBytes(dir_ / "help.txt");
  // Only the part between the "Script:" heading and the "Log," heading is searched for examples.
  const size_t from = help.find("\nScript:"), to = help.find("\nLog,");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // Example lines are indented by two spaces; their explanation follows a gap.
  std::set<std::string> shown;
  std::istringstream lines(help.substr(from, to - from));
  for (std::string line; std::getline(lines, line);) {
    // Lines shorter than three bytes, and lines indented by more than two spaces (continued
    // explanations), are not examples.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    // The example ends at the first double space; with none, npos makes substr take the rest of
    // the line.
    const std::string example = line.substr(2, line.find("  ", 2) - 2);
    ScriptCommand command;
    std::string error;
    EXPECT_TRUE(ParseScriptLine(example, command, error)) << example << ": " << error;
    shown.insert(example.substr(0, example.find(' ')));
  }
  for (const char* name : {"clock", "score-file", "wait", "idle", "key", "text", "move", "click",
                           "rclick", "dump", "shot", "expect-screen"}) {
    // The set holds each name once, so this checks only that the name appears.
    EXPECT_EQ(shown.count(name), 1u) << name;
  }
  for (const char* event : {"> COMMAND", "tone F P", "rest P", "silence", "beep", "mode graphics",
                            "fatal MESSAGE", "exit N", "end", "diverged at line"}) {
    EXPECT_NE(help.find("\n  " + std::string(event)), std::string::npos) << event;
  }
  EXPECT_NE(help.find("Two clicks with\nno wait between them"), std::string::npos);
}

}  // namespace
