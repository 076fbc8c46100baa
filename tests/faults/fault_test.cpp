// The game under faults: killed at every step of replacing the score file, a
// game folder it may not write, damaged asset files, and the window game
// with no display or no audio device.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "faults/games.h"
#include "soak/live_run.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSignalKill = 128 + SIGKILL;
constexpr int kExitFatalStatus = 70;

using games::IsNewTable;
using games::kInitialsAndLeave;
using games::LowTable;
using games::QuickGame;
using games::WriteBytes;

soak::LiveOptions WithEnvironment(std::vector<std::pair<std::string, std::string>> vars) {
  soak::LiveOptions options;
  options.environment = std::move(vars);
  return options;
}

// ---------------------------------------------------------------------------
// The score file is replaced through a temporary file: a process killed at
// any step leaves the old table (before the rename) or the new one (after),
// never a torn file, and the next game reads it and plays on.

struct KillStep {
  const char* step;
  bool newTableAfter;
};

void PrintTo(const KillStep& kill, std::ostream* out) {
  *out << kill.step;
}

class KilledWhileWriting : public ::testing::TestWithParam<KillStep> {};

TEST_P(KilledWhileWriting, LeavesTheOldTableOrTheNewOne) {
  const KillStep& kill = GetParam();
  const fs::path dir = harness::MakeGameDir();
  const fs::path file = dir / "TARVROL.SCR";
  WriteBytes(file, LowTable());

  std::string asanOptions = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  asanOptions += ":verify_asan_link_order=0";  // the shim comes before the sanitizer's runtime
  {
    soak::LiveRun run(TARVEN_RUN_PATH, dir,
                      WithEnvironment({{"LD_PRELOAD", TARVEN_KILL_SHIM},
                                       {"TARVEN_KILL_AT", kill.step},
                                       {"ASAN_OPTIONS", asanOptions}}));
    run.Send(QuickGame() + "key a\nkey b\nkey enter\nidle\n");
    ASSERT_EQ(run.Finish(), kSignalKill) << "not killed at " << kill.step << ":\n" << run.Errors();
  }
  const std::string after = harness::ReadFileBytes(file);
  if (kill.newTableAfter) {
    EXPECT_TRUE(IsNewTable(after)) << after;
  } else {
    EXPECT_EQ(after, LowTable());
  }

  // Whatever the kill left behind (a stray temporary file included), the
  // next game reads the table and writes its own.
  {
    soak::LiveRun run(TARVEN_RUN_PATH, dir);
    run.Send(QuickGame() + kInitialsAndLeave);
    EXPECT_EQ(run.Finish(), 0) << run.Errors();
    EXPECT_EQ(run.Errors(), "");
  }
  const std::string next = harness::ReadFileBytes(file);
  EXPECT_TRUE(next.starts_with("AB ,")) << next;
  EXPECT_EQ(std::count(next.begin(), next.end(), '\n'), 5) << next;
  // and a temporary file the killed game left is gone.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"TARVEN.DAT", "TARVEN1.OVL", "TARVEN2.OVL",
                                            "TARVROL.SCR", "stderr.txt"}));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, KilledWhileWriting,
                         ::testing::Values(KillStep{"mkstemp", false}, KillStep{"fchmod", false},
                                           KillStep{"write", false}, KillStep{"write-half", false},
                                           KillStep{"fsync", false}, KillStep{"close", false},
                                           KillStep{"rename", false}, KillStep{"renamed", true}),
                         [](const auto& kill) {
                           std::string name = kill.param.step;
                           std::erase(name, '-');
                           return name;
                         });

// ---------------------------------------------------------------------------
// A game folder the program may not write: a table it may write is saved in
// place; otherwise the game tells why the table is not saved and plays on to
// the closing screen, and the file stays as it was.

enum class TableInFolder { None, Writable, ReadOnly };

class ReadOnlyFolder : public ::testing::TestWithParam<TableInFolder> {};

