// The system's side of files, on every system's own calls (under wine for
// Windows): bounded reads, the replace that leaves the old file or the new
// one, and the lock under which two games adding at once both keep theirs.
#include "os/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Make(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// Each test in a fresh folder of its own.
class OsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tarven-os-files-" + std::to_string(fs::hash_value(fs::current_path())) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "TARVROL.SCR").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The names in the folder that are not the lock's: what a player sees.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "TARVROL.SCR.lock") names.insert(name);
    }
    return names;
  }

  bool Replace(const std::string& contents, std::string& written, std::string& error,
               size_t limit = 100) {
    return os::ReplaceFileUnderLock(
        file_, limit,
        [&](bool, std::string& now) {
          now = contents;
          return true;
        },
        written, error);
  }

  fs::path dir_;
  std::string file_;
};

// The bytes as they are: a DOS end-of-file mark, CR LF and zero bytes are
// data, never line ends or an end.
TEST_F(OsFilesTest, ReadsAndReplacesEveryByte) {
  const std::string bytes = std::string("AB, 120 \r\n\x1A\0\xFF\n", 14);
  Make(file_, bytes);
  std::string contents, reason;
  ASSERT_EQ(os::ReadFileAtMost(file_, 100, contents, reason), os::FileRead::Read) << reason;
  EXPECT_EQ(contents, bytes);

  std::string written, error;
  ASSERT_TRUE(Replace(bytes + bytes, written, error)) << error;
  EXPECT_EQ(written, file_);
  EXPECT_EQ(Contents(file_), bytes + bytes);
}

TEST_F(OsFilesTest, ReadsWithinItsBound) {
  const std::string folder = (dir_ / "FOLDER").string();
  fs::create_directory(folder);
  Make(file_, std::string(101, 'x'));
  struct Case {
    std::string path;
    size_t limit;
    os::FileRead result;
    std::string reason;
    std::string unreadable;  // the probe knows no bound
  };
  const std::string missing = "No such file or directory";
  const Case cases[] = {
      {file_, 101, os::FileRead::Read, "", ""},
      {file_, 100, os::FileRead::Refused, "larger than 100 bytes", ""},
      {(dir_ / "MISSING.SCR").string(), 100, os::FileRead::Missing, missing, missing},
      {(dir_ / "NOFOLDER" / "X").string(), 100, os::FileRead::Missing, missing, missing},
      {folder, 100, os::FileRead::Refused, "not a regular file", "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string contents = "old", reason;
    EXPECT_EQ(os::ReadFileAtMost(c.path, c.limit, contents, reason), c.result) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_EQ(os::WhyUnreadable(c.path), c.unreadable) << c.path;
    if (c.result != os::FileRead::Read) {
      EXPECT_EQ(contents, "") << c.path;
    }
  }
}

// What the replace leaves: the new file and nothing else of ours; a file
// that may not be read is never written over.
TEST_F(OsFilesTest, ReplaceLeavesTheNewFileAndNothingElse) {
  std::string written, error;
  ASSERT_TRUE(Replace("first", written, error)) << error;
  EXPECT_EQ(Contents(file_), "first");
  ASSERT_TRUE(Replace("second", written, error)) << error;
  EXPECT_EQ(Contents(file_), "second");
  EXPECT_EQ(Entries(), std::set<std::string>{"TARVROL.SCR"});

  // The change says no: nothing written, nothing said written.
  EXPECT_TRUE(os::ReplaceFileUnderLock(
      file_, 100, [](bool, std::string&) { return false; }, written, error));
  EXPECT_EQ(written, "");
  EXPECT_EQ(Contents(file_), "second");

  // Too large to have been read: kept as it is, with the reason.
  Make(file_, std::string(101, 'x'));
  EXPECT_FALSE(Replace("third", written, error));
  EXPECT_EQ(error, file_ + ": larger than 100 bytes");
  EXPECT_EQ(Contents(file_), std::string(101, 'x'));
  EXPECT_EQ(Entries(), std::set<std::string>{"TARVROL.SCR"});
}

// Temporary files of a crashed game go at the next replace; the player's
// own files of similar names stay.
TEST_F(OsFilesTest, ReplaceRemovesTheLeftoversOfACrash) {
  Make(file_, "old");
  for (const char* name : {"TARVROL.SCR.tarven-a1B2c3", "TARVROL.SCR.tarven-zzzzzz"})
    Make(dir_ / name, "half");
  const std::set<std::string> players = {"TARVROL.SCR.tarven-toolong", "TARVROL.SCR.bak",
                                         "OTHER.SCR.tarven-a1B2c3"};
  for (const std::string& name : players) Make(dir_ / name, "mine");
  std::string written, error;
  ASSERT_TRUE(Replace("new", written, error)) << error;
  std::set<std::string> expected = players;
  expected.insert("TARVROL.SCR");
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Contents(file_), "new");
}

// Games adding to one file at once: under the lock every addition is kept.
TEST_F(OsFilesTest, RewritesAtOnceKeepEveryAddition) {
  constexpr int kGames = 4, kEach = 25;
  std::vector<std::thread> games;
  std::vector<int> failures(kGames, 0);
  for (int game = 0; game < kGames; ++game) {
    games.emplace_back([&, game] {
      for (int i = 0; i < kEach; ++i) {
        std::string written, error;
        if (!os::ReplaceFileUnderLock(
                file_, 1000,
                [&](bool, std::string& contents) {
                  contents += static_cast<char>('a' + game);
                  return true;
                },
                written, error))
          ++failures[static_cast<size_t>(game)];
      }
    });
  }
  for (std::thread& game : games) game.join();
  EXPECT_EQ(failures, std::vector<int>(kGames, 0));
  const std::string contents = Contents(file_);
  ASSERT_EQ(contents.size(), static_cast<size_t>(kGames * kEach));
  for (int game = 0; game < kGames; ++game)
    EXPECT_EQ(std::count(contents.begin(), contents.end(), static_cast<char>('a' + game)), kEach);
  EXPECT_EQ(Entries(), std::set<std::string>{"TARVROL.SCR"});
}

TEST_F(OsFilesTest, MakesTheFoldersOnTheWay) {
  const std::string folder = (dir_ / "a" / "b" / "tarven-rolf").string();
  std::string error;
  ASSERT_TRUE(os::MakePrivateFolder(folder, error)) << error;
  EXPECT_TRUE(os::IsFolder(folder));
  EXPECT_FALSE(os::IsFile(folder));
  EXPECT_TRUE(os::MakePrivateFolder(folder, error)) << "an existing folder is fine: " << error;
  Make(dir_ / "blocked", "keep");
  EXPECT_FALSE(os::MakePrivateFolder((dir_ / "blocked" / "tarven-rolf").string(), error));
  EXPECT_NE(error.find("blocked: not a folder"), std::string::npos) << error;
  EXPECT_EQ(Contents(dir_ / "blocked"), "keep");
}

}  // namespace
