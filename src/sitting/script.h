// The runner's script language, one command a line. Reading a line is a pure
// function so that it can be tested as a table and fuzzed.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

enum class CommandKind {
  None,  // an empty line or a comment
  Clock,
  Wait,
  Idle,
  Key,
  Text,
  Move,
  Click,
  Dump,
  Shot,
  ExpectScreen,
  ScoreFile,
};

struct ScriptCommand {
  CommandKind kind = CommandKind::None;
  std::string echo;             // the line as written, trimmed
  int64_t durationNs = 0;       // wait, idle; clock: the time of day in ns
  std::vector<Keystroke> keys;  // key, text
  bool hasPosition = false;     // move always, click when X Y are given
  int button = 0;               // click 0 (left), rclick 1 (right)
  int x = 0, y = 0;             // pixel of the graphics screen
  bool mouseUnits = false;      // x, y in mouse units (x 0..639), as `move mouse X Y`
  std::string file;             // dump, shot; score-file: the bytes
  bool fileAbsent = false;      // score-file none
  uint32_t crc = 0;             // expect-screen
};

constexpr int64_t kDefaultIdleNs = 600 * kNsPerSecond;

// Reads one script line. False with a reason when the line cannot be read.
bool ParseScriptLine(std::string_view line, ScriptCommand& out, std::string& error);

// "1500ms", "2.5s", "36t" (clock ticks) in nanoseconds, rounded up so that a
// wait of n ticks always covers n tick changes.
bool ParseDuration(std::string_view text, int64_t& ns);

// Key names and characters are read with the machine's keyboard table
// (KeystrokeForName, KeystrokeForChar in machine/keyboard.h).

// Reading a script's lines from a stream. A line ends at LF, CR LF or a lone
// CR (a script saved by an old Mac editor); a byte-order mark before the
// first line is skipped. A line end is taken without looking past it, so a
// script fed through a pipe line by line is carried out as it comes.
struct ScriptLineReader {
  bool started = false;
  bool afterCr = false;  // an LF right after a CR ends no new line
};
enum class ScriptLineRead { Line, End, TooLong };
// The longest line read: far beyond any script (a score-file line holds a
// whole score file), yet a file without line ends is never read whole.
constexpr size_t kLongestScriptLine = 4u << 20;
ScriptLineRead ReadScriptLine(std::istream& in, ScriptLineReader& reader, std::string& line,
                              size_t longest = kLongestScriptLine);

// A command as the log shows it: bytes that are not printable ASCII as \xHH
// (as Printable), and a very long one cut, saying how long it was, so the
// log stays readable.
constexpr size_t kLongestEcho = 256;
std::string EchoForLog(std::string_view echo);

// A text from a script for a message: bytes that are not printable ASCII
// appear as \xHH, so a stray control character cannot garble the terminal.
std::string Printable(std::string_view text);
