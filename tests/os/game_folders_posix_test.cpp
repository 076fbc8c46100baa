// The player's data folder on Linux: the XDG base directory rules, and the
// folder made private on the first write.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "os/files.h"
#include "os/game_folders.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class EnvironmentSet {
 public:
  // Saves the variable's value before changing it, so the destructor can put it back; a null value
  // unsets the variable instead of setting it.
  EnvironmentSet(const char* name, const char* value) : name_(name) {
    // When the variable is unset, old_ stays empty, so the destructor unsets it again rather than
    // leaving an empty string behind.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvironmentSet() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Copying is deleted so each setting is restored once, by one object.
  EnvironmentSet(const EnvironmentSet&) = delete;
  EnvironmentSet& operator=(const EnvironmentSet&) = delete;

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive the object; the string
  // literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlayerDataFolderTest, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* what;
    const char* xdg;
    const char* home;
    std::string folder;
  };
  // An empty or relative XDG_DATA_HOME is passed over for HOME: "rel/data" gives
  // /home/p/.local/share/tarven-rolf.
  const Case cases[] = {
      {"XDG_DATA_HOME set", "/x/data", "/home/p", "/x/data/tarven-rolf"},
      {"XDG_DATA_HOME unset", nullptr, "/home/p", "/home/p/.local/share/tarven-rolf"},
      {"XDG_DATA_HOME empty", "", "/home/p", "/home/p/.local/share/tarven-rolf"},
      {"XDG_DATA_HOME relative", "rel/data", "/home/p", "/home/p/.local/share/tarven-rolf"},
  };
  for (const Case& c : cases) {
    // Made inside the loop, so both variables are put back at the end of each case, before the
    // next case sets them.
    const EnvironmentSet xdg("XDG_DATA_HOME", c.xdg);
    const EnvironmentSet home("HOME", c.home);
    EXPECT_EQ(PlayerDataFolder(), c.folder) << c.what;
  }
}

TEST(PlayerDataFolderTest, IsMadePrivate) {
  const fs::path root =
      fs::temp_directory_path() / ("tarven-folders-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string folder = (root / "share" / "tarven-rolf").string();
  std::string error;
  ASSERT_TRUE(os::MakePrivateFolder(folder, error)) << error;
  // The parent folder made on the way is checked as well as the last one; both must be owner-only
  // (0700).
  for (const fs::path& made : {root / "share", root / "share" / "tarven-rolf"}) {
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  EXPECT_TRUE(os::MakePrivateFolder(folder, error)) << "an existing folder is fine: " << error;

  // A file where a folder should be: a reason naming it, nothing removed.
  std::ofstream(root / "blocked") << "keep";
  EXPECT_FALSE(os::MakePrivateFolder((root / "blocked" / "tarven-rolf").string(), error));
  EXPECT_NE(error.find("blocked: not a folder"), std::string::npos) << error;
  // Four bytes are "keep": the blocking file was left untouched.
  EXPECT_EQ(fs::file_size(root / "blocked"), 4u);
  fs::remove_all(root);
}

}  // namespace
