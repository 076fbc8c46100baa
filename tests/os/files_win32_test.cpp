// The Windows side of files under Windows' own rules: a file held open by
// another program, a read-only file, devices, UTF-8 paths, %APPDATA%.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "os/files.h"
#include "os/game_folders.h"

namespace {

namespace fs = std::filesystem;

// UTF-8 paths to the library's and back (C++20 spells UTF-8 as char8_t).
fs::path Path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder whose name a code page of old could not spell.
    dir_ = fs::temp_directory_path() /
           Path(std::string("tarven win32 Sp\xC3\xAF"
                            "el \xC3\x85\xC3\x98 \xE6\x97\xA5-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = Utf8(dir_) + "\\TARVROL.SCR";
    std::ofstream(Path(file_), std::ios::binary) << "old";
  }
  void TearDown() override {
    SetFileAttributesW(Path(file_).c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(dir_);
  }

  bool Replace(const std::string& contents, std::string& error) {
    std::string written;
    return os::ReplaceFileUnderLock(
        file_, 100,
        [&](bool, std::string& now) {
          now = contents;
          return true;
        },
        written, error);
  }

  // Holds the file open as a program that shares neither writing nor
  // deleting does (an editor, a virus scanner).
  HANDLE HoldOpen() {
    return CreateFileW(Path(file_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(Win32FilesTest, UnicodePathsReadAndReplace) {
  std::string contents, reason;
  ASSERT_EQ(os::ReadFileAtMost(file_, 100, contents, reason), os::FileRead::Read) << reason;
  EXPECT_EQ(contents, "old");
  std::string error;
  ASSERT_TRUE(Replace("new", error)) << error;
  EXPECT_EQ(Contents(Path(file_)), "new");
}

// Held open a moment: the replace waits for it and succeeds.
TEST_F(Win32FilesTest, AFileHeldOpenAMomentIsReplacedWhenLetGo) {
  const HANDLE held = HoldOpen();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread letGo([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    CloseHandle(held);
  });
  std::string error;
  const bool done = Replace("new", error);
  letGo.join();
  EXPECT_TRUE(done) << error;
  EXPECT_EQ(Contents(Path(file_)), "new");
}

// Held open for good: after its tries the replace gives up with the reason;
// the old file is whole and no file of ours is left beside it.
TEST_F(Win32FilesTest, AFileHeldOpenForGoodIsKeptWhole) {
  const HANDLE held = HoldOpen();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string error;
  EXPECT_FALSE(Replace("new", error));
  CloseHandle(held);
  EXPECT_NE(error.find(file_ + ": "), std::string::npos) << error;
  EXPECT_EQ(Contents(Path(file_)), "old");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = Utf8(entry.path().filename());
    EXPECT_TRUE(name == "TARVROL.SCR" || name == "TARVROL.SCR.lock") << name;
  }
}

TEST_F(Win32FilesTest, AReadOnlyFileIsNotWrittenOver) {
  ASSERT_TRUE(SetFileAttributesW(Path(file_).c_str(), FILE_ATTRIBUTE_READONLY));
  std::string error;
  EXPECT_FALSE(Replace("new", error));
  EXPECT_EQ(error, file_ + ": Permission denied");
  EXPECT_EQ(Contents(Path(file_)), "old");
}

TEST_F(Win32FilesTest, DevicesAreNoFiles) {
  EXPECT_EQ(os::WhyUnreadable("NUL"), "not a regular file");
  std::string contents, reason;
  EXPECT_EQ(os::ReadFileAtMost("NUL", 100, contents, reason), os::FileRead::Refused);
}

TEST(Win32FoldersTest, ThePlayersFolderIsUnderAppData) {
  struct Case {
    const wchar_t* appData;
    std::string folder;
  };
  const Case cases[] = {
      {L"C:\\Users\\p\\AppData\\Roaming", "C:\\Users\\p\\AppData\\Roaming\\tarven-rolf"},
      {L"\\\\server\\p", "\\\\server\\p\\tarven-rolf"},
      {L"relative\\place", ""},
      {L"", ""},
  };
  const wchar_t* old = _wgetenv(L"APPDATA");
  const std::wstring kept = old != nullptr ? old : L"";
  for (const Case& c : cases) {
    _wputenv_s(L"APPDATA", c.appData);
    EXPECT_EQ(PlayerDataFolder(), c.folder);
  }
  _wputenv_s(L"APPDATA", kept.c_str());
}

std::string ExecutableFolder() {
  wchar_t path[32768];
  const DWORD n = GetModuleFileNameW(nullptr, path, 32768);
  return Utf8(fs::path(std::wstring(path, n)).parent_path());
}

// Run from a copy of this program beside the three asset files (as
// scripts/windows-test.sh does, in the unpacked zip): the program's folder
// is the game's, from wherever it starts, and takes the score file.
TEST(Win32FoldersTest, TheProgramsFolderWhenItHoldsTheAssets) {
  const std::string folder = ExecutableFolder();
  if (!HoldsAssets(folder)) GTEST_SKIP() << "not beside the asset files";
  const fs::path started = fs::current_path();
  for (const fs::path& from : {started, Path(folder)}) {
    fs::current_path(from);
    EXPECT_EQ(OwnDataFolder(), folder);
    const FolderFacts facts = FindFolderFacts();
    EXPECT_FALSE(facts.currentHoldsAssets) << Utf8(from);
    EXPECT_TRUE(facts.ownDataTakesScores) << Utf8(from);
    const GameFolders chosen = ChooseGameFolders(facts);
    EXPECT_EQ(chosen.assets, folder);
    EXPECT_EQ(chosen.scores, folder);
  }
  fs::current_path(started);
  // The test of the folder's rights leaves nothing behind.
  for (const auto& entry : fs::directory_iterator(Path(folder)))
    EXPECT_EQ(Utf8(entry.path().filename()).rfind("tarven-probe", 0), std::string::npos);
}

}  // namespace
