// Pieces of the SDL2 host shared between its files.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl_host {

// Keyboard: the PC's keystroke for a key that gives no text of its own
// (Enter, Escape, arrows, function keys, Ctrl+letter...). False for keys whose
// character comes through SDL_TEXTINPUT, and for keys the PC did not have.
bool SpecialKeystroke(const SDL_Keysym& key, uint8_t& ascii, uint8_t& scan);
// The PC scan code of the key that types a printable ASCII character on a US
// keyboard (0 if none), for text that arrives without its key.
uint8_t ScanCodeForCharacter(char c);
// The PC scan code of a key by its position; 0 for keys the PC did not have.
uint8_t PcScanCode(SDL_Scancode code);

// The monotonic clock since the window opened, in ns (machine time follows
// it at the game's waits; the sound thread reads it directly).
int64_t RealNow();

// False on an X server with no window manager (none answers a request for
// full screen); true elsewhere and when it cannot be told.
bool HasWindowManager(SDL_Window* window);

// Sound: the device is optional; these do nothing without one.
void OpenSound();
void CloseSound();
void SoundQueued(int64_t start, int frequency, int periods);
void SoundSilenced(int64_t at);

}  // namespace sdl_host
