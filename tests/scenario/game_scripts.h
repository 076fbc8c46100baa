// Scripts of whole games for the scenario tests of the game's sequence, the
// top-five table and the screens: levels ended quickly with the space bar.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario_helpers.h"
#include "support/harness.h"

namespace records {

inline const std::string kClock = "10:20:30";

// From the first level's start: the space bar after the layout's wait, the
// evaluation to its key, the key. Ends where the game next waits for a key
// (a menu, the initials or the game-over screen).
inline std::string EndLevelQuickly() {
  return "wait 3s\nkey space\nidle\nkey x\nidle\n";
}

// A whole game from program start to the first wait after level 6.
inline std::string WholeGame(const std::string& levelOneExtra = "") {
  std::string script = scenario::ToFirstLevel(kClock) + levelOneExtra + EndLevelQuickly();
  for (int level = 2; level <= 6; ++level) script += "key c\n" + EndLevelQuickly();
  return script;
}

// The closing screen's key, and room for the program to end.
inline const std::string kLeave = "key x\nwait 1s\n";

// The game's total as the game-over screen tells it.
inline int ShownTotal(const harness::GraphicsDump& over) {
  const std::string text = over.TextAt(7, 5, 20);
  EXPECT_EQ(text.substr(0, 15), "   YOUR TOTAL: ");
  return std::stoi(text.substr(15));
}

// A number's text form: a blank or "-", then the digits.
inline std::string NumberForm(int n) {
  return (n < 0 ? "" : " ") + std::to_string(n);
}

inline std::string DefaultLine() {
  return "---, 0 \r\n";
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Checks the closing screen of a text dump: the double-lined panel in black
// on grey, the prompt set into its bottom border, the rest grey on blue.
inline void ExpectClosingScreen(const harness::TextDump& screen) {
  EXPECT_EQ(screen.Char(2, 2), static_cast<char>(201));
  EXPECT_EQ(screen.Char(2, 78), static_cast<char>(187));
  EXPECT_EQ(screen.Char(24, 2), static_cast<char>(200));
  EXPECT_EQ(screen.Char(24, 78), static_cast<char>(188));
  EXPECT_EQ(screen.TextAt(24, 13, 25), "< PRESS ANY KEY FOR DOS >");
  EXPECT_EQ(screen.Char(24, 12), static_cast<char>(205));
  EXPECT_EQ(screen.Char(24, 38), static_cast<char>(205));
  EXPECT_EQ(screen.Attr(24, 13), 0x70);
  EXPECT_EQ(screen.Attr(13, 40), 0x70);
  EXPECT_EQ(screen.Char(13, 40), ' ');
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(screen.Attr(1, col), 0x17) << col;
    EXPECT_EQ(screen.Attr(25, col), 0x17) << col;
  }
  EXPECT_EQ(screen.Attr(13, 1), 0x17);
  EXPECT_EQ(screen.Attr(13, 79), 0x17);
  EXPECT_EQ(screen.Attr(13, 80), 0x17);
}

}  // namespace records
