// The one keyboard table: what a typed character, a script's key name and a
// key with modifiers give, as the PC's BIOS gave them.
#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Both cases of a letter share their key's scan code, as does a shifted symbol with its base key
// ('!' with '1', '~' with '`'). ascii is always the character itself.
TEST(Keyboard, EachCharacterTakesTheScanCodeOfItsKey) {
  const struct {
    char c;
    uint8_t scan;
  } cases[] = {{'a', 0x1E}, {'A', 0x1E}, {'q', 0x10}, {'Z', 0x2C},  {'1', 0x02},
               {'0', 0x0B}, {'!', 0x02}, {' ', 0x39}, {'[', 0x1A},  {'_', 0x0C},
               {'`', 0x29}, {'~', 0x29}, {'|', 0x2B}, {'\t', 0x0F}, {'?', 0x35}};
  for (const auto& c : cases) {
    Keystroke k{};
    ASSERT_TRUE(KeystrokeForChar(c.c, k)) << c.c;
    EXPECT_EQ(k.ascii, static_cast<uint8_t>(c.c)) << c.c;
    EXPECT_EQ(k.scan, c.scan) << c.c;
  }
  // A byte above 0x7F, carriage return, escape, NUL and DEL give no keystroke.
  for (char c : {'\x80', '\r', '\x1b', '\0', '\x7f'}) {
    Keystroke k{};
    EXPECT_FALSE(KeystrokeForChar(c, k)) << static_cast<int>(c);
  }
}

// A one-character name keeps its case. Named keys such as enter give their control code. Cursor,
// function and keypad keys give ascii 0 and a scan code, except "kp/", which types '/'.
TEST(Keyboard, ScriptNamesGiveTheKeyPressedAlone) {
  const struct {
    const char* name;
    uint8_t ascii, scan;
  } cases[] = {{"a", 'a', 0x1E},    {"A", 'A', 0x1E},  {"?", '?', 0x35},       {"space", 32, 0x39},
               {"enter", 13, 0x1C}, {"esc", 27, 0x01}, {"backspace", 8, 0x0E}, {"tab", 9, 0x0F},
               {"up", 0, 0x48},     {"pgdn", 0, 0x51}, {"del", 0, 0x53},       {"f1", 0, 0x3B},
               {"f11", 0, 0x85},    {"kp7", 0, 0x47},  {"kp/", '/', 0x35}};
  for (const auto& c : cases) {
    Keystroke k{};
    ASSERT_TRUE(KeystrokeForName(c.name, k)) << c.name;
    EXPECT_EQ(k.ascii, c.ascii) << c.name;
    EXPECT_EQ(k.scan, c.scan) << c.name;
  }
  // Names match exactly: an empty or blank name, an unknown key, a capitalised "Enter", "return"
  // and a bare modifier all fail.
  for (const char* name : {"", " ", "f13", "Enter", "return", "ctrl", "\x80"}) {
    Keystroke k{};
    EXPECT_FALSE(KeystrokeForName(name, k)) << name;
  }
}

// The return value says whether the modifiers make a keystroke of their own; k is checked only
// when they do. Ctrl+c gives ascii 3 and Alt+c gives 0, both with c's scan code. AltGr or Shift on
// a letter, or Ctrl on '5', gives none, and kp8 becomes the up-arrow scan code only without Num
// Lock.
TEST(Keyboard, ModifiersGiveTheBiosKeystrokes) {
  const struct {
    const char* name;
    KeyModifiers mods;
    char letter;
    bool special;
    uint8_t ascii, scan;
  } cases[] = {
      {"tab", {.shift = true}, 0, true, 0, 0x0F},
      {"f1", {.shift = true}, 0, true, 0, 0x54},
      {"f1", {.ctrl = true}, 0, true, 0, 0x5E},
      {"f10", {.alt = true}, 0, true, 0, 0x71},
      {"f11", {.shift = true}, 0, true, 0, 0x87},
      {"f12", {.altGr = true}, 0, true, 0, 0x8C},
      {"kp8", {}, 0, true, 0, 0x48},
      {"kp8", {.numLock = true}, 0, false, 0, 0},
      {"kp5", {}, 0, false, 0, 0},
      {"kp-", {.alt = true}, 0, false, 0, 0},
      {"c", {.ctrl = true}, 'c', true, 3, 0x2E},
      {"c", {.ctrl = true, .altGr = true}, 'c', false, 0, 0},
      {"c", {.alt = true}, 'c', true, 0, 0x2E},
      {"c", {.altGr = true}, 'c', false, 0, 0},
      {"c", {.shift = true}, 'c', false, 0, 0},
      {"5", {.ctrl = true}, 0, false, 0, 0},
  };
  // A name missing from the table stops the whole test.
  for (const auto& c : cases) {
    const PcKey* key = FindPcKey(c.name);
    ASSERT_NE(key, nullptr) << c.name;
    Keystroke k{};
    ASSERT_EQ(SpecialKeystroke(*key, c.mods, c.letter, k), c.special) << c.name;
    if (!c.special) continue;
    EXPECT_EQ(k.ascii, c.ascii) << c.name;
    EXPECT_EQ(k.scan, c.scan) << c.name;
  }
}

// One name a key, and every printable character typed by a key of the main
// block whose name or Shift gives it back.
TEST(Keyboard, TableNamesEachKeyOnceAndTypesEveryPrintableCharacter) {
  // Each name may appear once, and FindPcKey must return the very entry that holds it.
  std::set<std::string> names;
  for (const PcKey& key : PcKeys()) {
    EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
    EXPECT_EQ(FindPcKey(key.name), &key);
  }
  // Every character from ' ' to '~' must have a keystroke whose scan code belongs to a key that
  // types it plain or shifted.
  for (int c = ' '; c <= '~'; ++c) {
    Keystroke k{};
    ASSERT_TRUE(KeystrokeForChar(static_cast<char>(c), k)) << c;
    bool found = false;
    for (const PcKey& key : PcKeys()) {
      if (key.scan == k.scan && (key.plain == c || key.shifted == c)) found = true;
    }
    EXPECT_TRUE(found) << c;
  }
}

}  // namespace
