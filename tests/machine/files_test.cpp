// The file probe, bounded reads and safe rewrites in the current directory,
// on the kinds of files and folders real players have.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;

// Used as both the user and the group id of the user nobody, and only when the tests run as root.
constexpr uid_t kNobody = 65534;

// Writes the bytes exactly, replacing any earlier contents; the default gives a file that is not
// empty.
void Make(const std::string& name, const std::string& contents = "x") {
  std::ofstream(name, std::ios::binary) << contents;
}

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string Contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs each test inside a fresh folder of its own, as the game's current directory.
class FilesTest : public fake::MachineTest {
 protected:
  // The process id in the folder's name keeps test processes running at once apart, and remove_all
  // clears what an earlier interrupted run left. Mode 0755 lets the other user of AsAnotherUser
  // enter and read the folder but not make files in it.
  void SetUp() override {
    MachineTest::SetUp();
    old_ = fs::current_path();
    // A parameterised test's name holds a '/': it must not make a folder
    // inside the one that is removed afterwards.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("tarven-files-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::current_path(dir_);
  }
  // The old directory is restored first so the folder is no longer current when it is removed.
  // Folders inside it get their owner's rights back so their contents can be removed, and errors
  // are ignored so cleanup carries on.
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::remove_all(dir_);
  }
  // Names of everything directly in the folder, compared whole so that a temporary left behind
  // fails the test.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path old_, dir_;
};

// Runs `body` in a child process as a user without the root's rights over
// files: the user nobody when the tests run as root, else the test's own
// user, who is held to permissions anyway. Its exit status; 0 is success.
int AsAnotherUser(const std::function<int()>& body) {
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // As root the child drops its extra groups, then its group, then its user, since after setuid it
  // could no longer change its group. A failure exits with 99 so it cannot be taken for the body's
  // result, and _exit skips the test framework's cleanup in the child.
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      _exit(99);
    }
    _exit(body());
  }
  // A child killed by a signal reports 128 plus its number, as shells do: a segmentation fault
  // (11) gives 139.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file the other user may write (the tests may run as root).
void GiveToOtherUser(const std::string& name) {
  // Only root can change an owner; otherwise the file stays the test user's, which is also who the
  // child runs as.
  if (::geteuid() == 0 && ::chown(name.c_str(), kNobody, kNobody) != 0) FAIL() << "chown " << name;
}

TEST_F(FilesTest, FileExistsCases) {
  // 72 letters and 7 more characters make 79.
  const std::string name79 = std::string(72, 'L') + ".SCRXYZ";  // 79 characters
  Make("TARVEN1.OVL");
  Make("tarven2.ovl");
  Make(name79);
  fs::create_directory("FOLDER");
  ASSERT_EQ(::mkfifo("PIPE", 0644), 0);
  // A link to an endless device, which must be refused by its kind rather than read.
  fs::create_symlink("/dev/zero", "ENDLESS");
  struct Case {
    std::string name;
    int result;
    std::string problem;
  };
  // The text FileProblem gives for a name that is not there.
  const std::string noFile = "No such file or directory";
  // FileExists gives -1 for a found regular file and 0 otherwise, and FileProblem gives "" for a
  // found file. Since only 79 characters count, name79 with six more letters still finds name79,
  // while 78 of them names nothing.
  const Case cases[] = {
      {"", 0, noFile},
      {"TARVEN1.OVL", -1, ""},
      {"TARVEN2.OVL", -1, ""},  // found in another case
      {"TARVEN.DAT", 0, noFile},
      {name79, -1, ""},
      {name79 + "ABCDEF", -1, ""},  // only the first 79 characters count
      {name79.substr(0, 78), 0, noFile},
      {std::string("TARVEN1.OVL\0JUNK", 16), -1, ""},  // up to the first zero byte
      {std::string("\0TARVEN1.OVL", 12), 0, noFile},
      {"FOLDER", 0, "not a regular file"},
      {"PIPE", 0, "not a regular file"},  // without a writer: must not wait for one
      {"ENDLESS", 0, "not a regular file"},
  };
  // Both probes are checked for every name, and each failure message carries the name.
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.name), c.result) << c.name;
    EXPECT_EQ(FileProblem(c.name), c.problem) << c.name;
  }
}

