// Scripts from strangers, played by the runner and by the window's --replay:
// whatever a script says, nothing outside the output folder changes, the
// player's own score files stay byte for byte, a refusal is one clear line
// with status 2, and nothing hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string errors;
};

// Runs a command line in `dir` by the shell, its standard error kept. The
// programs are run under `timeout`: a hang fails the test, it does not stop
// the suite.
Outcome RunIn(const fs::path& dir, const std::string& command) {
  const std::string line = "cd '" + dir.string() + "' && (" + command + ") >/dev/null 2>'" +
                           (dir.parent_path() / "err.txt").string() + "'";
  const int status = std::system(line.c_str());
  Outcome out;
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.errors = harness::ReadFileBytes(dir.parent_path() / "err.txt");
  return out;
}

// Every file under a folder and a digest of its bytes (links by their target, special
// files by their kind), to tell that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (name == "err.txt" || name == "s.txt") continue;
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) {
      files[name] = "link to " + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(st)) {
      const std::string bytes = harness::ReadFileBytes(it->path());
      files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>{}(bytes));
    } else {
      files[name] = fs::is_directory(st) ? "folder" : "special";
    }
  }
  return files;
}

// The runner, and the window game where the build has one (not in the
// sanitizers' build).
std::vector<std::string> Programs() {
  std::vector<std::string> programs{TARVEN_RUN_PATH};
  if (!std::string(TARVEN_SDL_PATH).empty()) programs.push_back(TARVEN_SDL_PATH);
  return programs;
}

class HostileScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TARVEN_GAME_DIR) / "TARVEN1.OVL")) GTEST_SKIP() << "no asset files";
    root_ = harness::MakeGameDir().parent_path() / ("hostile-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "home");
    game_ = root_ / "game";
    fs::create_directories(game_);
    for (const char* name : {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"}) {
      fs::copy_file(fs::path(TARVEN_GAME_DIR) / name, game_ / name);
    }
    std::ofstream(game_ / "TARVROL.SCR", std::ios::binary) << "the player's own table\n";
    std::ofstream(game_ / "notes.txt") << "the player's notes\n";
    std::ofstream(root_ / "outside.txt") << "a file beside the game folder\n";
    fs::create_symlink(root_ / "outside.txt", game_ / "link.bin");
    ASSERT_EQ(::mkfifo((game_ / "pipe.bin").c_str(), 0644), 0);
  }
  void TearDown() override {
    if (!root_.empty()) harness::RemoveFolder(root_);
  }
  fs::path root_, game_;
};

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST_F(HostileScripts, ChangeNothingOutsideTheOutputFolderAndRefuseClearly) {
  struct Case {
    const char* what;
    std::string script;
    int line;  // the line refused
  } cases[] = {
      {"a parent folder", "wait 1s\ndump ../x.bin\n", 2},
      {"an absolute path", "shot /tmp/tarven-hostile.png\n", 1},
      {"a folder inside", "dump sub/x.bin\n", 1},
      {"a link to a file elsewhere", "wait 1s\ndump link.bin\n", 2},
      {"a FIFO", "dump pipe.bin\n", 1},
      {"the player's notes", "dump notes.txt\n", 1},
      {"an asset", "dump TARVEN1.OVL\n", 1},
      {"the score file in another case", "shot tarvrol.scr\n", 1},
      {"an escape sequence in a name", "dump a\x1b]52;c;aGk=\x07.bin\n", 1},
      {"too many outputs", Repeated("dump same.bin\n", 257), 257},
      {"two score files", "score-file none\nscore-file 41420a\nwait 1s\n", 2},
      {"a score file after an input", "key n\nscore-file none\n", 2},
      {"a line without end", std::string(5 << 20, 'w'), 1},
  };
  const auto before = Snapshot(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(root_ / "s.txt", std::ios::binary) << c.script;
    for (const std::string& program : Programs()) {
      SCOPED_TRACE(program);
      const bool window = program == TARVEN_SDL_PATH;
      // No display: a script the window takes would fail only at opening it.
      const std::string command = "timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                                  (root_ / "home").string() + "' '" + program + "' " +
                                  (window ? "--replay " : "") + "../s.txt";
      const Outcome run = RunIn(game_, command);
      const bool outputRule = std::string(c.what) == "a link to a file elsewhere" ||
                              std::string(c.what) == "a FIFO" ||
                              std::string(c.what) == "the player's notes";
      if (window && outputRule) {
        // The window writes no outputs: the script plays, up to the display.
        EXPECT_EQ(run.status, 1) << run.errors;
      } else {
        EXPECT_EQ(run.status, 2) << run.errors;
        EXPECT_NE(run.errors.find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
      }
      for (const char byte : run.errors) {
        EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 32) << run.errors;
      }
      EXPECT_EQ(Snapshot(root_), before);
    }
  }
}

