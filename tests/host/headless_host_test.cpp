// The headless host driving machine procedures in-process: virtual time,
// script commands arriving while the program waits, and the log.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/runner.h"
#include "host/host.h"
#include "machine/machine.h"
#include "sitting/outputs.h"
#include "support/harness.h"

namespace {

// Splits log text at newlines; a final newline does not add an empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each log line starts with a millisecond stamp followed by a space. For example, "1000.000 > wait
// 1s" gives a stamp of 1000.0 and the event "> wait 1s".
double StampOf(const std::string& line) {
  return std::stod(line.substr(0, line.find(' ')));
}
std::string EventOf(const std::string& line) {
  return line.substr(line.find(' ') + 1);
}

// Each test feeds a script from a string and collects the log in memory. TearDown ends the session
// so that the next test can begin a new one.
class SessionTest : public ::testing::Test {
 protected:
  void Start(const std::string& text) {
    script_.str(text);
    ASSERT_TRUE(headless::BeginSession(script_, log_));
  }
  void TearDown() override { headless::EndSession(); }
  std::vector<std::string> Log() const { return Lines(log_.str()); }

  std::istringstream script_;
  std::ostringstream log_;
};

// One tick is about 54.9 ms (the RunScripted case logs an exit at 54.925 after one tick), so 18
// ticks stay short of 1 s. A command is echoed only once it completes. The 19th tick finishes the
// wait at exactly 1 s, and the clock stops there instead of at the tick boundary.
TEST_F(SessionTest, WaitCommandLetsTicksPassThenTheScriptEnds) {
  Start("wait 1s\n");
  WaitTicks(18);
  EXPECT_EQ(Now(), TickStartNs(18));
  EXPECT_EQ(log_.str(), "");  // the wait still runs
  EXPECT_THROW(WaitTicks(1), ProgramEnd);
  EXPECT_EQ(Now(), kNsPerSecond);
  EXPECT_EQ(log_.str(), "1000.000 > wait 1s\n1000.000 end\n");
  EXPECT_EQ(headless::HowEnded(), headless::SessionEnd::ScriptEnd);
}

// Comment and blank script lines are skipped without a log entry. Ten 1 ms polls use up the wait,
// and the eleventh poll finds the script empty.
TEST_F(SessionTest, EachPollTakesOneMillisecond) {
  Start("# polls\n\nwait 10ms\n");
  int ascii, scan, left, right;
  for (int i = 0; i < 10; ++i) PollInput(1, ascii, scan, left, right);
  EXPECT_EQ(Now(), 10'000'000);
  EXPECT_THROW(PollInput(1, ascii, scan, left, right), ProgramEnd);
  EXPECT_EQ(log_.str(), "10.000 > wait 10ms\n10.000 end\n");
}

// Five ticks pass 100 ms, so the key is delivered while WaitTicks is still running. Both echoes
// carry the wait's end time, 100 ms.
TEST_F(SessionTest, KeyTypedDuringAWaitReachesTheBuffer) {
  Start("wait 100ms\nkey a\nwait 1s\n");
  WaitTicks(5);
  ASSERT_EQ(M.keys.size(), 1u);
  EXPECT_EQ(log_.str(), "100.000 > wait 100ms\n100.000 > key a\n");
  int ascii, scan, left, right;
  PollInput(1, ascii, scan, left, right);
  EXPECT_EQ(ascii, 'a');
  EXPECT_EQ(scan, 0x1E);
}

// An idle lasts through the timed ticks and ends only when the program waits for a key, without
// advancing the clock. The typed text then answers that wait, and the second idle ends at the next
// key wait. All four entries are therefore stamped at the start of tick 3.
TEST_F(SessionTest, IdleEndsWhenTheProgramWaitsForAKey) {
  Start("idle\ntext y\nidle 10s\n");
  WaitTicks(3);
  EXPECT_EQ(WaitKeyIn("YN"), "Y");
  EXPECT_EQ(Now(), TickStartNs(3));
  EXPECT_THROW(WaitKeyIn("YN"), ProgramEnd);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 4u);
  const char* events[] = {"> idle", "> text y", "> idle 10s", "end"};
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(EventOf(log[i]), events[i]);
    EXPECT_NEAR(StampOf(log[i]), static_cast<double>(TickStartNs(3)) / 1e6, 0.001);
  }
}

