// Where the game's files live: the choice of folders, and the player's data
// folder made on the first write.
#include "machine/game_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(GameFoldersTest, ChoiceOfFolders) {
  const std::string data = "/usr/share/tarven-rolf";
  struct Case {
    const char* what;
    bool currentHoldsAssets;
    std::string installed;
    const char* xdg;
    const char* home;
    std::string assets, scores;
  };
  const Case cases[] = {
      {"a game folder, not installed", true, "", "/x", "/home/p", "", ""},
      {"an empty folder, not installed", false, "", "/x", "/home/p", "", ""},
      {"a game folder, installed", true, data, "/x", "/home/p", "", ""},
      {"installed, XDG_DATA_HOME set", false, data, "/x/data", "/home/p", data,
       "/x/data/tarven-rolf"},
      {"installed, XDG_DATA_HOME unset", false, data, nullptr, "/home/p", data,
       "/home/p/.local/share/tarven-rolf"},
      {"installed, XDG_DATA_HOME empty", false, data, "", "/home/p", data,
       "/home/p/.local/share/tarven-rolf"},
      {"installed, XDG_DATA_HOME relative", false, data, "rel/data", "/home/p", data,
       "/home/p/.local/share/tarven-rolf"},
      {"installed, no home at all", false, data, nullptr, nullptr, data, ""},
  };
  for (const Case& c : cases) {
    const GameFolders f = ChooseGameFolders(c.currentHoldsAssets, c.installed, c.xdg, c.home);
    EXPECT_EQ(f.assets, c.assets) << c.what;
    EXPECT_EQ(f.scores, c.scores) << c.what;
  }
}

// The test binary lives in the build tree: it is not an installed program,
// so every name stays in the current folder, as it always was.
TEST(GameFoldersTest, TheBuildTreeIsNotInstalled) {
  EXPECT_EQ(InstalledDataFolder(), "");
  EXPECT_EQ(CurrentGameFolders().assets, "");
  EXPECT_EQ(CurrentGameFolders().scores, "");
  for (const char* name :
       {"TARVEN1.OVL", "tarven.dat", "TARVROL.SCR", "OTHER.TXT", "a/TARVROL.SCR"})
    EXPECT_EQ(GameFilePath(name), name);
  std::string error;
  EXPECT_TRUE(MakeFolderFor("TARVROL.SCR", error)) << error;
}

TEST(GameFoldersTest, ThePlayersFolderIsMadePrivate) {
  const fs::path root =
      fs::temp_directory_path() / ("tarven-folders-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string folder = (root / "share" / "tarven-rolf").string();
  std::string error;
  ASSERT_TRUE(MakePrivateFolder(folder, error)) << error;
  for (const fs::path& made : {root / "share", root / "share" / "tarven-rolf"}) {
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  EXPECT_TRUE(MakePrivateFolder(folder, error)) << "an existing folder is fine: " << error;

  // A file where a folder should be: a reason naming it, nothing removed.
  std::ofstream(root / "blocked") << "keep";
  EXPECT_FALSE(MakePrivateFolder((root / "blocked" / "tarven-rolf").string(), error));
  EXPECT_NE(error.find("blocked: not a folder"), std::string::npos) << error;
  EXPECT_EQ(fs::file_size(root / "blocked"), 4u);
  fs::remove_all(root);
}

}  // namespace