// The test's own user reads and writes as usual, so the check runs in a child held to permissions.
// As root, nobody owns TARVEN1.OVL with no rights to it and cannot read root's TARVROL.SCR.
// Otherwise the owner has no rights to either file.
TEST_F(FilesTest, AnotherUsersUnreadableFileIsNotMissing) {
  Make("TARVEN1.OVL");
  Make("TARVROL.SCR", "OLD,-5 \r\n");
  fs::permissions("TARVEN1.OVL", fs::perms::none);
  fs::permissions("TARVROL.SCR", fs::perms::none);
  GiveToOtherUser("TARVEN1.OVL");  // as root: nobody owns it, with no rights to it
  // Each failed check returns its own code from 1 to 5, so the exit status shows which one failed.
  EXPECT_EQ(AsAnotherUser([] {
              if (FileExists("TARVEN1.OVL") != 0) return 1;
              if (FileProblem("TARVEN1.OVL") != "Permission denied") return 2;
              std::string contents, reason;
              if (ReadFileAtMost("TARVROL.SCR", 100, contents, reason) != FileRead::Refused) {
                return 3;
              }
              if (reason != "Permission denied" || !contents.empty()) return 4;
              // Never written over: the change is not even asked for.
              std::string error;
              bool asked = false;
              const bool ok = RewriteFile(
                  "TARVROL.SCR", 100,
                  [&](bool, std::string& c) {
                    asked = true;
                    c = "NEW";
                    return true;
                  },
                  error);
              if (ok || asked || error != "TARVROL.SCR: Permission denied") return 5;
              return 0;
            }),
            0);
  // Checked from outside the child: the old table and nothing new beside it.
  EXPECT_EQ(Contents("TARVROL.SCR"), "OLD,-5 \r\n");
  EXPECT_EQ((Entries()), (std::set<std::string>{"TARVEN1.OVL", "TARVROL.SCR"}));
}

// The exact name wins once it exists; until then a file differing only in case is found. A name
// found in neither form comes back as given.
TEST_F(FilesTest, FindFilePrefersTheExactName) {
  Make("tarvrol.scr", "lower");
  EXPECT_EQ(FindFile("TARVROL.SCR"), "tarvrol.scr");
  Make("TARVROL.SCR", "upper");
  EXPECT_EQ(FindFile("TARVROL.SCR"), "TARVROL.SCR");
  EXPECT_EQ(FindFile("MISSING.SCR"), "MISSING.SCR");
  std::string contents, reason;
  EXPECT_EQ(ReadFileAtMost("TARVROL.SCR", 100, contents, reason), FileRead::Read);
  EXPECT_EQ(contents, "upper");
  EXPECT_EQ(ReadFileAtMost("MISSING.SCR", 100, contents, reason), FileRead::Missing);
  EXPECT_EQ(reason, "No such file or directory");
}