// Each poll takes 1 ms and never ends an idle, so a 2 s idle lasts exactly 2000 polls before the
// script runs out.
TEST_F(SessionTest, IdleRunsThroughPollingUntilItsLimit) {
  Start("idle 2s\n");
  int ascii, scan, left, right, polls = 0;
  try {
    for (;; ++polls) PollInput(1, ascii, scan, left, right);
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(polls, 2000);
  EXPECT_EQ(log_.str(), "2000.000 > idle 2s\n2000.000 end\n");
}

// The click ends the input wait at 50 ms as a left press with no key. Its position of 300, 150 is
// clamped to the limit of 100 on both axes.
TEST_F(SessionTest, ClickEndsAnInputWaitAndMovesWithinTheLimits) {
  Start("wait 50ms\nclick 300 150\nwait 1s\n");
  MouseSetLimits(0, 0, 100, 100);
  int ascii = -1, scan = -1, left = 0, right = 0;
  WaitInput(1, ascii, scan, left, right);
  EXPECT_EQ(Now(), 50'000'000);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(ascii, 0);
  int x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
}

// x is doubled from 10 to 20 while y stays at 20.
TEST_F(SessionTest, MoveTakesPixelsToMouseUnits) {
  Start("move 10 20\nwait 1ms\n");
  host::Poll();
  int x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 20);
}

// The clock line is read when the session begins, so it is logged at 0.000. 10:00:00.50 is 36000 s
// plus half a second.
TEST_F(SessionTest, ClockAsFirstCommandSetsTheTimeOfDay) {
  Start("clock 10:00:00.50\nwait 1ms\n");
  EXPECT_EQ(M.timeOfDayAtStartNs, 36000 * kNsPerSecond + kNsPerSecond / 2);
  EXPECT_EQ(log_.str(), "0.000 > clock 10:00:00.50\n");
}

// A clock line after the first command is reported on stderr with its line number, and the session
// ends as a script error.
TEST_F(SessionTest, ClockLaterIsAScriptError) {
  Start("wait 1ms\nclock 10:00:00\n");
  testing::internal::CaptureStderr();
  EXPECT_THROW(WaitTicks(1), ProgramEnd);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
  EXPECT_EQ(headless::HowEnded(), headless::SessionEnd::ScriptError);
}

// The mode change is logged at 0 ms; Poll then takes 1 ms, so the beep and the tone are stamped
// 1.000.
TEST_F(SessionTest, LogsModesBeepsAndTonesAtTheirTimes) {
  Start("wait 10ms\n");
  SetGraphicsMode();
  host::Poll();
  Beep();
  Tone(1000, 1);
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "0.000 mode graphics");
  EXPECT_EQ(log[1], "1.000 beep");
  EXPECT_EQ(log[2].rfind("1.000 tone 1000 ", 0), 0u) << log[2];
}

// "L8CDEFGABC" gives eight notes. The wait's echo at exactly 100 ms sits among the note lines, and
// all the stamps stay in order.
TEST_F(SessionTest, TuneNotesAreLoggedWhenTheyStartInTimeOrder) {
  // The wait ends while the tune still plays: its echo falls between notes.
  Start("wait 100ms\nwait 5s\n");
  PlayTune("o2 X", "L8CDEFGABC");
  std::vector<double> stamps;
  int notes = 0;
  double waitEcho = -1;
  for (const std::string& line : Log()) {
    stamps.push_back(StampOf(line));
    if (EventOf(line).rfind("tone ", 0) == 0) ++notes;
    if (EventOf(line) == "> wait 100ms") waitEcho = StampOf(line);
  }
  EXPECT_EQ(notes, 8);
  EXPECT_DOUBLE_EQ(waitEcho, 100.0);
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
}

// The first tone is already sounding and stays in the log. The second is only queued, so the
// zero-length tone drops it and logs "silence".
TEST_F(SessionTest, SilenceDropsTonesNotYetBegun) {
  Start("wait 1s\n");
  Tone(300, 5);
  Tone(400, 5);  // queued behind the first, which still sounds
  Tone(500, 0);
  std::vector<std::string> events;
  for (const std::string& line : Log()) events.push_back(EventOf(line));
  EXPECT_EQ(events, (std::vector<std::string>{"tone 300 165", "silence"}));
}
TEST_F(SessionTest, DumpAndShotWriteTheActiveScreen) {
  const std::filesystem::path dir = harness::MakeGameDir();
  const std::string g = (dir / "g.bin").string(), t = (dir / "t.bin").string();
  const std::string gp = (dir / "g.png").string(), tp = (dir / "t.png").string();
  std::string error;
  // The output folder is where the dump and shot commands' plain file names are written.
  ASSERT_TRUE(sitting::SetOutputFolder(dir.string(), error)) << error;
  Start("dump g.bin\nshot g.png\nwait 1ms\ndump t.bin\nshot t.png\nwait 1ms\n");
  SetGraphicsMode();
  uint8_t palette[768] = {};
  // This sets the red component of palette entry 9 to 63, which shows as 0xFF0000 in the PNG; the
  // graphics dump keeps the raw 63 at index 27.
  palette[9 * 3] = 63;
  LoadPalette(palette);
  FillBox(0, 0, 3, 3, 9);
  // The first dump and shot are carried out during this poll, while the graphics screen is active;
  // the next poll writes the text screen.
  host::Poll();
  SetTextMode();
  PutTextAttr("Hi", 2, 3, 0x1E, 0, 0);
  host::Poll();

  const harness::GraphicsDump graphics = harness::ReadGraphicsDump(g);
  EXPECT_EQ(graphics.Pixel(3, 3), 9);
  EXPECT_EQ(graphics.Pixel(4, 3), 0);
  EXPECT_EQ(graphics.palette[27], 63);
  const harness::TextDump text = harness::ReadTextDump(t);
  EXPECT_EQ(text.TextAt(2, 3, 2), "Hi");
  EXPECT_EQ(text.Attr(2, 4), 0x1E);

  // Both screens come out at 4:3 as the window shows them (960 x 720): a
  // graphics pixel covers 3 x 3.6 picture pixels, a text cell 12 x 28.8.
  struct Shot {
    std::string file;
    int x, y;      // a picture pixel inside what was drawn
    uint32_t lit;  // its colour
  };
  // Picture pixel (5, 5) falls in graphics pixel (1, 1), inside the 4 x 4 box. Picture pixel (25,
  // 30) falls in text cell row 2, column 3, the 'H' written with background colour 1.
  for (const Shot& s : {Shot{gp, 5, 5, 0xFF0000}, Shot{tp, 25, 30, 0x0000AA}}) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, s.file.c_str())) << s.file;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 960u);
    EXPECT_EQ(image.height, 720u);
    auto at = [&](int x, int y) {
      const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
      return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    };
    EXPECT_EQ(at(s.x, s.y), s.lit) << s.file;
    // (40, 60) maps to graphics pixel (13, 16) and to text cell row 3, column 4, both outside
    // anything drawn, so it shows black.
    EXPECT_EQ(at(40, 60), 0u) << s.file;  // outside what was drawn
  }
  std::filesystem::remove_all(dir);
}

