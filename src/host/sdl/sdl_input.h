// The window's input rules, apart from any window so that they can be tried
// with made-up events: what a run of SDL events means to the PC.
//  - A held key is one keystroke: the host's key repeat never reaches the game.
//  - The arrow goes to the place under the host pointer, whatever moves it
//    (a mouse, a tablet, a pen, a touch screen, a VNC viewer, a warp): every
//    event is a place. Where the game's limits hold the arrow back, the host
//    puts its pointer back on the arrow, so a mouse's next motion starts
//    from the arrow (no dead zone) and a tablet's next place simply wins.
//  - Only the last place counts until something else needs it delivered
//    first (a press lands where the arrow is) or the host hands it over,
//    once a refresh.
//  - A tap on a touch screen is a click, or a key where the game waits for
//    any key (Machine::awaitedKeys), as on the page.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/render/viewport.h"

namespace sdl_host {

struct InputAction {
  enum Kind {
    Key,               // a = ASCII, b = scan code
    MoveTo,            // a, b: a place in mouse units (not yet held inside the limits)
    Press,             // a = button (0 left, 1 right)
    ToggleFullscreen,  // Alt+Enter
    FreeMouse,         // Ctrl+F10: the player takes the mouse back
    TakeMouse,         // a click in the picture while the mouse was let go
    WindowChanged,     // resized, exposed, moved to another screen...
    FocusLost,
    FocusGained,
    Hidden,  // minimised or unmapped
    Shown,   // restored
    Quit,    // the window was closed
  };
  Kind kind;
  int a = 0;
  int b = 0;
  bool operator==(const InputAction&) const = default;
};

struct InputRules {
  ViewRect view;  // the picture in the window, host pixels
  bool mouseFreed = false;

  // The last place under the pointer, not yet handed over.
  bool pendingPlace = false;
  int placeX = 0, placeY = 0;

  // Our own warp of the host pointer, whose echo is not a move of the hand.
  bool warpPending = false;
  int warpX = 0, warpY = 0;

  bool keyDown[SDL_NUM_SCANCODES] = {};
  bool textAllowed = true;  // the text that follows a fresh key press
  uint8_t pendingScan = 0;  // the scan code of the key whose text is on its way

  // Takes one event; appends what it means to `out`.
  void Take(const SDL_Event& event, std::vector<InputAction>& out);
  // Hands over the motion kept back, as one move.
  void Flush(std::vector<InputAction>& out);
  // The host pointer is being put at (x, y) by the host itself.
  void ExpectWarp(int x, int y);
  // Motion summed so far is dropped (the mode changed under it).
  void DropMotion();
};

// Hands the PC's part of `actions` (keystrokes, motion, presses) to the
// machine, in order. True when a keystroke or a press was among them.
bool DeliverToMachine(const std::vector<InputAction>& actions);

}  // namespace sdl_host