// The limit is 64 bytes: exactly 64 are read and 65 are refused. A link to a regular file is
// followed, while a link to /dev/zero is refused by its kind.
TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheLimit) {
  Make("EXACT", std::string(64, 'a'));
  Make("OVER", std::string(65, 'a'));
  Make("EMPTY", "");
  fs::create_directory("FOLDER");
  ASSERT_EQ(::mkfifo("PIPE", 0644), 0);
  fs::create_symlink("/dev/zero", "ENDLESS");
  fs::create_symlink("EXACT", "LINKED");
  struct Case {
    const char* name;
    FileRead result;
    std::string contents;
    std::string reason;
  };
  const Case cases[] = {
      {"EXACT", FileRead::Read, std::string(64, 'a'), ""},
      {"LINKED", FileRead::Read, std::string(64, 'a'), ""},
      {"EMPTY", FileRead::Read, "", ""},
      {"OVER", FileRead::Refused, "", "larger than 64 bytes"},
      {"ENDLESS", FileRead::Refused, "", "not a regular file"},
      {"PIPE", FileRead::Refused, "", "not a regular file"},
      {"FOLDER", FileRead::Refused, "", "not a regular file"},
      {"NOTHING", FileRead::Missing, "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // Starting from "stale" shows that every result, refusals included, replaces the contents.
    std::string contents = "stale", reason;
    EXPECT_EQ(ReadFileAtMost(c.name, 64, contents, reason), c.result) << c.name;
    EXPECT_EQ(contents, c.contents) << c.name;
    // A reason is only expected when the file was not read.
    if (c.result != FileRead::Read) {
      EXPECT_EQ(reason, c.reason) << c.name;
    }
  }
}

// What RewriteFile leaves in a folder of each kind: the file's contents, its
// kind and mode, and nothing else behind.
struct Rewrite {
  // Also the test's name through the name generator below, so it must hold only letters and
  // digits.
  const char* name;
  std::function<void()> prepare;  // in the folder
  bool asOtherUser;               // run by a user held to permissions
  bool ok;
  std::string error;               // the reason given
  std::string readAt;              // where to read the result ("" = no file there)
  std::string contents;            // expected there afterwards
  std::set<std::string> entries;   // the folder afterwards
  mode_t mode;                     // of readAt afterwards; 0 = not checked
  const char* linkLeft = nullptr;  // a link that must still be a link
};

// Lets the test framework print a case by its name instead of dumping the struct's bytes.
void PrintTo(const Rewrite& rewrite, std::ostream* out) {
  *out << rewrite.name;
}

class RewriteFileTest : public FilesTest, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(RewriteFileTest, LeavesTheRightFileAndNothingElse) {
  const Rewrite& c = GetParam();
  c.prepare();
  // The reason comes back through a file outside the folder, which the
  // other user may write.
  const std::string errorFile = "/tmp/tarven-rewrite-error-" + std::to_string(::getpid());
  // A reason left over from an earlier run must not be read as this one's.
  fs::remove(errorFile);
  // The change writes "new:" for a missing file and the shorter "cut" for a table starting with
  // "LONG". Otherwise it wraps the old contents, and it always asks for the write.
  auto rewrite = [errorFile] {
    std::string error;
    const bool ok = RewriteFile(
        "TARVROL.SCR", 100,
        [](bool missing, std::string& contents) {
          if (missing) {
            contents = "new:\r\n";
          } else if (contents.starts_with("LONG")) {
            contents = "cut\r\n";
          } else {
            contents = "old:" + contents + "\r\n";
          }
          return true;
        },
        error);
    // An empty file on success, so a success compares "" against the expected reason.
    std::ofstream(errorFile) << (ok ? "" : error);
    return ok ? 0 : 1;
  };
  // Cases held to permissions run in a forked child and report through the exit status and the
  // reason file.
  const int status = c.asOtherUser ? AsAnotherUser(rewrite) : rewrite();
  const std::string error = Contents(errorFile);
  fs::remove(errorFile);
  EXPECT_EQ(status, c.ok ? 0 : 1) << error;
  EXPECT_EQ(error, c.error);
  if (!c.readAt.empty()) {
    EXPECT_EQ(Contents(c.readAt), c.contents);
    struct stat st {};
    ASSERT_EQ(::stat(c.readAt.c_str(), &st), 0);
    if (c.mode != 0) {
      // Masking with 07777 drops the file-type bits and keeps the mode and the special bits.
      EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
    }
  }
  if (c.linkLeft != nullptr) {
    EXPECT_TRUE(fs::is_symlink(c.linkLeft)) << c.linkLeft;
  }
  EXPECT_EQ(Entries(), c.entries);
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
// 022 a new file gets 0666 & ~022 = 0644.
mode_t UsualMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

const std::set<std::string> kJustTheFile = {"TARVROL.SCR"};

// Each case's name becomes the test's name. The link cases expect the write to go through to the
// target, leaving the link in place.
INSTANTIATE_TEST_SUITE_P(
    Folders, RewriteFileTest,
    ::testing::Values(
        Rewrite{"NoFile", [] {}, false, true, "", "TARVROL.SCR", "new:\r\n", kJustTheFile,
                UsualMode()},
        Rewrite{"OtherCase",
                [] { Make("tarvrol.scr", "T"); },
                false,
                true,
                "",
                "tarvrol.scr",
                "old:T\r\n",
                {"tarvrol.scr"},
                0},
        Rewrite{"PrivateFile",
                [] {
                  Make("TARVROL.SCR", "T");
                  // A mode of 0600 must survive the rewrite unchanged.
                  fs::permissions("TARVROL.SCR", fs::perms::owner_read | fs::perms::owner_write);
                },
                false, true, "", "TARVROL.SCR", "old:T\r\n", kJustTheFile, 0600},
        Rewrite{"LinkToAFileKeptElsewhere",
                [] {
                  fs::create_directory("keep");
                  Make("keep/scores", "T");
                  // The target keeps 0640 after the rewrite through the link.
                  fs::permissions("keep/scores", fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read);
                  fs::create_symlink("keep/scores", "TARVROL.SCR");
                },
                false,
                true,
                "",
                "keep/scores",
                "old:T\r\n",
                {"TARVROL.SCR", "keep"},
                0640,
                "TARVROL.SCR"},
        Rewrite{"LinkToAFileNotThereYet",
                [] {
                  fs::create_directory("keep");
                  fs::create_symlink("keep/scores", "TARVROL.SCR");
                },
                false,
                true,
                "",
                "keep/scores",
                "new:\r\n",
                {"TARVROL.SCR", "keep"},
                0,
                "TARVROL.SCR"},
        Rewrite{"Fifo", [] { ASSERT_EQ(::mkfifo("TARVROL.SCR", 0644), 0); }, false, false,
                "TARVROL.SCR: not a regular file", "", "", kJustTheFile, 0},
        Rewrite{"LinkToAnEndlessDevice", [] { fs::create_symlink("/dev/zero", "TARVROL.SCR"); },
                false, false, "/dev/zero: not a regular file", "", "", kJustTheFile, 0,
                "TARVROL.SCR"},
        Rewrite{"FolderInItsPlace", [] { fs::create_directory("TARVROL.SCR"); }, false, false,
                "TARVROL.SCR: not a regular file", "", "", kJustTheFile, 0},
        Rewrite{"TooLarge", [] { Make("TARVROL.SCR", std::string(101, 'x')); }, false, false,
                "TARVROL.SCR: larger than 100 bytes", "TARVROL.SCR", std::string(101, 'x'),
                kJustTheFile, 0},
        Rewrite{"StaleTemporariesOfOursGoThePlayersStay",
                [] {
                  Make("TARVROL.SCR", "T");
                  // A name shaped like the rewrite's own temporaries, expected to be removed. The
                  // longer tarven name and the backup do not match and must stay.
                  Make("TARVROL.SCR.tarven-a1B2c3", "torn");
                  Make("TARVROL.SCR.backup", "mine");
                  Make("TARVROL.SCR.tarven-longer-name", "mine too");
                },
                false,
                true,
                "",
                "TARVROL.SCR",
                "old:T\r\n",
                {"TARVROL.SCR", "TARVROL.SCR.backup", "TARVROL.SCR.tarven-longer-name"},
                0},
        Rewrite{"ReadOnlyFolderWritableFile",
                [] {
                  // The folder cannot take a temporary, so the file is rewritten in place, and the
                  // longer old contents are replaced whole.
                  Make("TARVROL.SCR", "a longer old table");
                  fs::permissions("TARVROL.SCR", fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
                  GiveToOtherUser("TARVROL.SCR");
                  // Removing the owner's write right stops the test's own user from making files
                  // here. As root, the child runs as nobody, who already had no write right to the
                  // 0755 folder.
                  fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove);
                },
                true, true, "", "TARVROL.SCR", "old:a longer old table\r\n", kJustTheFile, 0644},
        Rewrite{"ReadOnlyFolderShorterTable",
                [] {
                  // 64 old bytes rewritten in place as the 5-byte "cut\r\n": nothing of the old
                  // table may remain past the new end.
                  Make("TARVROL.SCR", "LONG" + std::string(60, 'T'));
                  GiveToOtherUser("TARVROL.SCR");
                  fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove);
                },
                true, true, "", "TARVROL.SCR", "cut\r\n", kJustTheFile, 0},
        Rewrite{"ReadOnlyFolderReadOnlyFile",
                [] {
                  Make("TARVROL.SCR", "T");
                  // Neither the folder nor the file can be written, so the rewrite fails and the
                  // file keeps "T".
                  fs::permissions("TARVROL.SCR", fs::perms::owner_read | fs::perms::group_read |
                                                     fs::perms::others_read);
                  GiveToOtherUser("TARVROL.SCR");
                  fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove);
                },
                true, false, "TARVROL.SCR: Permission denied", "TARVROL.SCR", "T", kJustTheFile,
                0444},
        Rewrite{"ReadOnlyFolderNoFile",
                [] { fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove); },
                true,
                false,
                "TARVROL.SCR: Permission denied",
                "",
                "",
                {},
                0}),
    [](const auto& rewrite) { return std::string(rewrite.param.name); });

