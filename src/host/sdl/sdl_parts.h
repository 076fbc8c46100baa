// Pieces of the SDL2 host shared between its files.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "machine/keyboard.h"
#include "machine/machine.h"

namespace sdl_host {

// Keyboard: the PC key at a host key's position (nullptr for keys the PC did
// not have), the modifiers held, and the keystroke of a key that gives no
// text of its own (Enter, Escape, arrows, function keys, Ctrl+letter...).
// False for keys whose character comes through SDL_TEXTINPUT.
const PcKey* PcKeyFor(SDL_Scancode code);
KeyModifiers ModifiersOf(Uint16 mod);
bool SpecialKeystroke(const SDL_Keysym& key, Keystroke& out);

// The monotonic clock since the window opened, in ns (machine time follows
// it at the game's waits; the sound thread reads it directly).
int64_t RealNow();

// False on an X server with no window manager (none answers a request for
// full screen); true elsewhere and when it cannot be told.
bool HasWindowManager(SDL_Window* window);

// Sound: the device is optional; this does nothing without one.
void OpenSound();
void CloseSound();
void PlaySpeaker(const SpeakerEvent& event);

}  // namespace sdl_host
