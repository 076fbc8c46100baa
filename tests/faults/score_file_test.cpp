// The score file in the folders real players have: a link to a table kept
// elsewhere, a private file, another user's file, a FIFO, an endless device,
// a temporary file left by a crash, and two games ending together. A whole
// game is played in each through tarven-run; afterwards the file holds what
// it must, the player was warned when the table could not be kept, and
// nothing is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "faults/games.h"
#include "soak/live_run.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using games::IsNewTable;
using games::LowTable;
using games::WriteBytes;

// The assets, and where each run's standard error goes.
const std::set<std::string> kAssets = {"TARVEN.DAT", "TARVEN1.OVL", "TARVEN2.OVL", "stderr.txt"};

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::set<std::string> With(std::set<std::string> names, std::initializer_list<const char*> more) {
  for (const char* name : more) names.insert(name);
  return names;
}

// The table the game starts from when it may not read the file: the
// defaults, which any total beats; "AB " goes on top of four of them.
bool IsNewDefaultTable(const std::string& bytes) {
  const std::string empty = "---, 0 \r\n";
  return bytes.starts_with("AB ,") && bytes.ends_with(empty + empty + empty + empty) &&
         bytes.find("\r\n") == bytes.size() - 4 * empty.size() - 2;
}

struct Folder {
  const char* name;
  std::function<void(const fs::path&)> prepare;
  bool withoutFileRights;  // run held to permissions, as another user would be
  // What the run's standard error must say: "" for nothing at all.
  std::string warning;
  std::function<void(const fs::path&)> check;  // the file afterwards
  std::set<std::string> entries;               // the folder afterwards
};

void PrintTo(const Folder& folder, std::ostream* out) {
  *out << folder.name;
}

class ScoreFileFolders : public ::testing::TestWithParam<Folder> {};

TEST_P(ScoreFileFolders, KeepWhatThePlayerHad) {
  const Folder& folder = GetParam();
  const fs::path dir = harness::MakeGameDir();
  folder.prepare(dir);
  soak::LiveOptions options;
  options.withoutFileRights = folder.withoutFileRights && ::geteuid() == 0;
  int status = 0;
  std::string errors;
  {
    soak::LiveRun run(TARVEN_RUN_PATH, dir, options);
    // A game that hangs on the file never echoes its commands: Send blocks
    // and the test's time limit catches it.
    run.Send(games::QuickGame() + games::kInitialsAndLeave);
    status = run.Finish();
    errors = run.Errors();
  }
  if (status == 124) GTEST_SKIP() << "cannot drop the root's file rights here";
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(errors, folder.warning);
  folder.check(dir);
  EXPECT_EQ(Entries(dir), folder.entries);
  fs::remove_all(dir);
}

