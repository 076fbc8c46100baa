/*
 * Maps the PC keyboard's keys, by name, to the ASCII and scan code pairs its BIOS buffered, and
 * back again. The single table kKeys serves every lookup, and its order carries meaning.
 * KeystrokeForChar searches only the entries before the keypad. KeystrokeName returns the first
 * name that matches, so an earlier key wins over a later one giving the same keystroke.
 * SpecialKeystroke covers keys whose keystroke is no typed character, KeystrokeForChar those that
 * are one, and KeystrokeForName and KeystrokeName build on both.
 */
#include "machine/keyboard.h"

#include <array>

namespace {

// "\\" precedes "102nd", so a typed backslash gets scan 0x2B. The cursor block precedes the
// keypad, so {0, 0x47} reads back as "home", not "kp7".
constexpr PcKey kKeys[] = {
    // The main block, row by row.
    {"esc", 0x01, 27, 27},
    {"1", 0x02, '1', '!'},
    {"2", 0x03, '2', '@'},
    {"3", 0x04, '3', '#'},
    {"4", 0x05, '4', '$'},
    {"5", 0x06, '5', '%'},
    {"6", 0x07, '6', '^'},
    {"7", 0x08, '7', '&'},
    {"8", 0x09, '8', '*'},
    {"9", 0x0A, '9', '('},
    {"0", 0x0B, '0', ')'},
    {"-", 0x0C, '-', '_'},
    {"=", 0x0D, '=', '+'},
    {"backspace", 0x0E, 8, 8},
    {"tab", 0x0F, 9, 0},
    {"q", 0x10, 'q', 'Q'},
    {"w", 0x11, 'w', 'W'},
    {"e", 0x12, 'e', 'E'},
    {"r", 0x13, 'r', 'R'},
    {"t", 0x14, 't', 'T'},
    {"y", 0x15, 'y', 'Y'},
    {"u", 0x16, 'u', 'U'},
    {"i", 0x17, 'i', 'I'},
    {"o", 0x18, 'o', 'O'},
    {"p", 0x19, 'p', 'P'},
    {"[", 0x1A, '[', '{'},
    {"]", 0x1B, ']', '}'},
    {"enter", 0x1C, 13, 13},
    {"a", 0x1E, 'a', 'A'},
    {"s", 0x1F, 's', 'S'},
    {"d", 0x20, 'd', 'D'},
    {"f", 0x21, 'f', 'F'},
    {"g", 0x22, 'g', 'G'},
    {"h", 0x23, 'h', 'H'},
    {"j", 0x24, 'j', 'J'},
    {"k", 0x25, 'k', 'K'},
    {"l", 0x26, 'l', 'L'},
    {";", 0x27, ';', ':'},
    {"'", 0x28, '\'', '"'},
    {"`", 0x29, '`', '~'},
    {"\\", 0x2B, '\\', '|'},
    {"z", 0x2C, 'z', 'Z'},
    {"x", 0x2D, 'x', 'X'},
    {"c", 0x2E, 'c', 'C'},
    {"v", 0x2F, 'v', 'V'},
    {"b", 0x30, 'b', 'B'},
    {"n", 0x31, 'n', 'N'},
    {"m", 0x32, 'm', 'M'},
    {",", 0x33, ',', '<'},
    {".", 0x34, '.', '>'},
    {"/", 0x35, '/', '?'},
    {"space", 0x39, ' ', ' '},
    {"102nd", 0x56, '\\', '|'},  // the extra key beside the left Shift
    // Function keys.
    {"f1", 0x3B, 0, 0},
    {"f2", 0x3C, 0, 0},
    {"f3", 0x3D, 0, 0},
    {"f4", 0x3E, 0, 0},
    {"f5", 0x3F, 0, 0},
    {"f6", 0x40, 0, 0},
    {"f7", 0x41, 0, 0},
    {"f8", 0x42, 0, 0},
    {"f9", 0x43, 0, 0},
    {"f10", 0x44, 0, 0},
    {"f11", 0x85, 0, 0},
    {"f12", 0x86, 0, 0},
    // The cursor block.
    {"ins", 0x52, 0, 0},
    {"home", 0x47, 0, 0},
    {"pgup", 0x49, 0, 0},
    {"del", 0x53, 0, 0},
    {"end", 0x4F, 0, 0},
    {"pgdn", 0x51, 0, 0},
    {"up", 0x48, 0, 0},
    {"left", 0x4B, 0, 0},
    {"down", 0x50, 0, 0},
    {"right", 0x4D, 0, 0},
    // The keypad: its digits and point with Num Lock, the cursor block without.
    {"kp/", 0x35, '/', '/'},
    {"kp*", 0x37, '*', '*'},
    {"kp-", 0x4A, '-', '-'},
    {"kp+", 0x4E, '+', '+'},
    {"kpenter", 0x1C, 13, 13},
    {"kp7", 0x47, '7', '7'},
    {"kp8", 0x48, '8', '8'},
    {"kp9", 0x49, '9', '9'},
    {"kp4", 0x4B, '4', '4'},
    {"kp5", 0x4C, '5', '5'},
    {"kp6", 0x4D, '6', '6'},
    {"kp1", 0x4F, '1', '1'},
    {"kp2", 0x50, '2', '2'},
    {"kp3", 0x51, '3', '3'},
    {"kp0", 0x52, '0', '0'},
    {"kp.", 0x53, '.', '.'},
};

bool IsFunctionKey(const PcKey& key) {
  // F1..F10 take the contiguous scans 0x3B..0x44; F11 and F12 sit apart at 0x85 and 0x86.
  return (key.scan >= 0x3B && key.scan <= 0x44) || key.scan == 0x85 || key.scan == 0x86;
}

bool IsKeypad(const PcKey& key) {
  return key.name.starts_with("kp");
}

bool IsCursorBlock(const PcKey& key) {
  return key.plain == 0 && !IsFunctionKey(key);
}

// F1..F10 and F11, F12: plain, with Shift, with Ctrl, with Alt.
uint8_t FunctionKeyScan(uint8_t plain, KeyModifiers mods) {
  const bool alt = mods.alt || mods.altGr;
  // Alt wins over Ctrl, and Ctrl over Shift. F1 (0x3B) gives 0x54 with Shift, 0x5E with Ctrl and
  // 0x68 with Alt.
  if (plain <= 0x44) {
    if (alt) return static_cast<uint8_t>(plain + 0x2D);
    if (mods.ctrl) return static_cast<uint8_t>(plain + 0x23);
    if (mods.shift) return static_cast<uint8_t>(plain + 0x19);
    return plain;
  }
  // F11 (0x85) gives 0x87, 0x89 or 0x8B; F12 gives 0x88, 0x8A or 0x8C.
  if (alt) return static_cast<uint8_t>(plain + 6);
  if (mods.ctrl) return static_cast<uint8_t>(plain + 4);
  if (mods.shift) return static_cast<uint8_t>(plain + 2);
  return plain;
}

}  // namespace