// A change that declines the write still counts as success, but the file keeps its contents and
// time, and the host is not told of a write.
TEST_F(FilesTest, RewriteLeftAloneWhenTheChangeSaysSo) {
  Make("TARVROL.SCR", "T");
  const auto before = fs::last_write_time("TARVROL.SCR");
  std::string error;
  EXPECT_TRUE(RewriteFile(
      "TARVROL.SCR", 100, [](bool, std::string&) { return false; }, error));
  EXPECT_EQ(Contents("TARVROL.SCR"), "T");
  EXPECT_EQ(fs::last_write_time("TARVROL.SCR"), before);
  EXPECT_EQ(Entries(), kJustTheFile);
  EXPECT_TRUE(fake::host.written.empty());
}

// A zero byte, 0xFF and CR LF all come back byte for byte, and the host is told of exactly one
// write.
TEST_F(FilesTest, RewriteOfBinaryContentsRoundTrips) {
  std::string binary = "AB,  120\r\n";
  binary += std::string("\0\xFF", 2);
  std::string error;
  ASSERT_TRUE(RewriteFile(
      "TARVROL.SCR", 100,
      [&](bool, std::string& contents) {
        contents = binary;
        return true;
      },
      error))
      << error;
  std::string back, reason;
  ASSERT_EQ(ReadFileAtMost("TARVROL.SCR", 100, back, reason), FileRead::Read);
  EXPECT_EQ(back, binary);
  EXPECT_EQ(fake::host.written, std::vector<std::string>{"TARVROL.SCR"});
}