// Both programs read a script alike: a byte-order mark, lines ended by CR
// alone; a FIFO or a folder is refused at once, never waited on.
TEST_F(HostileScripts, BothProgramsReadTheSameWay) {
  ASSERT_EQ(::mkfifo((root_ / "fifo.txt").c_str(), 0644), 0);
  fs::create_directories(root_ / "folder.txt");
  struct Case {
    const char* what;
    const char* file;
    const char* says;
  } cases[] = {
      // Line 3 is refused: the mark was skipped and every CR ended a line.
      {"a byte-order mark and CR line ends", "cr.txt", "line 3: unknown command 'wiggle'"},
      {"a FIFO", "fifo.txt", "fifo.txt is not a regular file"},
      {"a folder", "folder.txt", "folder.txt is not a regular file"},
  };
  std::ofstream(root_ / "cr.txt", std::ios::binary) << "\xEF\xBB\xBFwait 1s\rkey n\rwiggle\r";
  for (const Case& c : cases) {
    for (const std::string& program : Programs()) {
      SCOPED_TRACE(std::string(c.what) + " / " + program);
      const Outcome run =
          RunIn(game_, "timeout 30 env -u DISPLAY '" + program + "'" +
                           (program == TARVEN_SDL_PATH ? " --replay ../" : " ../") + c.file);
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
  }
}

// A game played to its end with initials through a stranger's recording
// goes into the copy the run played in, never into the player's table, in
// the game folder or, for an installed game, in the per-user folder.
TEST_F(HostileScripts, AWholeGameLeavesThePlayersTableAlone) {
  const std::string game = harness::ReadFileBytes(fs::path(TARVEN_SOURCE_DIR) /
                                                  "tests/golden/six-levels-and-top-five.script");
  std::ofstream(root_ / "s.txt", std::ios::binary) << game;
  const auto before = Snapshot(root_);
  const Outcome run = RunIn(game_, std::string("timeout 60 '") + TARVEN_RUN_PATH + "' --out '" +
                                       (root_ / "home").string() + "' ../s.txt");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(root_ / "home" / "level1.dump"));
  auto after = Snapshot(root_);
  // Only the dumps, in the output folder.
  for (auto it = after.begin(); it != after.end();) {
    it = it->first.rfind("home/", 0) == 0 && it->first.ends_with(".dump") ? after.erase(it)
                                                                          : std::next(it);
  }
  EXPECT_EQ(after, before);
}

// Where a run cannot play, it says what and why in one line, status 2.
TEST_F(HostileScripts, AFolderThatCannotBeUsedIsOneClearLine) {
  std::ofstream(root_ / "s.txt") << "wait 1s\n";
  fs::remove(game_ / "TARVROL.SCR");
  ASSERT_EQ(::mkfifo((game_ / "TARVROL.SCR").c_str(), 0644), 0);
  fs::create_directories(root_ / "gone");
  const std::string script = (root_ / "s.txt").string();
  struct Case {
    const char* what;
    std::string command;  // %s: the program
    const char* says;
  } cases[] = {
      {"a temporary folder that is not there", "env TMPDIR=/nonexistent-tarven %s " + script,
       "the temporary folder /nonexistent-tarven cannot be used"},
      {"a score file that is a FIFO", "%s " + script, "not a regular file"},
      {"a deleted current folder", "cd ../gone && rmdir ../gone && %s " + script,
       "the current folder cannot be used"},
  };
  for (const Case& c : cases) {
    for (const std::string& program : Programs()) {
      SCOPED_TRACE(std::string(c.what) + " / " + program);
      std::string command = c.command;
      command.replace(
          command.find("%s"), 2,
          "timeout 30 '" + program + "'" + (program == TARVEN_SDL_PATH ? " --replay" : ""));
      fs::create_directories(root_ / "gone");
      const Outcome run = RunIn(game_, command);
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
      EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    }
  }
}

// A copy left by a run that was killed goes at the next start; a live
// run's, another kind of file and a link stay.
TEST_F(HostileScripts, CopiesOfKilledRunsAreClearedAtTheNextStart) {
  const fs::path tmp = root_ / "tmp";
  fs::create_directories(tmp / "elsewhere");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = "tarven-play-" + std::to_string(gone) + "-";
  const std::string live = "tarven-play-" + std::to_string(::getpid()) + "-";
  fs::create_directories(tmp / (dead + "aaaaaa") / "sub");
  std::ofstream(tmp / (dead + "aaaaaa") / "TARVROL.SCR") << "left behind\n";
  fs::create_directories(tmp / (live + "bbbbbb"));
  fs::create_symlink(tmp / "elsewhere", tmp / (dead + "cccccc"));
  std::ofstream(tmp / "elsewhere" / "keep.txt") << "kept\n";
  std::ofstream(root_ / "s.txt") << "wait 1s\n";
  const Outcome run = RunIn(
      game_, "env TMPDIR='" + tmp.string() + "' timeout 30 '" + TARVEN_RUN_PATH + "' ../s.txt");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(fs::exists(tmp / (dead + "aaaaaa")));
  EXPECT_TRUE(fs::exists(tmp / (live + "bbbbbb")));
  EXPECT_TRUE(fs::is_symlink(tmp / (dead + "cccccc")));
  EXPECT_EQ(harness::ReadFileBytes(tmp / "elsewhere" / "keep.txt"), "kept\n");
  // The run's own copy went with it.
  size_t left = 0;
  for (const auto& entry : fs::directory_iterator(tmp)) {
    left += fs::is_directory(entry.symlink_status()) ? 1 : 0;
  }
  EXPECT_EQ(left, 2u);  // elsewhere and the live run's copy
}

}  // namespace