TEST_P(ReadOnlyFolder, SavesInPlaceOrLeavesTheTableAndPlaysOn) {
  const TableInFolder table = GetParam();
  const fs::path dir = harness::MakeGameDir();
  const fs::path file = dir / "TARVROL.SCR";
  if (table != TableInFolder::None) WriteBytes(file, LowTable());
  if (table == TableInFolder::ReadOnly) {
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
  }
  WriteBytes(dir / "stderr.txt", "");  // where the run's standard error goes
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Root writes anywhere; without the rights that let it, it is held to the
  // folder's permissions like anyone else.
  soak::LiveOptions options;
  options.withoutFileRights = geteuid() == 0;
  int status = 0;
  std::string errors;
  {
    soak::LiveRun run(TARVEN_RUN_PATH, dir, options);
    run.Send(QuickGame() + kInitialsAndLeave);
    status = run.Finish();
    errors = run.Errors();
  }
  fs::permissions(dir, fs::perms::owner_all);
  if (status == 124) GTEST_SKIP() << "cannot drop the root's file rights here";

  EXPECT_EQ(status, 0) << errors;
  switch (table) {
    case TableInFolder::None:
      EXPECT_EQ(errors,
                "tarven: score file TARVROL.SCR: Permission denied; the table is not saved\n");
      EXPECT_FALSE(fs::exists(file));
      break;
    case TableInFolder::Writable:
      EXPECT_EQ(errors, "");
      EXPECT_TRUE(IsNewTable(harness::ReadFileBytes(file))) << harness::ReadFileBytes(file);
      break;
    case TableInFolder::ReadOnly:
      EXPECT_EQ(errors,
                "tarven: score file TARVROL.SCR: Permission denied; the table is not saved\n");
      EXPECT_EQ(harness::ReadFileBytes(file), LowTable());
      break;
  }
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  EXPECT_EQ(left.size(), table == TableInFolder::None ? 4u : 5u)
      << "a stray file in the folder";  // + stderr.txt
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Tables, ReadOnlyFolder,
                         ::testing::Values(TableInFolder::None, TableInFolder::Writable,
                                           TableInFolder::ReadOnly),
                         [](const auto& table) {
                           switch (table.param) {
                             case TableInFolder::None:
                               return "NoTable";
                             case TableInFolder::Writable:
                               return "WritableTable";
                             case TableInFolder::ReadOnly:
                               return "ReadOnlyTable";
                           }
                           return "";
                         });

// ---------------------------------------------------------------------------
// Damaged asset files: the program stops with a message naming the file and
// the fatal status, never a crash. A header that does not give the length of
// the data is damage too, in either direction.

std::string AssetFile(size_t declared, size_t present) {
  std::string bytes = {'\xFD',
                       0,
                       '\xA0',
                       0,
                       0,
                       static_cast<char>(declared & 0xFF),
                       static_cast<char>(declared >> 8)};
  bytes.append(present, '\x07');
  return bytes;
}

struct DamagedAsset {
  const char* name;
  const char* file;
  std::string bytes;
  const char* script;  // up to where the file is loaded
  bool fatal;
};

void PrintTo(const DamagedAsset& damage, std::ostream* out) {
  *out << damage.name;
}

class DamagedAssets : public ::testing::TestWithParam<DamagedAsset> {};

TEST_P(DamagedAssets, StopTheProgramWithAMessage) {
  const DamagedAsset& damage = GetParam();
  const fs::path dir = harness::MakeGameDir();
  WriteBytes(dir / damage.file, damage.bytes);
  const harness::RunResult result = harness::RunScript(dir, damage.script);
  if (damage.fatal) {
    EXPECT_EQ(result.exitStatus, kExitFatalStatus) << result.errors;
    EXPECT_NE(result.errors.find(std::string("tarven: ") + damage.file), std::string::npos)
        << result.errors;
    ASSERT_EQ(result.Find("fatal ").size(), 1u) << result.log;
    EXPECT_NE(result.Find("fatal ")[0].find(damage.file), std::string::npos);
  } else {
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(result.Find("fatal ").empty()) << result.log;
  }
  fs::remove_all(dir);
}

const char* const kToQuestion = "idle\n";
const char* const kToFirstLevel = "idle\nkey n\nwait 3s\n";