// The host's lock (the page's tabs share one) is taken before the file is
// read, the file is kept by the host under it, and the lock is let go on
// every way out: a lock left taken would hang every other tab's next save.
TEST_F(FilesTest, TheHostsLockWrapsEveryRewrite) {
  const std::vector<std::string> kWritten = {"begin TARVROL.SCR", "written TARVROL.SCR",
                                             "end TARVROL.SCR"};
  const std::vector<std::string> kNotWritten = {"begin TARVROL.SCR", "end TARVROL.SCR"};
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool change;  // what the change says
    bool changeCalled;
    std::vector<std::string> expected;
  };
  // When the file is too large or is a folder, the change is never called, yet the lock is still
  // let go.
  const Case cases[] = {
      {"no file yet", [] {}, true, true, kWritten},
      {"a file", [] { Make("TARVROL.SCR", "T"); }, true, true, kWritten},
      {"the change says no", [] { Make("TARVROL.SCR", "T"); }, false, true, kNotWritten},
      {"too large", [] { Make("TARVROL.SCR", std::string(101, 'x')); }, true, false, kNotWritten},
      {"a folder in its place", [] { fs::create_directory("TARVROL.SCR"); }, true, false,
       kNotWritten},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the previous case's file or folder must go first.
    fs::remove_all("TARVROL.SCR");
    c.prepare();
    // Cleared so that only this case's begin, write and end are compared.
    fake::host.fileChanges.clear();
    std::vector<std::string> seenByChange;
    bool called = false;
    std::string error;
    RewriteFile(
        "TARVROL.SCR", 100,
        [&](bool, std::string& contents) {
          called = true;
          // A snapshot from inside the change: only "begin" may be recorded by then, so the lock
          // is taken before the file is read.
          seenByChange = fake::host.fileChanges;
          contents = "new";
          return c.change;
        },
        error);
    EXPECT_EQ(fake::host.fileChanges, c.expected) << c.name;
    EXPECT_EQ(called, c.changeCalled) << c.name;
    if (called) {
      EXPECT_EQ(seenByChange, std::vector<std::string>{"begin TARVROL.SCR"}) << c.name;
    }
  }
}

