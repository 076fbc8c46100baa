// Host keys become the keystrokes a PC keyboard gave: ASCII and scan code,
// ASCII 0 for keys without a character.
#include <gtest/gtest.h>

#include "host/sdl/sdl_parts.h"

namespace {

struct SpecialCase {
  const char* name;
  SDL_Scancode code;
  Uint16 mod;
  uint8_t ascii;
  uint8_t scan;
};

const SpecialCase kSpecialKeys[] = {
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 13, 0x1C},
    {"KeypadEnter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 13, 0x1C},
    {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, 27, 0x01},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8, 0x0E},
    {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, 9, 0x0F},
    {"ShiftTab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 0x0F},
    {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0, 0x48},
    {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, 0, 0x50},
    {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, 0, 0x4B},
    {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, 0, 0x4D},
    {"Home", SDL_SCANCODE_HOME, KMOD_NONE, 0, 0x47},
    {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, 0, 0x53},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0, 0x3B},
    {"F10", SDL_SCANCODE_F10, KMOD_NONE, 0, 0x44},
    {"ShiftF1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0, 0x54},
    {"F12", SDL_SCANCODE_F12, KMOD_NONE, 0, 0x86},
};

class SpecialKeys : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialKeys, GiveThePcKeystroke) {
  SDL_Keysym key{};
  key.scancode = GetParam().code;
  key.mod = GetParam().mod;
  uint8_t ascii = 0xFF, scan = 0xFF;
  ASSERT_TRUE(sdl_host::SpecialKeystroke(key, ascii, scan));
  EXPECT_EQ(ascii, GetParam().ascii);
  EXPECT_EQ(scan, GetParam().scan);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpecialKeys, ::testing::ValuesIn(kSpecialKeys),
                         [](const ::testing::TestParamInfo<SpecialCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(TextKeys, LettersDigitsAndSpaceComeAsTextNotAsSpecialKeys) {
  for (SDL_Scancode code : {SDL_SCANCODE_A, SDL_SCANCODE_Q, SDL_SCANCODE_1, SDL_SCANCODE_SPACE}) {
    SDL_Keysym key{};
    key.scancode = code;
    uint8_t ascii = 0, scan = 0;
    EXPECT_FALSE(sdl_host::SpecialKeystroke(key, ascii, scan)) << SDL_GetScancodeName(code);
  }
}

TEST(TextKeys, EachCharacterTakesTheScanCodeOfItsKey) {
  const struct {
    char c;
    uint8_t scan;
  } cases[] = {{'a', 0x1E}, {'A', 0x1E}, {'q', 0x10}, {'Z', 0x2C}, {'1', 0x02}, {'0', 0x0B},
               {'!', 0x02}, {' ', 0x39}, {'[', 0x1A}, {'_', 0x0C}, {'`', 0x29}, {'~', 0x29}};
  for (const auto& c : cases) EXPECT_EQ(sdl_host::ScanCodeForCharacter(c.c), c.scan) << c.c;
  EXPECT_EQ(sdl_host::ScanCodeForCharacter('\x80'), 0);
}

}  // namespace
