/*
 * Turns script text into ScriptCommand values. ReadScriptLine takes one raw line from a stream,
 * and a ScriptLineReader carries the byte-order-mark and CR LF state from one call to the next.
 * ParseScriptLine splits that line into a command word and blank-separated arguments, then picks
 * small parsers for times of day, durations, keys, positions and hex bytes. Those parsers only
 * return false on bad input, and ParseScriptLine turns a failure into one message and an empty
 * command. EchoForLog and Printable show script text with non-printable bytes as \xHH.
 */
#include "sitting/script.h"

#include <cmath>

#include "machine/keyboard.h"

namespace {

// Trim also strips CR and LF, but word splitting below uses only space and tab, so a stray CR
// inside a line stays part of a word.
constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  // All blanks, or nothing, gives an empty view; when `first` is found, `last` is found too.
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  // For example "  ab \n": first is 2 and last is 3, which gives substr(2, 2) = "ab".
  return s.substr(first, last - first + 1);
}

// Splits off the first word; `rest` is what follows the blank after it.
std::string_view FirstWord(std::string_view s, std::string_view& rest) {
  // Only one separator is dropped, so "text  a" leaves rest " a". The `text` command types that
  // leading space.
  const size_t end = s.find_first_of(" \t");
  if (end == std::string_view::npos) {
    rest = {};
    return s;
  }
  rest = s.substr(end + 1);
  return s.substr(0, end);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  // Runs of blanks produce no empty words, and leading or trailing blanks produce none either.
  while (i < s.size()) {
    const size_t start = s.find_first_not_of(" \t", i);
    if (start == std::string_view::npos) break;
    size_t end = s.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = s.size();
    words.push_back(s.substr(start, end - start));
    i = end;
  }
  return words;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A whole number with an optional minus sign, within +-100000 (far beyond
// the screen; the mouse driver holds the pointer inside its limits).
bool ParseInt(std::string_view s, int& value) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // At most six digits, so `v` stays below 1000000 and cannot overflow before the range check. A
  // lone "-" is refused here, and leading zeros are accepted.
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v > 100000) return false;
  value = negative ? -v : v;
  return true;
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Pairs of hex digits as bytes.
bool ParseHexBytes(std::string_view s, std::string& bytes) {
  // An odd count of digits is refused; an empty string gives no bytes and succeeds.
  if (s.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    const int high = HexDigit(s[i]), low = HexDigit(s[i + 1]);
    if (high < 0 || low < 0) return false;
    // For example "7f" gives 7 * 16 + 15 = 127.
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// A keystroke by its codes, "ASCII/SCAN" in decimal: keys that have no name.
bool ParseRawKey(std::string_view s, Keystroke& key) {
  const size_t slash = s.find('/');
  // Each side of the slash needs one to three digits. For example "13/28" gives ASCII 13 and scan
  // 28, while "/5", "5/" and "1234/1" are refused.
  if (slash == std::string_view::npos || slash == 0 || slash > 3 || s.size() - slash - 1 > 3 ||
      s.size() == slash + 1)
    return false;
  int codes[2] = {0, 0};
  const std::string_view parts[2] = {s.substr(0, slash), s.substr(slash + 1)};
  for (int i = 0; i < 2; ++i) {
    for (char c : parts[i]) {
      if (!IsDigit(c)) return false;
      codes[i] = codes[i] * 10 + (c - '0');
    }
    // Three digits can reach 999, so each code is capped at one byte here.
    if (codes[i] > 255) return false;
  }
  key = {static_cast<uint8_t>(codes[0]), static_cast<uint8_t>(codes[1])};
  return true;
}

bool TwoDigits(std::string_view s, int& value) {
  if (s.size() != 2 || !IsDigit(s[0]) || !IsDigit(s[1])) return false;
  value = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

// HH:MM:SS[.CC] as nanoseconds since midnight.
bool ParseClock(std::string_view s, int64_t& ns) {
  int h = 0, m = 0, sec = 0, cc = 0;
  // Only exactly "HH:MM:SS" (8 chars) or "HH:MM:SS.CC" (11 chars) are accepted, with fixed colon
  // positions.
  if (s.size() != 8 && s.size() != 11) return false;
  if (s[2] != ':' || s[5] != ':') return false;
  if (!TwoDigits(s.substr(0, 2), h) || !TwoDigits(s.substr(3, 2), m) ||
      !TwoDigits(s.substr(6, 2), sec))
    return false;
  if (s.size() == 11 && (s[8] != '.' || !TwoDigits(s.substr(9, 2), cc))) return false;
  if (h > 23 || m > 59 || sec > 59) return false;
  // 60LL makes the sum 64-bit before it meets kNsPerSecond. For example 01:02:03.50 gives 3723 *
  // kNsPerSecond + 50 hundredths of a second.
  ns = ((h * 60LL + m) * 60 + sec) * kNsPerSecond + cc * (kNsPerSecond / 100);
  return true;
}

}  // namespace

bool ParseDuration(std::string_view text, int64_t& ns) {
  long double unitNs = 0;
  // "ms" is tested before "s" because "1500ms" also ends with "s".
  if (text.ends_with("ms")) {
    unitNs = 1e6L;
    text.remove_suffix(2);
  } else if (text.ends_with("s")) {
    unitNs = 1e9L;
    text.remove_suffix(1);
  } else if (text.ends_with("t")) {
    unitNs = static_cast<long double>(kTickDivisor) * kNsPerSecond / kTickClockHz;
    text.remove_suffix(1);
  } else {
    return false;
  }
  // digits[.digits], nothing else: no sign, no exponent.
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // "1." and ".5" are both refused: each side of the dot needs at least one digit.
  if (whole.empty() || whole.size() > 12) return false;
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 9)) return false;
  long double value = 0;
  for (char c : whole) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  long double scale = 1;
  for (char c : fraction) {
    if (!IsDigit(c)) return false;
    // Fraction digits are folded into `value` as one integer, and `scale` counts their power of
    // ten. For "2.5s", value is 25 and scale is 10.
    value = value * 10 + (c - '0');
    scale *= 10;
  }
  // 25 * 1e9 / 10 = 2.5e9 ns. The ceiling rounds any part of a nanosecond up, as the header
  // promises for ticks.
  const long double result = std::ceil(value * unitNs / scale);
  // The cap keeps the cast to int64_t in range.
  if (result > 1e18L) return false;  // about 30 years
  ns = static_cast<int64_t>(result);
  return true;
}

bool ParseScriptLine(std::string_view line, ScriptCommand& out, std::string& error) {
  // Reset first, so a blank or comment line returns true with kind None.
  out = ScriptCommand{};
  // Only the line end goes from the rest of a `text` line; the echo is trimmed.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const size_t start = line.find_first_not_of(" \t");
  // Leading blanks go, but trailing ones stay in `line`, so `text` can type them.
  line = start == std::string_view::npos ? std::string_view{} : line.substr(start);
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return true;
  // The echo is fully trimmed, whatever the command keeps.
  out.echo = std::string(trimmed);

  std::string_view restOfLine;
  const std::string_view name = FirstWord(line, restOfLine);
  const std::vector<std::string_view> args = Words(restOfLine);
  // Every failure clears `out`, so a refused line never leaves a half-filled command.
  auto fail = [&](const std::string& reason) {
    error = reason;
    out = ScriptCommand{};
    return false;
  };
  // Counts come from Words, so extra blanks between arguments never count as arguments.
  auto wantArgs = [&](size_t least, size_t most) {
    if (args.size() < least) return fail("missing argument to '" + std::string(name) + "'");
    if (args.size() > most) return fail("too many arguments to '" + std::string(name) + "'");
    return true;
  };

  if (name == "clock") {
    out.kind = CommandKind::Clock;
    if (!wantArgs(1, 1)) return false;
    if (!ParseClock(args[0], out.durationNs)) {
      return fail("bad time of day '" + std::string(args[0]) + "' (HH:MM:SS or HH:MM:SS.CC)");
    }
  } else if (name == "wait" || name == "idle") {
    const bool idle = name == "idle";
    out.kind = idle ? CommandKind::Idle : CommandKind::Wait;
    // `idle` takes zero or one argument; `wait` needs exactly one, so its default is always
    // overwritten.
    if (!wantArgs(idle ? 0 : 1, 1)) return false;
    out.durationNs = kDefaultIdleNs;
    if (!args.empty() && !ParseDuration(args[0], out.durationNs)) {
      return fail("bad duration '" + std::string(args[0]) + "' (like 1500ms, 2.5s or 36t)");
    }
  } else if (name == "key") {
    out.kind = CommandKind::Key;
    if (!wantArgs(1, 1)) return false;
    Keystroke key{};
    // A named key wins, and a raw ASCII/SCAN pair is tried only when no name matches.
    if (!KeystrokeForName(args[0], key) && !ParseRawKey(args[0], key))
      return fail("unknown key '" + std::string(args[0]) + "'");
    out.keys.push_back(key);
  } else if (name == "text") {
    out.kind = CommandKind::Text;
    // "text " ends up with an empty rest and is refused, while "text  " types one space.
    if (restOfLine.empty()) return fail("missing argument to 'text'");
    // Each byte must map to a keystroke, or the whole line fails and no keys are kept.
    for (char c : restOfLine) {
      Keystroke key{};
      if (!KeystrokeForChar(c, key)) {
        return fail("no key gives the character code " +
                    std::to_string(static_cast<unsigned char>(c)));
      }
      out.keys.push_back(key);
    }
  } else if (name == "move" || name == "click") {
    const bool click = name == "click";
    out.kind = click ? CommandKind::Click : CommandKind::Move;
    // "move mouse X Y": the driver's units (two a pixel across), odd ones
    // included, as a window delivers them.
    std::vector<std::string_view> at = args;
    if (!at.empty() && at[0] == "mouse") {
      out.mouseUnits = true;
      at.erase(at.begin());
      if (at.size() != 2) return fail("'" + std::string(name) + " mouse' wants X and Y");
    }
    if (at.size() > 2) return fail("too many arguments to '" + std::string(name) + "'");
    // `click` with no position is accepted and leaves hasPosition false; `move` always needs X and
    // Y.
    if (at.size() == 1 || (!click && at.empty())) {
      return fail("missing argument to '" + std::string(name) + "'" +
                  (click ? " (X and Y, or neither)" : ""));
    }
    if (at.size() == 2) {
      if (!ParseInt(at[0], out.x) || !ParseInt(at[1], out.y)) {
        return fail("bad position '" + std::string(at[0]) + " " + std::string(at[1]) + "'");
      }
      out.hasPosition = true;
    }
  } else if (name == "rclick") {
    // The right button; the pointer is placed as for `click`.
    out.kind = CommandKind::Click;
    out.button = 1;
    if (!wantArgs(0, 2)) return false;
    // A single coordinate is refused, as for `click`.
    if (args.size() == 1) return fail("missing argument to 'rclick' (X and Y, or neither)");
    if (args.size() == 2) {
      if (!ParseInt(args[0], out.x) || !ParseInt(args[1], out.y)) {
        return fail("bad position '" + std::string(args[0]) + " " + std::string(args[1]) + "'");
      }
      out.hasPosition = true;
    }
  } else if (name == "expect-screen") {
    out.kind = CommandKind::ExpectScreen;
    if (!wantArgs(1, 1)) return false;
    std::string bytes;
    // Exactly eight digits, which makes four bytes.
    if (args[0].size() != 8 || !ParseHexBytes(args[0], bytes)) {
      return fail("bad screen CRC '" + std::string(args[0]) + "' (eight hex digits)");
    }
    // The bytes fold with the first one highest, so "0A0B0C0D" gives 0x0A0B0C0D.
    for (char c : bytes) out.crc = out.crc << 8 | static_cast<unsigned char>(c);
  } else if (name == "score-file") {
    out.kind = CommandKind::ScoreFile;
    if (!wantArgs(1, 1)) return false;
    // "none" sets fileAbsent, and "empty" leaves `file` empty without parsing; anything else must
    // be hex pairs.
    if (args[0] == "none") {
      out.fileAbsent = true;
    } else if (args[0] != "empty" && !ParseHexBytes(args[0], out.file)) {
      return fail("bad score file '" + std::string(args[0]) +
                  "' (none, empty, or its bytes as pairs of hex digits)");
    }
  } else if (name == "dump" || name == "shot") {
    out.kind = name == "dump" ? CommandKind::Dump : CommandKind::Shot;
    // The name is the whole trimmed rest, so inner spaces stay part of the file name.
    const std::string_view file = Trim(restOfLine);
    if (file.empty()) return fail("missing argument to '" + std::string(name) + "'");
    out.file = std::string(file);
  } else {
    return fail("unknown command '" + std::string(name) + "'");
  }
  return true;
}

ScriptLineRead ReadScriptLine(std::istream& in, ScriptLineReader& reader, std::string& line,
                              size_t longest) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  // Once a previous call has set eofbit, good() is false and every later call returns End.
  if (buffer == nullptr || !in.good()) return ScriptLineRead::End;
  using Traits = std::char_traits<char>;
  // The mark is looked for only on the first call. Each of its bytes is consumed only while it
  // matches.
  if (!reader.started) {
    reader.started = true;
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    for (const char c : std::string_view(kByteOrderMark, 3)) {
      if (buffer->sgetc() != Traits::to_int_type(c)) break;
      buffer->sbumpc();
    }
  }
  // A CR ended the last line without a peek ahead, so an LF that follows is dropped here, at the
  // start of the next call.
  if (reader.afterCr) {
    reader.afterCr = false;
    if (buffer->sgetc() == '\n') buffer->sbumpc();
  }
  for (;;) {
    const Traits::int_type c = buffer->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      // Setting eofbit makes the next call return End through the good() check.
      in.setstate(std::ios::eofbit);
      // A last line with no line end is still returned.
      return line.empty() ? ScriptLineRead::End : ScriptLineRead::Line;
    }
    if (c == '\n') return ScriptLineRead::Line;
    if (c == '\r') {
      reader.afterCr = true;
      return ScriptLineRead::Line;
    }
    // The check comes before the push. With longest 3, "abcd\n" reads a, b, c, then meets d and
    // returns TooLong, leaving the rest of the line unread.
    if (line.size() == longest) return ScriptLineRead::TooLong;
    line.push_back(Traits::to_char_type(c));
  }
}

std::string EchoForLog(std::string_view echo) {
  // A script's bytes never reach a terminal as they are: an escape sequence
  // could set its clipboard or its title.
  if (echo.size() <= kLongestEcho) return Printable(echo);
  return Printable(echo.substr(0, kLongestEcho)) + "... (" + std::to_string(echo.size()) +
         " bytes)";
}

std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Only 32 to 126 pass unchanged. DEL (127) and every byte from 128 up are escaped too, so a
    // tab shows as "\x09".
    if (byte >= 32 && byte < 127) {
      shown.push_back(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      // The high four bits, then the low four bits, each as one uppercase hex digit.
      shown.push_back(kHex[byte >> 4]);
      shown.push_back(kHex[byte & 15]);
    }
  }
  return shown;
}