std::span<const PcKey> PcKeys() {
  return kKeys;
}

const PcKey* FindPcKey(std::string_view name) {
  for (const PcKey& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

bool SpecialKeystroke(const PcKey& key, KeyModifiers mods, char letter, Keystroke& out) {
  // Every special case keeps the key's own scan code, with ascii 0 unless set below.
  out = {0, key.scan};
  switch (key.plain) {
    case 13:
    case 27:
    case 8:
      out.ascii = key.plain;
      return true;
    case 9:
      out.ascii = mods.shift ? 0 : 9;
      return true;
    default:
      break;
  }
  if (IsFunctionKey(key)) {
    out.scan = FunctionKeyScan(key.scan, mods);
    return true;
  }
  if (IsCursorBlock(key)) return true;
  if (IsKeypad(key)) {
    const bool digitOrPoint = key.plain == '.' || (key.plain >= '0' && key.plain <= '9');
    // Keypad operators and Num Lock digits return false and fall to the typed character. kp5
    // returns false too. Keypad keys return here, before the Alt and Ctrl rules.
    return digitOrPoint && !mods.numLock && key.name != "kp5";
  }
  // Left Alt with a key of the main block gives only its scan code. (Right
  // Alt is left alone: it types characters on many layouts; so is the extra
  // key of non-US keyboards.)
  if (mods.alt && key.scan != 0x56) return true;
  // mods.alt can still be set here only for the 102nd key. `letter` comes from the host's layout,
  // so its 'c' gives control code 3.
  if (mods.ctrl && !mods.alt && !mods.altGr && letter >= 'a' && letter <= 'z') {
    out.ascii = static_cast<uint8_t>(letter - 'a' + 1);
    return true;
  }
  return false;
}

bool KeystrokeForChar(char c, Keystroke& out) {
  // The keystroke's ascii is c itself, so 'A' gives {'A', 0x1E}.
  if (c != '\t' && (c < ' ' || c > '~')) return false;
  for (const PcKey& key : kKeys) {
    // Keypad entries are skipped, so '7' always gets the main-block scan 0x08.
    if (IsKeypad(key)) break;
    if (key.plain == static_cast<uint8_t>(c) || key.shifted == static_cast<uint8_t>(c)) {
      out = {static_cast<uint8_t>(c), key.scan};
      return true;
    }
  }
  return false;
}

bool KeystrokeForName(std::string_view name, Keystroke& out) {
  // A lone space is refused; that key is named "space".
  if (name.size() == 1) return name[0] != ' ' && KeystrokeForChar(name[0], out);
  const PcKey* key = FindPcKey(name);
  if (key == nullptr) return false;
  // No modifiers are passed, so "kp7" gives {0, 0x47}. Other names, such as "kp+" or "102nd", give
  // the key's plain character.
  if (SpecialKeystroke(*key, {}, 0, out)) return true;
  out = {key->plain, key->scan};
  return true;
}

std::string KeystrokeName(Keystroke keystroke) {
  Keystroke k{};
  const char c = static_cast<char>(keystroke.ascii);
  // Both codes must match. A backslash with scan 0x56 fails here and is named "102nd" below.
  if (c != ' ' && KeystrokeForChar(c, k) && k.ascii == keystroke.ascii &&
      k.scan == keystroke.scan) {
    return std::string(1, c);
  }
  for (const PcKey& key : kKeys) {
    // {13, 0x1C} is named "enter", because that entry precedes "kpenter".
    if (key.name.size() > 1 && KeystrokeForName(key.name, k) && k.ascii == keystroke.ascii &&
        k.scan == keystroke.scan) {
      return std::string(key.name);
    }
  }
  return {};
}
