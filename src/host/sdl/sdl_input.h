// The window's input rules, apart from any window so that they can be tried
// with made-up events: what a run of SDL events means to the PC.
//  - A held key is one keystroke: the host's key repeat never reaches the game.
//  - The mouse moves by motion while the window holds it (a DOS mouse counts
//    motion, so the arrow answers at once at any limit the game sets);
//    otherwise the arrow goes to the place under the host pointer.
//  - Motion is summed until something else needs it delivered first (a press
//    lands where the arrow is) or the host hands it over, once a refresh.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/render/viewport.h"

namespace sdl_host {

struct InputAction {
  enum Kind {
    Key,               // a = ASCII, b = scan code
    MoveBy,            // a, b: motion in mouse units
    MoveTo,            // a, b: a place in mouse units
    Press,             // a = button (0 left, 1 right)
    ToggleFullscreen,  // Alt+Enter
    FreeMouse,         // Ctrl+F10: the player takes the mouse back
    TakeMouse,         // a click in the picture while the mouse was let go
    WindowChanged,     // resized, exposed, moved to another screen...
    FocusLost,
    FocusGained,
    Quit,  // the window was closed
  };
  Kind kind;
  int a = 0;
  int b = 0;
  bool operator==(const InputAction&) const = default;
};

struct InputRules {
  ViewRect view;          // the picture in the window, host pixels
  bool relative = false;  // the window holds the mouse: motion, not places
  bool mouseFreed = false;

  // Summed motion not yet handed over: relative in host pixels scaled to
  // units with the remainder kept, or the last place under the pointer.
  int64_t restX = 0, restY = 0;  // in units x view size (remainders)
  int pendingX = 0, pendingY = 0;
  bool pendingMove = false;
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
