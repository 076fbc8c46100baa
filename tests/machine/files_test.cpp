// The file probe and whole-file reads and writes in the current directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;

// Runs each test inside a fresh folder of its own, as the game's current directory.
class FilesTest : public fake::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("tarven-files-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Make(const std::string& name, const std::string& contents = "x") {
    std::ofstream(name, std::ios::binary) << contents;
  }
  size_t Entries() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path old_, dir_;
};

TEST_F(FilesTest, FileExistsCases) {
  const std::string name79 = std::string(72, 'L') + ".SCRXYZ";  // 79 characters
  Make("TARVEN1.OVL");
  Make("tarven2.ovl");
  Make(name79);
  fs::create_directory("FOLDER");
  struct Case {
    std::string name;
    int result;
  };
  const Case cases[] = {
      {"", 0},
      {"TARVEN1.OVL", -1},
      {"TARVEN2.OVL", -1},  // found in another case
      {"TARVEN.DAT", 0},
      {name79, -1},
      {name79 + "ABCDEF", -1},  // only the first 79 characters count
      {name79.substr(0, 78), 0},
      {std::string("TARVEN1.OVL\0JUNK", 16), -1},  // up to the first zero byte
      {std::string("\0TARVEN1.OVL", 12), 0},
      {"FOLDER", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.result) << c.name;
}

TEST_F(FilesTest, FindFilePrefersTheExactName) {
  Make("tarvrol.scr", "lower");
  EXPECT_EQ(FindFile("TARVROL.SCR"), "tarvrol.scr");
  Make("TARVROL.SCR", "upper");
  EXPECT_EQ(FindFile("TARVROL.SCR"), "TARVROL.SCR");
  EXPECT_EQ(FindFile("MISSING.SCR"), "MISSING.SCR");
  std::string contents;
  EXPECT_TRUE(ReadWholeFile("TARVROL.SCR", contents));
  EXPECT_EQ(contents, "upper");
  EXPECT_FALSE(ReadWholeFile("MISSING.SCR", contents));
}

TEST_F(FilesTest, WriteWholeFileRoundTrip) {
  std::string binary = "AB,  120\r\n";
  binary += std::string("\0\xFF", 2);
  std::string error;
  ASSERT_TRUE(WriteWholeFile("TARVROL.SCR", binary, error)) << error;
  std::string back;
  ASSERT_TRUE(ReadWholeFile("TARVROL.SCR", back));
  EXPECT_EQ(back, binary);
  EXPECT_EQ(fake::host.written, std::vector<std::string>{"TARVROL.SCR"});
  // Writing again replaces the file, in whatever case it was found, and leaves
  // no temporary file behind.
  fs::rename("TARVROL.SCR", "tarvrol.scr");
  ASSERT_TRUE(WriteWholeFile("TARVROL.SCR", "new", error)) << error;
  ASSERT_TRUE(ReadWholeFile("tarvrol.scr", back));
  EXPECT_EQ(back, "new");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(FilesTest, WriteWholeFileFailureGivesTheReason) {
  std::string error;
  EXPECT_FALSE(WriteWholeFile("NO-SUCH-FOLDER/TARVROL.SCR", "x", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // A folder in the file's place: the rename fails and the temporary goes.
  fs::create_directory("TARVROL.SCR");
  Make("TARVROL.SCR/inside");
  error.clear();
  EXPECT_FALSE(WriteWholeFile("TARVROL.SCR", "x", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Entries(), 1u);
  EXPECT_TRUE(fake::host.written.empty());
}

}  // namespace
