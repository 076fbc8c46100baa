// Host keys as the PC keyboard and its BIOS gave them: an ASCII code and
// the key's scan code (set 1), ASCII 0 for keys without a character.
#include <cctype>
#include <cstring>

#include "host/sdl/sdl_parts.h"

namespace sdl_host {
namespace {

// Scan codes of the letters A..Z, in alphabetical order.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// F1..F10 and F11, F12: plain, with Shift, with Ctrl, with Alt.
uint8_t FunctionKeyScan(int index, SDL_Keymod mod) {
  if (index < 10) {
    uint8_t plain = static_cast<uint8_t>(0x3B + index);
    if (mod & KMOD_ALT) return static_cast<uint8_t>(plain + 0x2D);
    if (mod & KMOD_CTRL) return static_cast<uint8_t>(plain + 0x23);
    if (mod & KMOD_SHIFT) return static_cast<uint8_t>(plain + 0x19);
    return plain;
  }
  uint8_t plain = static_cast<uint8_t>(0x85 + (index - 10));
  if (mod & KMOD_ALT) return static_cast<uint8_t>(plain + 6);
  if (mod & KMOD_CTRL) return static_cast<uint8_t>(plain + 4);
  if (mod & KMOD_SHIFT) return static_cast<uint8_t>(plain + 2);
  return plain;
}

bool IsKeypadDigitOrPoint(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) || code == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

uint8_t PcScanCode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return kLetterScan[code - SDL_SCANCODE_A];
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
    return static_cast<uint8_t>(0x02 + (code - SDL_SCANCODE_1));
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return FunctionKeyScan(code - SDL_SCANCODE_F1, KMOD_NONE);
  }
  switch (code) {
    case SDL_SCANCODE_RETURN:
      return 0x1C;
    case SDL_SCANCODE_ESCAPE:
      return 0x01;
    case SDL_SCANCODE_BACKSPACE:
      return 0x0E;
    case SDL_SCANCODE_TAB:
      return 0x0F;
    case SDL_SCANCODE_SPACE:
      return 0x39;
    case SDL_SCANCODE_MINUS:
      return 0x0C;
    case SDL_SCANCODE_EQUALS:
      return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0x1B;
    case SDL_SCANCODE_BACKSLASH:
      return 0x2B;
    case SDL_SCANCODE_NONUSHASH:
      return 0x2B;
    case SDL_SCANCODE_SEMICOLON:
      return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
      return 0x28;
    case SDL_SCANCODE_GRAVE:
      return 0x29;
    case SDL_SCANCODE_COMMA:
      return 0x33;
    case SDL_SCANCODE_PERIOD:
      return 0x34;
    case SDL_SCANCODE_SLASH:
      return 0x35;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0x56;
    case SDL_SCANCODE_INSERT:
      return 0x52;
    case SDL_SCANCODE_HOME:
      return 0x47;
    case SDL_SCANCODE_PAGEUP:
      return 0x49;
    case SDL_SCANCODE_DELETE:
      return 0x53;
    case SDL_SCANCODE_END:
      return 0x4F;
    case SDL_SCANCODE_PAGEDOWN:
      return 0x51;
    case SDL_SCANCODE_RIGHT:
      return 0x4D;
    case SDL_SCANCODE_LEFT:
      return 0x4B;
    case SDL_SCANCODE_DOWN:
      return 0x50;
    case SDL_SCANCODE_UP:
      return 0x48;
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x37;
    case SDL_SCANCODE_KP_MINUS:
      return 0x4A;
    case SDL_SCANCODE_KP_PLUS:
      return 0x4E;
    case SDL_SCANCODE_KP_ENTER:
      return 0x1C;
    case SDL_SCANCODE_KP_1:
      return 0x4F;
    case SDL_SCANCODE_KP_2:
      return 0x50;
    case SDL_SCANCODE_KP_3:
      return 0x51;
    case SDL_SCANCODE_KP_4:
      return 0x4B;
    case SDL_SCANCODE_KP_5:
      return 0x4C;
    case SDL_SCANCODE_KP_6:
      return 0x4D;
    case SDL_SCANCODE_KP_7:
      return 0x47;
    case SDL_SCANCODE_KP_8:
      return 0x48;
    case SDL_SCANCODE_KP_9:
      return 0x49;
    case SDL_SCANCODE_KP_0:
      return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
      return 0x53;
    default:
      return 0;
  }
}

uint8_t ScanCodeForCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return kLetterScan[std::toupper(u) - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x02 + (c - '1'));
  if (c == '0') return 0x0B;
  // Each key's two characters, unshifted and shifted, then its scan code.
  static constexpr struct {
    char plain, shifted;
    uint8_t scan;
  } kSymbols[] = {{'-', '_', 0x0C},  {'=', '+', 0x0D}, {'[', '{', 0x1A},  {']', '}', 0x1B},
                  {'\\', '|', 0x2B}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
                  {',', '<', 0x33},  {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39}};
  for (const auto& s : kSymbols) {
    if (c == s.plain || c == s.shifted) return s.scan;
  }
  const char* shiftedDigits = "!@#$%^&*()";
  if (const char* p = std::strchr(shiftedDigits, c); p != nullptr && c != '\0') {
    return static_cast<uint8_t>(0x02 + (p - shiftedDigits));
  }
  return 0;
}

bool SpecialKeystroke(const SDL_Keysym& key, uint8_t& ascii, uint8_t& scan) {
  const SDL_Keymod mod = static_cast<SDL_Keymod>(key.mod);
  const SDL_Scancode code = key.scancode;
  scan = PcScanCode(code);
  ascii = 0;
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      ascii = 13;
      return true;
    case SDL_SCANCODE_ESCAPE:
      ascii = 27;
      return true;
    case SDL_SCANCODE_BACKSPACE:
      ascii = 8;
      return true;
    case SDL_SCANCODE_TAB:
      ascii = (mod & KMOD_SHIFT) ? 0 : 9;
      return true;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_UP:
      return true;
    default:
      break;
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    scan = FunctionKeyScan(code - SDL_SCANCODE_F1, mod);
    return true;
  }
  // Without Num Lock the keypad is the cursor block (its middle key gives
  // nothing); with it, its digits come as text.
  if (IsKeypadDigitOrPoint(code)) return !(mod & KMOD_NUM) && code != SDL_SCANCODE_KP_5;
  // Ctrl+letter gives the control codes 1..26; Alt+letter or digit gives
  // only the scan code. (Right Alt is left alone: it is AltGr on many
  // layouts and types characters.)
  const bool letter = key.sym >= SDLK_a && key.sym <= SDLK_z;
  if ((mod & KMOD_LALT) && scan != 0 && code < SDL_SCANCODE_KP_DIVIDE) return true;
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && letter) {
    ascii = static_cast<uint8_t>(key.sym - SDLK_a + 1);
    return true;
  }
  return false;
}

}  // namespace sdl_host