INSTANTIATE_TEST_SUITE_P(
    ShortEmptyWrongSize, DamagedAssets,
    ::testing::Values(
        DamagedAsset{"TitleEmpty", "TARVEN1.OVL", "", kToQuestion, true},
        DamagedAsset{"TitleHalfAHeader", "TARVEN1.OVL", std::string("\xFD\x00\xA0", 3), kToQuestion,
                     true},
        DamagedAsset{"TitleShort", "TARVEN1.OVL", AssetFile(64000, 1000), kToQuestion, true},
        DamagedAsset{"TitleOneByteShort", "TARVEN1.OVL", AssetFile(64000, 63999), kToQuestion,
                     true},
        DamagedAsset{"TitleLongerThanItsBlock", "TARVEN1.OVL", AssetFile(64000, 64100), kToQuestion,
                     true},
        DamagedAsset{"TitleWithTheDosEndMark", "TARVEN1.OVL", AssetFile(64000, 64000) + '\x1A',
                     kToQuestion, false},
        DamagedAsset{"PaletteEmpty", "TARVEN.DAT", "", kToQuestion, true},
        DamagedAsset{"PaletteShort", "TARVEN.DAT", AssetFile(768, 100), kToQuestion, true},
        DamagedAsset{"PaletteTooBigForItsTable", "TARVEN.DAT", AssetFile(2000, 2000), kToQuestion,
                     true},
        DamagedAsset{"PlayScreenEmpty", "TARVEN2.OVL", "", kToFirstLevel, true},
        DamagedAsset{"PlayScreenShort", "TARVEN2.OVL", AssetFile(64000, 20000), kToFirstLevel,
                     true}),
    [](const auto& damage) { return std::string(damage.param.name); });

// ---------------------------------------------------------------------------
// An asset that is there but cannot be read (a FIFO, another user's file, a
// device, a folder) shows the missing-file screen the game has, at once,
// and standard error says why.

struct UnreadableAsset {
  const char* name;
  const char* file;
  void (*make)(const fs::path& path);
  bool withoutFileRights;
  const char* why;
};

void PrintTo(const UnreadableAsset& asset, std::ostream* out) {
  *out << asset.name;
}

class UnreadableAssets : public ::testing::TestWithParam<UnreadableAsset> {};

