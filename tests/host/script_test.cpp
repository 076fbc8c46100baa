/*
 * Tests the script parser: ParseScriptLine turns one line into a ScriptCommand (a kind, plus a
 * duration in nanoseconds, keystrokes, a position, a file or a checksum), and reports an error
 * text when it refuses a line. ReadScriptLine cuts a stream into lines ending in LF, CR LF or a
 * lone CR, and every call on one stream is given the same ScriptLineReader. EchoForLog and
 * Printable shape what reaches the log. Table-driven cases cover valid lines, refused lines and
 * every kind of line end.
 */
#include "sitting/script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// One accepted line: durationNs is checked only for Wait, Idle and Clock, and keys lists the
// expected (ascii, scan) pairs in order.
struct Valid {
  const char* line;
  CommandKind kind;
  int64_t durationNs;
  std::vector<std::pair<int, int>> keys;  // ascii, scan
};

TEST(ScriptLine, ReadsCommandsWithTheirArguments) {
  // Tick waits are given through TickStartNs. A bare idle means 600 s. In the clock case
  // 23:59:59.99 is 8639999 hundredths of a second, times 1e7 ns. Upper and lower case letters
  // share a scan code, named cursor and function keys have ascii 0, "a/b" gives a raw pair, and
  // text yields one keystroke per character, spaces included, keeping everything after the single
  // separating space.
  const Valid cases[] = {
      {"wait 1500ms", CommandKind::Wait, 1'500'000'000, {}},
      {"wait 2.5s", CommandKind::Wait, 2'500'000'000, {}},
      {"wait 0.001s", CommandKind::Wait, 1'000'000, {}},
      {"wait 0ms", CommandKind::Wait, 0, {}},
      {"wait 36t", CommandKind::Wait, TickStartNs(36), {}},
      {"wait 1t", CommandKind::Wait, TickStartNs(1), {}},
      {"  idle  ", CommandKind::Idle, 600 * kNsPerSecond, {}},
      {"idle 5s", CommandKind::Idle, 5 * kNsPerSecond, {}},
      {"clock 23:59:59.99", CommandKind::Clock, (86399 * 100 + 99) * (kNsPerSecond / 100), {}},
      {"clock 00:00:01", CommandKind::Clock, kNsPerSecond, {}},
      {"key a", CommandKind::Key, 0, {{'a', 0x1E}}},
      {"key A", CommandKind::Key, 0, {{'A', 0x1E}}},
      {"key 1", CommandKind::Key, 0, {{'1', 0x02}}},
      {"key ?", CommandKind::Key, 0, {{'?', 0x35}}},
      {"key |", CommandKind::Key, 0, {{'|', 0x2B}}},
      {"key space", CommandKind::Key, 0, {{32, 0x39}}},
      {"key enter", CommandKind::Key, 0, {{13, 0x1C}}},
      {"key esc", CommandKind::Key, 0, {{27, 0x01}}},
      {"key backspace", CommandKind::Key, 0, {{8, 0x0E}}},
      {"key tab", CommandKind::Key, 0, {{9, 0x0F}}},
      {"key up", CommandKind::Key, 0, {{0, 0x48}}},
      {"key pgdn", CommandKind::Key, 0, {{0, 0x51}}},
      {"key del", CommandKind::Key, 0, {{0, 0x53}}},
      {"key f1", CommandKind::Key, 0, {{0, 0x3B}}},
      {"key f10", CommandKind::Key, 0, {{0, 0x44}}},
      {"key f12", CommandKind::Key, 0, {{0, 0x86}}},
      {"key 1/30", CommandKind::Key, 0, {{1, 30}}},
      {"key 0/255", CommandKind::Key, 0, {{0, 255}}},
      {"text Hi 5", CommandKind::Text, 0, {{'H', 0x23}, {'i', 0x17}, {' ', 0x39}, {'5', 0x06}}},
      {"text  x", CommandKind::Text, 0, {{' ', 0x39}, {'x', 0x2D}}},
      {"# a comment", CommandKind::None, 0, {}},
      {"", CommandKind::None, 0, {}},
      {" \t\r", CommandKind::None, 0, {}},
  };
  for (const Valid& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptCommand command;
    std::string error;
    ASSERT_TRUE(ParseScriptLine(c.line, command, error)) << error;
    EXPECT_EQ(command.kind, c.kind);
    // Durations are compared only for timed kinds, but keys are compared for every case, so all
    // other commands must leave keys empty.
    if (c.kind == CommandKind::Wait || c.kind == CommandKind::Idle ||
        c.kind == CommandKind::Clock) {
      EXPECT_EQ(command.durationNs, c.durationNs);
    }
    std::vector<std::pair<int, int>> keys;
    for (const Keystroke& k : command.keys) keys.emplace_back(k.ascii, k.scan);
    EXPECT_EQ(keys, c.keys);
  }
}

// A wait of n ticks ends on the first nanosecond of tick n: one nanosecond earlier, only n - 1
// ticks have passed.
TEST(ScriptLine, TickWaitsCoverTheirTicks) {
  for (int ticks : {1, 18, 36, 1092}) {
    ScriptCommand command;
    std::string error;
    ASSERT_TRUE(ParseScriptLine("wait " + std::to_string(ticks) + "t", command, error));
    EXPECT_EQ(TickCountAt(command.durationNs), ticks);
    EXPECT_EQ(TickCountAt(command.durationNs - 1), ticks - 1);
  }
}

TEST(ScriptLine, ReadsPositionsFilesAndEcho) {
  ScriptCommand command;
  std::string error;
  // Leading and trailing spaces, CR and LF are dropped, and the echo is the trimmed line.
  ASSERT_TRUE(ParseScriptLine("  move 10 20 \r\n", command, error));
  EXPECT_EQ(command.kind, CommandKind::Move);
  EXPECT_TRUE(command.hasPosition);
  EXPECT_EQ(command.x, 10);
  EXPECT_EQ(command.y, 20);
  EXPECT_EQ(command.echo, "move 10 20");

  ASSERT_TRUE(ParseScriptLine("click", command, error));
  EXPECT_EQ(command.kind, CommandKind::Click);
  EXPECT_FALSE(command.hasPosition);

  ASSERT_TRUE(ParseScriptLine("click 319 199", command, error));
  EXPECT_TRUE(command.hasPosition);
  EXPECT_EQ(command.x, 319);
  EXPECT_EQ(command.y, 199);

  // Mouse units, odd ones included: not doubled.
  ASSERT_TRUE(ParseScriptLine("move mouse 111 100", command, error));
  EXPECT_EQ(command.kind, CommandKind::Move);
  EXPECT_TRUE(command.mouseUnits);
  EXPECT_EQ(command.x, 111);
  EXPECT_EQ(command.y, 100);
  ASSERT_TRUE(ParseScriptLine("click mouse 55 186", command, error));
  EXPECT_EQ(command.kind, CommandKind::Click);
  EXPECT_TRUE(command.hasPosition && command.mouseUnits);
  EXPECT_EQ(command.x, 55);
  ASSERT_TRUE(ParseScriptLine("click 55 186", command, error));
  EXPECT_FALSE(command.mouseUnits);

  // Spaces inside a file name are kept; only the trailing one goes.
  ASSERT_TRUE(ParseScriptLine("shot my shot.png ", command, error));
  EXPECT_EQ(command.kind, CommandKind::Shot);
  EXPECT_EQ(command.file, "my shot.png");

  ASSERT_TRUE(ParseScriptLine("dump level1.bin", command, error));
  EXPECT_EQ(command.kind, CommandKind::Dump);
  EXPECT_EQ(command.file, "level1.bin");
}

TEST(ScriptLine, ReadsTheCommandsOfARecording) {
  ScriptCommand command;
  std::string error;
  // Exactly eight hex digits, in either case.
  ASSERT_TRUE(ParseScriptLine("expect-screen 0aB3c4D5", command, error)) << error;
  EXPECT_EQ(command.kind, CommandKind::ExpectScreen);
  EXPECT_EQ(command.crc, 0x0AB3C4D5u);
  ASSERT_TRUE(ParseScriptLine("expect-screen ffffffff", command, error)) << error;
  EXPECT_EQ(command.crc, 0xFFFFFFFFu);

  // Each pair of hex digits becomes one byte of the file, NUL included; "empty" means a file of no
  // bytes, and "none" means no file at all.
  ASSERT_TRUE(ParseScriptLine("score-file 410a00ff", command, error)) << error;
  EXPECT_EQ(command.kind, CommandKind::ScoreFile);
  EXPECT_FALSE(command.fileAbsent);
  EXPECT_EQ(command.file, std::string("A\n\0\xff", 4));
  ASSERT_TRUE(ParseScriptLine("score-file empty", command, error)) << error;
  EXPECT_FALSE(command.fileAbsent);
  EXPECT_EQ(command.file, "");
  ASSERT_TRUE(ParseScriptLine("score-file none", command, error)) << error;
  EXPECT_TRUE(command.fileAbsent);

  // rclick is a Click with button 1, while a plain click uses button 0.
  ASSERT_TRUE(ParseScriptLine("rclick", command, error)) << error;
  EXPECT_EQ(command.kind, CommandKind::Click);
  EXPECT_EQ(command.button, 1);
  EXPECT_FALSE(command.hasPosition);
  ASSERT_TRUE(ParseScriptLine("rclick 3 4", command, error)) << error;
  EXPECT_TRUE(command.hasPosition);
  EXPECT_EQ(command.x, 3);
  ASSERT_TRUE(ParseScriptLine("click", command, error)) << error;
  EXPECT_EQ(command.button, 0);

  // Exact waits: a recording gives microseconds, or nanoseconds.
  ASSERT_TRUE(ParseScriptLine("wait 1234.567ms", command, error)) << error;
  EXPECT_EQ(command.durationNs, 1'234'567'000);
  ASSERT_TRUE(ParseScriptLine("wait 86399999.999999ms", command, error)) << error;
  EXPECT_EQ(command.durationNs, 86'399'999'999'999);
}

TEST(ScriptLine, RefusesLinesItCannotRead) {
  // Command names are case-sensitive, waits need a unit joined to the number, and fractions need
  // digits on both sides. The clock needs two-digit fields and refuses a single decimal. Text must
  // be ASCII, raw keys keep ascii within 0..255, checksums must be exactly eight hex digits,
  // score-file bytes come in whole pairs, and extra arguments are refused everywhere.
  const char* cases[] = {
      "jump 3",
      "Wait 1s",
      "wait",
      "wait 10",
      "wait -1s",
      "wait 1.s",
      "wait .5s",
      "wait 1e3ms",
      "wait 1.5x",
      "wait 1 s",
      "wait 1s 2s",
      "idle 5s 6s",
      "idle forever",
      "key",
      "key ctrl",
      "key ab",
      "key a b",
      "move 10",
      "move a b",
      "move 1 2 3",
      "click 5",
      "move mouse",
      "move mouse 5",
      "move mouse a b",
      "move mouse 1 2 3",
      "click mouse",
      "click mouse 5",
      "move 1 mouse",
      "clock",
      "clock 24:00:00",
      "clock 12:00",
      "clock 12:60:00",
      "clock 1:00:00",
      "clock 12:00:00.5",
      "dump",
      "shot   ",
      "text",
      "text caf\xC3\xA9",
      "key 256/1",
      "key 1/",
      "key /1",
      "key 1/2/3",
      "key -1/2",
      "expect-screen",
      "expect-screen 1234567",
      "expect-screen 123456789",
      "expect-screen 1234567g",
      "expect-screen 0x123456",
      "expect-screen 12345678 9",
      "score-file",
      "score-file 4",
      "score-file 4g",
      "score-file all",
      "score-file 41 42",
      "rclick 5",
      "rclick 1 2 3",
  };
  for (const char* line : cases) {
    SCOPED_TRACE(line);
    ScriptCommand command;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(line, command, error));
    // A refusal must always come with a reason.
    EXPECT_FALSE(error.empty());
  }
}

// The lines a script stream holds, however its lines end.
std::vector<std::string> LinesOf(const std::string& bytes, size_t longest = kLongestScriptLine) {
  std::istringstream in(bytes);
  ScriptLineReader reader;
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    const ScriptLineRead read = ReadScriptLine(in, reader, line, longest);
    if (read == ScriptLineRead::End) break;
    lines.push_back(read == ScriptLineRead::TooLong ? "<too long>" : line);
    if (read == ScriptLineRead::TooLong) break;
  }
  return lines;
}

TEST(ScriptLines, EveryLineEndAndAByteOrderMark) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // A CR followed by LF is one line end, blank lines are kept, a last line without an end still
  // counts, and the byte-order mark is dropped only at the very start of the stream. In "a\r\r\nb"
  // the first CR ends "a" and the CR LF then ends an empty line.
  const Case cases[] = {
      {"LF", "idle\nkey q\n", {"idle", "key q"}},
      {"CR LF", "idle\r\nkey q\r\n", {"idle", "key q"}},
      {"CR only", "idle\rkey q\r", {"idle", "key q"}},
      {"mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
      {"blank lines count", "a\n\r\n\rb\n", {"a", "", "", "b"}},
      {"no last line end", "idle", {"idle"}},
      {"nothing", "", {}},
      {"byte-order mark", "\xEF\xBB\xBFidle\nkey q\n", {"idle", "key q"}},
      {"byte-order mark only at the start",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"CR LF split over a CR-only line", "a\r\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.name;
}

TEST(ScriptLines, ALineLongerThanTheLimitIsNotReadWhole) {
  // With a limit of 4, a four-byte line passes and a five-byte one is TooLong.
  EXPECT_EQ(LinesOf("abcd\nabcde\n", 4), (std::vector<std::string>{"abcd", "<too long>"}));
}

// A line end is taken without waiting for the byte after it, so a program
// feeding the runner through a pipe gets each command carried out at once.
TEST(ScriptLines, ACrLineEndDoesNotWaitForTheNextByte) {
  // A stream buffer that fails the test when read past what it was given.
  struct OneLine : std::streambuf {
    // underflow flags any request past the given text, so ReadScriptLine must return on the CR
    // without looking ahead for an LF.
    std::string text = "idle\r";
    size_t at = 0;
    int_type underflow() override {
      if (at == text.size()) ADD_FAILURE() << "read past the line end";
      return at < text.size() ? traits_type::to_int_type(text[at]) : traits_type::eof();
    }
    // Consumes a byte only while one remains, so at the end every read reports eof.
    int_type uflow() override {
      const int_type c = underflow();
      if (at < text.size()) ++at;
      return c;
    }
  } buffer;
  std::istream in(&buffer);
  ScriptLineReader reader;
  std::string line;
  EXPECT_EQ(ReadScriptLine(in, reader, line), ScriptLineRead::Line);
  EXPECT_EQ(line, "idle");
}

TEST(ScriptLines, LongEchoesAreCutAndMessagesPrintable) {
  // Echoes up to kLongestEcho bytes stay whole. Longer ones keep that many bytes and add the full
  // length: 5 + 1000 = 1005. Printable writes ESC, DEL and bytes above 0x7F as \x followed by two
  // upper-case hex digits.
  EXPECT_EQ(EchoForLog("key q"), "key q");
  const std::string exact(kLongestEcho, 'a');
  EXPECT_EQ(EchoForLog(exact), exact);
  EXPECT_EQ(EchoForLog("text " + std::string(1000, 'a')),
            "text " + std::string(kLongestEcho - 5, 'a') + "... (1005 bytes)");
  EXPECT_EQ(Printable("wiggle\x1B[31m\x7F\xEF"), "wiggle\\x1B[31m\\x7F\\xEF");
}

}  // namespace
