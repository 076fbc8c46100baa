// Host keys become the keystrokes a PC keyboard gave: ASCII and scan code,
// ASCII 0 for keys without a character. The window only names the key; the
// keystroke is the machine's.
#include <gtest/gtest.h>

#include "host/sdl/sdl_parts.h"

namespace {

// One row of the table: the host key, its modifiers and the layout's symbol, and the PC keystroke
// it must give; sym stays 0 where the layout plays no part.
struct SpecialCase {
  const char* name;
  SDL_Scancode code;
  Uint16 mod;
  SDL_Keycode sym;
  uint8_t ascii;
  uint8_t scan;
};

// The same key gives a different scan code under different modifiers (F1, ShiftF1, AltF1), while
// left and right Alt give the same. With Ctrl, the character comes from sym and the scan code from
// the position: CtrlLayoutLetter takes ASCII 1 from SDLK_a, but its scan code 0x10 from the Q
// position. A letter or digit with left Alt gives ASCII 0.
const SpecialCase kSpecialKeys[] = {
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0, 13, 0x1C},
    {"KeypadEnter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0, 13, 0x1C},
    {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, 27, 0x01},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0, 8, 0x0E},
    {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, 0, 9, 0x0F},
    {"ShiftTab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 0, 0x0F},
    {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0, 0, 0x48},
    {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, 0, 0, 0x50},
    {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, 0, 0, 0x4B},
    {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, 0, 0, 0x4D},
    {"Home", SDL_SCANCODE_HOME, KMOD_NONE, 0, 0, 0x47},
    {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, 0, 0, 0x53},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0, 0, 0x3B},
    {"F10", SDL_SCANCODE_F10, KMOD_NONE, 0, 0, 0x44},
    {"ShiftF1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0, 0, 0x54},
    {"F12", SDL_SCANCODE_F12, KMOD_NONE, 0, 0, 0x86},
    {"CtrlF12", SDL_SCANCODE_F12, KMOD_LCTRL, 0, 0, 0x8A},
    {"AltF1", SDL_SCANCODE_F1, KMOD_LALT, 0, 0, 0x68},
    {"RightAltF1", SDL_SCANCODE_F1, KMOD_RALT, 0, 0, 0x68},
    {"KeypadHomeWithoutNumLock", SDL_SCANCODE_KP_7, KMOD_NONE, 0, 0, 0x47},
    {"KeypadDeleteWithoutNumLock", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, 0, 0, 0x53},
    {"CtrlC", SDL_SCANCODE_C, KMOD_LCTRL, SDLK_c, 3, 0x2E},
    // A French layout's A key sits where the US Q is: Ctrl gives Ctrl+A.
    {"CtrlLayoutLetter", SDL_SCANCODE_Q, KMOD_LCTRL, SDLK_a, 1, 0x10},
    {"LeftAltLetter", SDL_SCANCODE_X, KMOD_LALT, SDLK_x, 0, 0x2D},
    {"LeftAltDigit", SDL_SCANCODE_1, KMOD_LALT, SDLK_1, 0, 0x02},
};

// Each kSpecialKeys row runs as its own test.
class SpecialKeys : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialKeys, GiveThePcKeystroke) {
  SDL_Keysym key{};
  key.scancode = GetParam().code;
  key.mod = GetParam().mod;
  key.sym = GetParam().sym;
  // Both fields start at 0xFF, so a field SpecialKeystroke leaves unwritten fails the check
  // instead of passing as an expected 0.
  Keystroke k{0xFF, 0xFF};
  // The case stops here if the key is not taken as special, because k would then hold nothing to
  // compare.
  ASSERT_TRUE(sdl_host::SpecialKeystroke(key, k));
  EXPECT_EQ(k.ascii, GetParam().ascii);
  EXPECT_EQ(k.scan, GetParam().scan);
}

// Each row's name becomes the test name, so names must be single words with no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, SpecialKeys, ::testing::ValuesIn(kSpecialKeys),
                         [](const ::testing::TestParamInfo<SpecialCase>& param) {
                           return std::string(param.param.name);
                         });

// These keys come as text, so SpecialKeystroke must return false. Keypad 7 counts as text with Num
// Lock but as Home without it (see kSpecialKeys). Right Alt with a letter and left Alt with keypad
// plus are also text.
TEST(TextKeys, TypingKeysComeAsTextNotAsSpecialKeys) {
  const struct {
    SDL_Scancode code;
    Uint16 mod;
  } cases[] = {{SDL_SCANCODE_A, KMOD_NONE},   {SDL_SCANCODE_Q, KMOD_SHIFT},
               {SDL_SCANCODE_1, KMOD_NONE},   {SDL_SCANCODE_SPACE, KMOD_NONE},
               {SDL_SCANCODE_KP_7, KMOD_NUM}, {SDL_SCANCODE_KP_5, KMOD_NONE},
               {SDL_SCANCODE_E, KMOD_RALT},   {SDL_SCANCODE_KP_PLUS, KMOD_LALT}};
  for (const auto& c : cases) {
    SDL_Keysym key{};
    key.scancode = c.code;
    key.mod = c.mod;
    // sym is left 0 here, so only the scancode and modifiers decide.
    Keystroke k{};
    EXPECT_FALSE(sdl_host::SpecialKeystroke(key, k)) << SDL_GetScancodeName(c.code);
  }
}

// Every key the window knows names a key of the machine's table with the scan
// code of that position; keys the PC did not have name none.
TEST(KeyNames, HostPositionsNameThePcKeys) {
  const struct {
    SDL_Scancode code;
    uint8_t scan;
  } cases[] = {{SDL_SCANCODE_A, 0x1E},
               {SDL_SCANCODE_Z, 0x2C},
               {SDL_SCANCODE_1, 0x02},
               {SDL_SCANCODE_0, 0x0B},
               {SDL_SCANCODE_F10, 0x44},
               {SDL_SCANCODE_F11, 0x85},
               {SDL_SCANCODE_GRAVE, 0x29},
               {SDL_SCANCODE_NONUSHASH, 0x2B},
               {SDL_SCANCODE_KP_0, 0x52},
               {SDL_SCANCODE_KP_ENTER, 0x1C},
               {SDL_SCANCODE_NONUSBACKSLASH, 0x56}};
  // PcKeyFor gives a pointer into the machine's key table, whose scan code must match the PC
  // position.
  for (const auto& c : cases) {
    const PcKey* key = sdl_host::PcKeyFor(c.code);
    ASSERT_NE(key, nullptr) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(key->scan, c.scan) << SDL_GetScancodeName(c.code);
  }
  // Left Shift, F13 and Mute name no key of the table and give nullptr.
  for (SDL_Scancode code : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE}) {
    EXPECT_EQ(sdl_host::PcKeyFor(code), nullptr) << SDL_GetScancodeName(code);
  }
}

}  // namespace