// Many copies of the game adding to one file at once: under the lock every
// addition is kept.
TEST_F(FilesTest, ConcurrentRewritesKeepEveryAddition) {
  // Four copies each adding 40 give 160 bytes, and a lost update would leave fewer.
  constexpr int kCopies = 4, kEach = 40;
  std::vector<pid_t> children;
  for (int copy = 0; copy < kCopies; ++copy) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < kEach; ++i) {
        std::string error;
        if (!RewriteFile(
                "COUNT", 1000,
                [](bool, std::string& contents) {
                  contents += 'x';
                  return true;
                },
                error)) {
          // A failed rewrite ends the child with status 1, which the parent reports.
          _exit(1);
        }
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All 160 additions are there, and no temporary of any copy is left beside the file.
  EXPECT_EQ(Contents("COUNT"), std::string(kCopies * kEach, 'x'));
  EXPECT_EQ(Entries(), std::set<std::string>{"COUNT"});
}

// A signal asking the program to end waits until the file is whole again:
// it arrives only after the rewrite, not while the new contents are made.
volatile sig_atomic_t endSignalArrived = 0;

TEST_F(FilesTest, EndSignalsWaitUntilTheFileIsWhole) {
  // Both the new action and the saved old one start zeroed.
  struct sigaction action {
  }, old{};
  // A lambda that captures nothing converts to the plain function pointer that sa_handler needs.
  action.sa_handler = [](int) { endSignalArrived = 1; };
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGTERM, &action, &old), 0);
  endSignalArrived = 0;
  // Starts true, so a change that is never called fails the check.
  bool arrivedInside = true;
  std::string error;
  EXPECT_TRUE(RewriteFile(
      "TARVROL.SCR", 100,
      [&](bool, std::string& contents) {
        ::raise(SIGTERM);
        arrivedInside = endSignalArrived != 0;
        contents = "new";
        return true;
      },
      error));
  // Read once RewriteFile has returned: the held signal must have been delivered by then.
  const bool arrivedAfter = endSignalArrived != 0;
  ::sigaction(SIGTERM, &old, nullptr);
  EXPECT_FALSE(arrivedInside);
  EXPECT_TRUE(arrivedAfter);
  EXPECT_EQ(Contents("TARVROL.SCR"), "new");
}

// A table shared by several players, owned by another user and writable by
// all: rewritten where it is, so it keeps its owner, its group and its mode.
TEST_F(FilesTest, ASharedTableKeepsItsOwner) {
  // Only root can make a file owned by another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user: run as root";
  Make("TARVROL.SCR", "T");
  ASSERT_EQ(::chown("TARVROL.SCR", 0, 0), 0);
  // Everything but the execute rights gives 0666.
  fs::permissions("TARVROL.SCR", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                     ~fs::perms::others_exec);
  // The folder is writable, so replacing the file through a temporary would be possible. The
  // expected owner 0, group 0 and mode 0666 show the file was written where it is.
  fs::permissions(".", fs::perms::all);  // nobody may make files here too
  EXPECT_EQ(AsAnotherUser([] {
              std::string error;
              return RewriteFile(
                         "TARVROL.SCR", 100,
                         [](bool, std::string& contents) {
                           contents = "old:" + contents;
                           return true;
                         },
                         error)
                         ? 0
                         : 1;
            }),
            0);
  struct stat st {};
  ASSERT_EQ(::stat("TARVROL.SCR", &st), 0);
  // Still root's file, although nobody rewrote it.
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(Contents("TARVROL.SCR"), "old:T");
  EXPECT_EQ(Entries(), kJustTheFile);
}

}  // namespace