// With no session running, a timed wait jumps straight to its deadline and a poll still costs 1
// ms. A deadline already passed leaves the clock unchanged, and an input wait ends the program
// because nothing can answer it.
TEST(HeadlessHost, OutsideASessionWaitsJumpToTheirDeadline) {
  const int64_t start = host::Now();
  host::Wait(start + 5'000'000, host::WaitKind::Time);
  EXPECT_EQ(host::Now(), start + 5'000'000);
  host::Poll();
  EXPECT_EQ(host::Now(), start + 6'000'000);
  host::Wait(start, host::WaitKind::Time);  // never backwards
  EXPECT_EQ(host::Now(), start + 6'000'000);
  testing::internal::CaptureStderr();
  EXPECT_THROW(host::Wait(INT64_MAX, host::WaitKind::Input), ProgramEnd);
  testing::internal::GetCapturedStderr();
}

// How a run ends: the program's own status, the script running out, a fatal
// error, a script line that cannot be read.
TEST(RunScripted, EndsAndLogsAsTheRunEnds) {
  struct Case {
    const char* name;
    int (*program)();
    const char* script;
    int status;
    std::vector<std::string> lastLines;
  };
  // A normal return logs its status after one tick (54.925). A script running out logs "end" and
  // gives 0. Fatal logs its message and then exits with kExitFatal. An unknown command and an
  // unreadable first line give status 2 and log nothing for the bad line.
  const Case cases[] = {
      {"program ends",
       [] {
         WaitTicks(1);
         return 3;
       },
       "wait 1s\n",
       3,
       {"54.925 exit 3"}},
      {"ends by EndProgram", []() -> int { EndProgram(0); }, "", 0, {"0.000 exit 0"}},
      {"script runs out",
       []() -> int {
         for (;;) ReadKey();
       },
       "key a\ntext bc\n",
       0,
       {"0.000 > key a", "0.000 > text bc", "0.000 end"}},
      {"fatal error",
       []() -> int { Fatal("bad tone"); },
       "wait 1s\n",
       kExitFatal,
       {"0.000 fatal bad tone", "0.000 exit 70"}},
      {"unknown command",
       []() -> int {
         for (;;) host::Poll();
       },
       "wait 2ms\nwiggle\n",
       2,
       {"2.000 > wait 2ms"}},
      {"bad first line", [] { return 5; }, "clock 25:00:00\n", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream script(c.script);
    std::ostringstream log;
    // Stderr is captured so that the error cases do not print during the test run.
    testing::internal::CaptureStderr();
    const int status = headless::RunScripted(c.program, script, log);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    const std::vector<std::string> lines = Lines(log.str());
    ASSERT_GE(lines.size(), c.lastLines.size());
    // Only the tail of each log is compared, since the earlier lines depend on each program.
    EXPECT_EQ(std::vector<std::string>(lines.end() - c.lastLines.size(), lines.end()), c.lastLines);
  }
}

TEST(RunScripted, ReportsTheLineNumberOfABadLine) {
  std::istringstream script("wait 1ms\n# fine\n\nkey ctrl\n");
  std::ostringstream log;
  testing::internal::CaptureStderr();
  const int status = headless::RunScripted(
      []() -> int {
        for (;;) host::Poll();
      },
      script, log);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_NE(errors.find("line 4"), std::string::npos) << errors;
  EXPECT_NE(errors.find("ctrl"), std::string::npos) << errors;
}

}  // namespace
