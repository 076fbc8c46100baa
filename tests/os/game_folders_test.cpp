// Where the game's files live: the choice of folders, on every system.
#include "os/game_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(GameFoldersTest, ChoiceOfFolders) {
  const std::string own = "/usr/share/tarven-rolf";
  const std::string player = "/home/p/.local/share/tarven-rolf";
  struct Case {
    const char* what;
    FolderFacts facts;
    std::string assets, scores;
  };
  const Case cases[] = {
      {"a game folder, no folder of its own", {true, "", false, player}, "", ""},
      {"an empty folder, no folder of its own", {false, "", false, player}, "", ""},
      {"a game folder, installed", {true, own, false, player}, "", ""},
      {"installed, started elsewhere", {false, own, false, player}, own, player},
      {"installed, no player's folder", {false, own, false, ""}, own, ""},
      {"own folder that takes scores", {false, own, true, player}, own, own},
      {"a game folder beats a writable own folder", {true, own, true, player}, "", ""},
  };
  for (const Case& c : cases) {
    const GameFolders f = ChooseGameFolders(c.facts);
    EXPECT_EQ(f.assets, c.assets) << c.what;
    EXPECT_EQ(f.scores, c.scores) << c.what;
  }
}

// The test binary lives in the build tree: it has no folder of its own, so
// every name stays in the current folder, as it always was.
TEST(GameFoldersTest, TheBuildTreeHasNoFolderOfItsOwn) {
  EXPECT_EQ(OwnDataFolder(), "");
  EXPECT_EQ(CurrentGameFolders().assets, "");
  EXPECT_EQ(CurrentGameFolders().scores, "");
  for (const char* name :
       {"TARVEN1.OVL", "tarven.dat", "TARVROL.SCR", "OTHER.TXT", "a/TARVROL.SCR"})
    EXPECT_EQ(GameFilePath(name), name);
  std::string error;
  EXPECT_TRUE(MakeFolderFor("TARVROL.SCR", error)) << error;
}

// The three files in any case; a folder in a file's place is no asset.
TEST(GameFoldersTest, HoldsAssetsInAnyCase) {
  const fs::path root = fs::temp_directory_path() /
                        ("tarven-holds-" + std::to_string(fs::hash_value(fs::current_path())) +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root);
  EXPECT_FALSE(HoldsAssets(root.string()));
  std::ofstream(root / "TARVEN1.OVL") << "x";
  std::ofstream(root / "tarven2.ovl") << "x";
  fs::create_directory(root / "TARVEN.DAT");
  EXPECT_FALSE(HoldsAssets(root.string()));
  fs::remove(root / "TARVEN.DAT");
  std::ofstream(root / "Tarven.Dat") << "x";
  EXPECT_TRUE(HoldsAssets(root.string()));
  fs::remove_all(root);
}

}  // namespace
