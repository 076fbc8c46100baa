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

// The monotonic clock since the window opened, less the time the player
// was away, in ns (machine time follows it at the game's waits; the sound
// thread reads it directly). It stands still while the player is away.
int64_t RealNow();

// False on an X server with no window manager (none answers a request for
// full screen); true elsewhere and when it cannot be told.
bool HasWindowManager(SDL_Window* window);

// Sound: the device is optional; this does nothing without one. Between
// sounds the device rests (closed: a paused SDL device still runs its
// thread); the next sound opens it again in time to be heard whole.
void OpenSound();
void CloseSound();
void PlaySpeaker(const SpeakerEvent& event);
// RealNow time from which the device may rest (INT64_MAX: not while it
// sounds, or when it rests already); RestSound closes it, when quiet or
// at once when `now` is true (the player left), WakeSound opens it again
// when a sound came meanwhile or something is still to sound (called once
// the picture is shown, before each sleep).
int64_t SoundRestsAt();
void RestSound(bool now = true);
void WakeSound();

}  // namespace sdl_host
