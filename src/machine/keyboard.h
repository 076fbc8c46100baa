// The PC's keyboard (US layout) and what its BIOS put into the keyboard
// buffer: one table of keys by name, used by every host and by the runner's
// scripts. A host only translates its own key events into these names (and
// the text its system typed); the keystrokes come from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/machine.h"

struct PcKey {
  std::string_view name;  // "a", "1", "-", "space", "enter", "f1", "up", "kp7", "kpenter"...
  uint8_t scan;           // scan code (set 1)
  uint8_t plain;          // ASCII typed without Shift (0: none)
  uint8_t shifted;        // ASCII typed with Shift (0: none)
};

// Every key of the keyboard, each once, the main block before the keypad.
std::span<const PcKey> PcKeys();
// The key of that name, or nullptr.
const PcKey* FindPcKey(std::string_view name);

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;    // the left Alt
  bool altGr = false;  // the right Alt: AltGr on many layouts, it types characters
  bool numLock = false;
};

// The keystroke of a key that gives no character of its own: Enter, Escape,
// Backspace, Tab, the cursor block, function keys (Shift, Ctrl, Alt give
// their own scan codes), the keypad without Num Lock (its middle key gives
// nothing), left Alt with a key of the main block (scan code only), Ctrl
// with a letter (the control codes 1..26). `letter` is the letter a..z the
// key types in the host's layout, 0 if none. False for keys that type a
// character: their keystroke is KeystrokeForChar of the character typed.
bool SpecialKeystroke(const PcKey& key, KeyModifiers mods, char letter, Keystroke& out);

// The keystroke of a typed character: space, tab or printable ASCII, with
// the scan code of the key that types it on a US keyboard.
bool KeystrokeForChar(char c, Keystroke& out);

// A key as a script names it: one character ("a", "A", "!") as typed, or a
// key's name ("space", "enter", "esc", "f1", "up", "kp7"...) pressed alone.
bool KeystrokeForName(std::string_view name, Keystroke& out);
// The name KeystrokeForName reads back as exactly this keystroke: a
// character where one gives it, else the first key's name; "" if none.
std::string KeystrokeName(Keystroke keystroke);
