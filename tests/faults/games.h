// Whole games for the fault tests, played quickly through tarven-run, and
// the score-file tables they start from and end with.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace games {

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A table that any total beats.
inline std::string LowTable() {
  std::string text;
  for (int i = 0; i < 5; ++i) text += "OLD,-32768 \r\n";
  return text;
}

// A whole game, each level ended at once with the space bar, up to the
// initials (or the game-over screen when the total does not qualify).
inline std::string QuickGame() {
  std::string script = "clock 10:20:30\nidle\nkey n\n";
  for (int level = 1; level <= 6; ++level) {
    if (level > 1) script += "key c\n";
    script += "wait 3s\nkey space\nidle\nkey x\nidle\n";
  }
  return script;
}

// Initials typed as two letters and Enter, then the table's key, the
// game-over screen's Q and the closing screen's key.
inline std::string InitialsAndLeave(char first = 'a', char second = 'b') {
  return std::string("key ") + first + "\nkey " + second +
         "\nkey enter\nidle\nkey x\nidle\nkey q\nidle\nkey x\nwait 1s\n";
}
inline const std::string kInitialsAndLeave = InitialsAndLeave();

// The table after a qualifying total entered as "AB ": the new entry on top
// of four old ones.
inline bool IsNewTable(const std::string& bytes) {
  const std::string old = "OLD,-32768 \r\n";
  return bytes.starts_with("AB ,") && bytes.ends_with(old + old + old + old) &&
         bytes.find("\r\n") == bytes.size() - 4 * old.size() - 2;
}

}  // namespace games