TEST_P(UnreadableAssets, ShowTheMissingFileScreenAndSayWhy) {
  const UnreadableAsset& asset = GetParam();
  const fs::path dir = harness::MakeGameDir();
  const fs::path file = dir / asset.file;
  fs::remove(file);
  asset.make(file);
  soak::LiveOptions options;
  options.withoutFileRights = asset.withoutFileRights && geteuid() == 0;
  int status = 0;
  std::string errors;
  {
    soak::LiveRun run(TARVEN_RUN_PATH, dir, options);
    run.Send("wait 1s\ndump message.dmp\nwait 10s\n");
    status = run.Finish();
    errors = run.Errors();
  }
  if (status == 124) GTEST_SKIP() << "cannot drop the root's file rights here";
  const std::string message = std::string("MISSING ") + asset.file + " FILE";
  EXPECT_EQ(status, 1) << errors;
  EXPECT_EQ(errors, "tarven: " + message + " (" + asset.file + ": " + asset.why + ") (looked in " +
                        fs::canonical(dir).string() + ")\n");
  EXPECT_EQ(
      harness::ReadTextDump(dir / "message.dmp").TextAt(1, 1, static_cast<int>(message.size())),
      message);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    FifoDeviceFolderOtherUser, UnreadableAssets,
    ::testing::Values(
        UnreadableAsset{"FifoTitle", "TARVEN1.OVL",
                        [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
                        false, "not a regular file"},
        UnreadableAsset{"AnotherUsersPlayScreen", "TARVEN2.OVL",
                        [](const fs::path& path) {
                          WriteBytes(path, "\xFD");
                          fs::permissions(path, fs::perms::none);
                        },
                        true, "Permission denied"},
        UnreadableAsset{"EndlessDevicePalette", "TARVEN.DAT",
                        [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, false,
                        "not a regular file"},
        UnreadableAsset{"FolderTitle", "TARVEN1.OVL",
                        [](const fs::path& path) { fs::create_directory(path); }, false,
                        "not a regular file"}),
    [](const auto& asset) { return std::string(asset.param.name); });

// ---------------------------------------------------------------------------
// The window game (tarven) with no display, and with no audio device.

#ifdef TARVEN_SDL_PATH

struct Child {
  pid_t pid = -1;
  fs::path errors;
};

Child StartGame(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& set,
                const std::vector<std::string>& unset) {
  Child child{-1, dir / "stderr.txt"};
  child.pid = fork();
  if (child.pid == 0) {
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!freopen("stderr.txt", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    execl(TARVEN_SDL_PATH, "tarven", static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// The exit status once the program ended, or -1 while it still runs after
// `seconds` (it is then left running).
int StatusWithin(const Child& child, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(WindowGame, WithoutADisplayStopsWithAMessage) {
  const fs::path dir = harness::MakeGameDir();
  const Child game = StartGame(dir, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  const int status = StatusWithin(game, 30);
  if (status < 0) kill(game.pid, SIGKILL), waitpid(game.pid, nullptr, 0);
  EXPECT_GT(status, 0);
  EXPECT_LT(status, 128) << "ended by a signal";
  const std::string errors = harness::ReadFileBytes(game.errors);
  EXPECT_TRUE(errors.starts_with("tarven: ")) << errors;
  EXPECT_NE(errors.find("display"), std::string::npos) << errors;
  fs::remove_all(dir);
}

// An X server of its own for the test (Xvfb picks a free display). It must
// not reset when its last client leaves: a window opening during that reset
// (after a probe by xdotool) is refused, and the game finds no display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dup2(fds[1], 3);
      if (!freopen("/dev/null", "w", stderr)) _exit(126);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t n = 0;
    while (n < static_cast<ssize_t>(sizeof number) - 1) {
      const ssize_t got = read(fds[0], number + n, 1);
      if (got <= 0 || number[n] == '\n') break;
      n += got;
    }
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(number, static_cast<size_t>(n));
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class NoAudioDevice : public ::testing::TestWithParam<const char*> {};

// Whether a window of the game is on the display (xdotool asks the server).
bool WindowShown(const std::string& display) {
  const std::string command =
      "DISPLAY=" + display + " xdotool search --name 'Tarven Rolf' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST_P(NoAudioDevice, TheGameStillOpensItsWindowAndEndsWhenAskedTo) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb is missing";
  const fs::path dir = harness::MakeGameDir();
  const Child game = StartGame(dir, {{"DISPLAY", display.Name()}, {"SDL_AUDIODRIVER", GetParam()}},
                               {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  // The window comes up while the program keeps running.
  int status = -1;
  for (int i = 0; i < 600 && status < 0 && !WindowShown(display.Name()); ++i) {
    status = StatusWithin(game, 0.05);
  }
  ASSERT_EQ(status, -1) << "ended without a window: " << harness::ReadFileBytes(game.errors);
  // A termination request ends the program at once, with 128 + SIGTERM.
  kill(game.pid, SIGTERM);
  status = StatusWithin(game, 30);
  if (status < 0) kill(game.pid, SIGKILL), waitpid(game.pid, nullptr, 0);
  EXPECT_EQ(status, 128 + SIGTERM) << harness::ReadFileBytes(game.errors);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoAudioDevice, ::testing::Values("dummy", "nosuchdevice"),
                         [](const auto& driver) { return std::string(driver.param); });

// The signals that ask a program to end: the game ends by itself, cleanly
// (it is not killed where it stands), with the conventional 128 + the
// signal's number, not 0 as if all went well.
class EndSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndSignal, EndsTheWindowGameCleanlyWithItsStatus) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb is missing";
  const fs::path dir = harness::MakeGameDir();
  const Child game = StartGame(dir, {{"DISPLAY", display.Name()}, {"SDL_AUDIODRIVER", "dummy"}},
                               {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  bool shown = false;
  for (int i = 0; i < 600 && !shown; ++i) {
    shown = WindowShown(display.Name());
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(shown) << harness::ReadFileBytes(game.errors);
  kill(game.pid, GetParam());
  int raw = 0;
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    ended = waitpid(game.pid, &raw, WNOHANG) == game.pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) kill(game.pid, SIGKILL), waitpid(game.pid, nullptr, 0);
  ASSERT_TRUE(ended) << "still running 30 s after the signal";
  ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 128 + GetParam()) << harness::ReadFileBytes(game.errors);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, EndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

#endif  // TARVEN_SDL_PATH

}  // namespace
