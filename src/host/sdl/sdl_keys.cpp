// Host keys in the machine's keyboard table: SDL's key positions translated
// into the PC's key names. The keystrokes themselves come from the machine.
#include "host/sdl/sdl_parts.h"

namespace sdl_host {
namespace {

// One row of the table below: an SDL key position and the name under which the machine's keyboard
// table knows the PC key.
struct Named {
  SDL_Scancode code;
  const char* name;
};

// Positions whose names can't be built by arithmetic, searched in order. SDL's backslash and
// non-US hash positions both name "\", so either one gives the same PC key.
constexpr Named kNames[] = {
    {SDL_SCANCODE_RETURN, "enter"},
    {SDL_SCANCODE_ESCAPE, "esc"},
    {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_TAB, "tab"},
    {SDL_SCANCODE_SPACE, "space"},
    {SDL_SCANCODE_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, "="},
    {SDL_SCANCODE_LEFTBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, "]"},
    {SDL_SCANCODE_BACKSLASH, "\\"},
    {SDL_SCANCODE_NONUSHASH, "\\"},
    {SDL_SCANCODE_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, "`"},
    {SDL_SCANCODE_COMMA, ","},
    {SDL_SCANCODE_PERIOD, "."},
    {SDL_SCANCODE_SLASH, "/"},
    {SDL_SCANCODE_NONUSBACKSLASH, "102nd"},
    {SDL_SCANCODE_INSERT, "ins"},
    {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_PAGEUP, "pgup"},
    {SDL_SCANCODE_DELETE, "del"},
    {SDL_SCANCODE_END, "end"},
    {SDL_SCANCODE_PAGEDOWN, "pgdn"},
    {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_LEFT, "left"},
    {SDL_SCANCODE_DOWN, "down"},
    {SDL_SCANCODE_UP, "up"},
    {SDL_SCANCODE_KP_DIVIDE, "kp/"},
    {SDL_SCANCODE_KP_MULTIPLY, "kp*"},
    {SDL_SCANCODE_KP_MINUS, "kp-"},
    {SDL_SCANCODE_KP_PLUS, "kp+"},
    {SDL_SCANCODE_KP_ENTER, "kpenter"},
    {SDL_SCANCODE_KP_1, "kp1"},
    {SDL_SCANCODE_KP_2, "kp2"},
    {SDL_SCANCODE_KP_3, "kp3"},
    {SDL_SCANCODE_KP_4, "kp4"},
    {SDL_SCANCODE_KP_5, "kp5"},
    {SDL_SCANCODE_KP_6, "kp6"},
    {SDL_SCANCODE_KP_7, "kp7"},
    {SDL_SCANCODE_KP_8, "kp8"},
    {SDL_SCANCODE_KP_9, "kp9"},
    {SDL_SCANCODE_KP_0, "kp0"},
    {SDL_SCANCODE_KP_PERIOD, "kp."},
};

}  // namespace

// Letters, digits and F1 to F12 sit in runs of SDL scancodes, so their names are built by
// arithmetic. `name` holds at most three characters and its terminator.
const PcKey* PcKeyFor(SDL_Scancode code) {
  char name[4] = {};
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    name[0] = static_cast<char>('a' + (code - SDL_SCANCODE_A));
  } else if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    // SDL places 0 after 9, so 1 to 9 form a run and 0 is taken apart.
    name[0] = static_cast<char>('1' + (code - SDL_SCANCODE_1));
  } else if (code == SDL_SCANCODE_0) {
    name[0] = '0';
  } else if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    const int n = 1 + (code - SDL_SCANCODE_F1);
    name[0] = 'f';
    // For F11, n is 11: name[1] is '1' and name[2] is '0' + 1, giving "f11". For F5 it is "f5".
    name[1] = static_cast<char>(n < 10 ? '0' + n : '1');
    if (n >= 10) name[2] = static_cast<char>('0' + n - 10);
  } else {
    for (const Named& k : kNames) {
      if (k.code == code) return FindPcKey(k.name);
    }
    // Positions in neither the runs nor the table, such as a modifier key, have no PC key.
    return nullptr;
  }
  return FindPcKey(name);
}

KeyModifiers ModifiersOf(Uint16 mod) {
  KeyModifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  // Only the left Alt counts as Alt; the right one is reported as AltGr. Shift and Ctrl count from
  // either side.
  m.alt = (mod & KMOD_LALT) != 0;
  m.altGr = (mod & KMOD_RALT) != 0;
  m.numLock = (mod & KMOD_NUM) != 0;
  return m;
}

bool SpecialKeystroke(const SDL_Keysym& key, Keystroke& out) {
  const PcKey* pc = PcKeyFor(key.scancode);
  if (pc == nullptr) return false;
  // The letter follows the keyboard layout (the key's symbol), while the PC key follows its
  // position; it is 0 when the symbol is not a to z.
  const char letter = key.sym >= SDLK_a && key.sym <= SDLK_z ? static_cast<char>(key.sym) : 0;
  return ::SpecialKeystroke(*pc, ModifiersOf(key.mod), letter, out);
}

}  // namespace sdl_host