const std::string kLeftAlone = "; it is left as it is and this game's table is not saved\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScoreFileFolders,
    ::testing::Values(
        Folder{"OrdinaryTable",
               [](const fs::path& dir) { WriteBytes(dir / "TARVROL.SCR", LowTable()); }, false, "",
               [](const fs::path& dir) {
                 const std::string bytes = harness::ReadFileBytes(dir / "TARVROL.SCR");
                 EXPECT_TRUE(IsNewTable(bytes)) << bytes;
               },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"NoTable", [](const fs::path&) {}, false, "",
               [](const fs::path& dir) {
                 const std::string bytes = harness::ReadFileBytes(dir / "TARVROL.SCR");
                 EXPECT_TRUE(IsNewDefaultTable(bytes)) << bytes;
               },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"PrivateTable",
               [](const fs::path& dir) {
                 WriteBytes(dir / "TARVROL.SCR", LowTable());
                 fs::permissions(dir / "TARVROL.SCR",
                                 fs::perms::owner_read | fs::perms::owner_write);
               },
               false, "",
               [](const fs::path& dir) {
                 EXPECT_TRUE(IsNewTable(harness::ReadFileBytes(dir / "TARVROL.SCR")));
                 EXPECT_EQ(fs::status(dir / "TARVROL.SCR").permissions(),
                           fs::perms::owner_read | fs::perms::owner_write);
               },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"LinkToATableKeptElsewhere",
               [](const fs::path& dir) {
                 fs::create_directory(dir / "keep");
                 WriteBytes(dir / "keep" / "scores", LowTable());
                 fs::create_symlink("keep/scores", dir / "TARVROL.SCR");
               },
               false, "",
               [](const fs::path& dir) {
                 EXPECT_TRUE(fs::is_symlink(dir / "TARVROL.SCR"));
                 EXPECT_TRUE(IsNewTable(harness::ReadFileBytes(dir / "keep" / "scores")));
                 EXPECT_EQ(Entries(dir / "keep"), std::set<std::string>{"scores"});
               },
               With(kAssets, {"TARVROL.SCR", "keep"})},
        Folder{"AnotherUsersTable",
               [](const fs::path& dir) {
                 WriteBytes(dir / "TARVROL.SCR", LowTable());
                 fs::permissions(dir / "TARVROL.SCR", fs::perms::none);
               },
               true, "tarven: score file TARVROL.SCR: Permission denied" + kLeftAlone,
               [](const fs::path& dir) {
                 fs::permissions(dir / "TARVROL.SCR", fs::perms::owner_read);
                 EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"), LowTable());
               },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"Fifo",
               [](const fs::path& dir) {
                 ASSERT_EQ(::mkfifo((dir / "TARVROL.SCR").c_str(), 0644), 0);
               },
               false, "tarven: score file TARVROL.SCR: not a regular file" + kLeftAlone,
               [](const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "TARVROL.SCR")); },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"LinkToAnEndlessDevice",
               [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "TARVROL.SCR"); },
               false, "tarven: score file TARVROL.SCR: not a regular file" + kLeftAlone,
               [](const fs::path& dir) {
                 EXPECT_EQ(fs::read_symlink(dir / "TARVROL.SCR"), "/dev/zero");
               },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"TableFarTooLarge",
               [](const fs::path& dir) {
                 WriteBytes(dir / "TARVROL.SCR", LowTable() + std::string(1 << 20, ' '));
               },
               false, "tarven: score file TARVROL.SCR: larger than 65536 bytes" + kLeftAlone,
               [](const fs::path& dir) {
                 EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR"),
                           LowTable() + std::string(1 << 20, ' '));
               },
               With(kAssets, {"TARVROL.SCR"})},
        Folder{"TemporaryFileLeftByACrash",
               [](const fs::path& dir) {
                 WriteBytes(dir / "TARVROL.SCR", LowTable());
                 WriteBytes(dir / "TARVROL.SCR.tarven-q7Rt2Z", "OLD,-32");
                 WriteBytes(dir / "TARVROL.SCR.bak", "the player's own copy");
               },
               false, "",
               [](const fs::path& dir) {
                 EXPECT_TRUE(IsNewTable(harness::ReadFileBytes(dir / "TARVROL.SCR")));
                 EXPECT_EQ(harness::ReadFileBytes(dir / "TARVROL.SCR.bak"),
                           "the player's own copy");
               },
               With(kAssets, {"TARVROL.SCR", "TARVROL.SCR.bak"})}),
    [](const auto& folder) { return std::string(folder.param.name); });

// Two games in one folder, both at the initials when the first one's player
// types them: the second one's table is read again before it is written, so
// both entries are kept, the older one above the equal newer one.
TEST(ScoreFileConcurrency, TwoGamesEndingTogetherBothKeepTheirEntries) {
  const fs::path dir = harness::MakeGameDir();
  WriteBytes(dir / "TARVROL.SCR", LowTable());
  soak::LiveRun first(TARVEN_RUN_PATH, dir);
  soak::LiveRun second(TARVEN_RUN_PATH, dir);
  ASSERT_TRUE(first.Send(games::QuickGame()));
  ASSERT_TRUE(second.Send(games::QuickGame()));
  // Each ends with its program.
  first.Send(games::InitialsAndLeave('a', 'b'));
  second.Send(games::InitialsAndLeave('c', 'd'));
  EXPECT_EQ(first.Finish(), 0) << first.Errors();
  EXPECT_EQ(second.Finish(), 0) << second.Errors();
  EXPECT_EQ(first.Errors() + second.Errors(), "");

  const std::string bytes = harness::ReadFileBytes(dir / "TARVROL.SCR");
  const size_t firstLine = bytes.find("\r\n") + 2;
  const std::string total = bytes.substr(4, firstLine - 4);  // " 1503 \r\n", whatever it is
  const std::string old = "OLD,-32768 \r\n";
  EXPECT_TRUE(bytes.starts_with("AB ,")) << bytes;
  EXPECT_EQ(bytes, "AB ," + total + "CD ," + total + old + old + old);
  EXPECT_EQ(Entries(dir), With(kAssets, {"TARVROL.SCR"}));
  fs::remove_all(dir);
}

}  // namespace
