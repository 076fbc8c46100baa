#include "host/sdl/sdl_input.h"

#include "host/sdl/sdl_parts.h"
#include "machine/machine.h"

namespace sdl_host {

void InputRules::DropMotion() {
  pendingPlace = false;
}

void InputRules::ExpectWarp(int x, int y) {
  warpPending = true;
  warpX = x;
  warpY = y;
}

void InputRules::Flush(std::vector<InputAction>& out) {
  if (pendingPlace) out.push_back({InputAction::MoveTo, placeX, placeY});
  pendingPlace = false;
}

namespace {

bool IsEnter(SDL_Scancode code) {
  return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

void InputRules::Take(const SDL_Event& event, std::vector<InputAction>& out) {
  switch (event.type) {
    case SDL_QUIT:
      Flush(out);
      out.push_back({InputAction::Quit});
      return;
    case SDL_MOUSEMOTION: {
      if (warpPending && event.motion.x == warpX && event.motion.y == warpY) {
        warpPending = false;  // our own warp coming back: the arrow is already there
        return;
      }
      warpPending = false;
      const ViewPoint p = WindowToMouse(view, event.motion.x, event.motion.y);
      pendingPlace = true;
      placeX = p.x;
      placeY = p.y;
      return;
    }
    case SDL_MOUSEBUTTONDOWN: {
      const uint8_t button = event.button.button;
      if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) return;
      const ViewPoint p = WindowToMouse(view, event.button.x, event.button.y);
      pendingPlace = true;
      placeX = p.x;
      placeY = p.y;
      warpPending = false;
      Flush(out);  // the press lands where the arrow is by then
      // A finger has no buttons to choose from: where the game waits for
      // any key, a tap is that key, as on the page.
      if (event.button.which == SDL_TOUCH_MOUSEID && M.awaitedKeys == "*") {
        Keystroke space{};
        KeystrokeForName("space", space);
        out.push_back({InputAction::Key, space.ascii, space.scan});
        return;
      }
      if (mouseFreed) {
        // The click that takes the mouse back is not a press in the game.
        mouseFreed = false;
        out.push_back({InputAction::TakeMouse});
        return;
      }
      out.push_back({InputAction::Press, button == SDL_BUTTON_LEFT ? 0 : 1});
      return;
    }
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      // The host repeats a held key; the PC's game gets one keystroke.
      const bool fresh = event.key.repeat == 0 && !keyDown[key.scancode];
      keyDown[key.scancode] = true;
      textAllowed = fresh;
      if (!fresh) return;
      if (IsEnter(key.scancode) && (key.mod & KMOD_ALT)) {
        textAllowed = false;
        out.push_back({InputAction::ToggleFullscreen});
        return;
      }
      if (key.scancode == SDL_SCANCODE_F10 && (key.mod & KMOD_CTRL)) {
        textAllowed = false;
        mouseFreed = true;
        DropMotion();
        out.push_back({InputAction::FreeMouse});
        return;
      }
      Keystroke keystroke{};
      if (SpecialKeystroke(key, keystroke)) {
        Flush(out);
        textAllowed = false;
        out.push_back({InputAction::Key, keystroke.ascii, keystroke.scan});
        return;
      }
      const PcKey* pc = PcKeyFor(key.scancode);
      pendingScan = pc != nullptr ? pc->scan : 0;
      return;
    }
    case SDL_KEYUP:
      keyDown[event.key.keysym.scancode] = false;
      return;
    case SDL_TEXTINPUT: {
      // Left Alt makes a keystroke of its own (SpecialKeystroke); some
      // systems send the letter as text as well.
      if (!textAllowed || (SDL_GetModState() & KMOD_LALT)) return;
      Flush(out);
      for (const char* p = event.text.text; *p != '\0'; ++p) {
        const char c = *p;
        if (c < 32 || c > 126) continue;  // the game reads ASCII only
        Keystroke keystroke{static_cast<uint8_t>(c), 0};
        if (pendingScan != 0 && p[1] == '\0') {
          keystroke.scan = pendingScan;
        } else {
          KeystrokeForChar(c, keystroke);
        }
        out.push_back({InputAction::Key, keystroke.ascii, keystroke.scan});
      }
      pendingScan = 0;
      return;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys let go elsewhere send no release here.
          for (bool& down : keyDown) down = false;
          DropMotion();
          out.push_back({InputAction::FocusLost});
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.push_back({InputAction::FocusGained});
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          out.push_back({InputAction::Hidden});
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          out.push_back({InputAction::Shown});
          out.push_back({InputAction::WindowChanged});
          return;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
          return;
        default:
          out.push_back({InputAction::WindowChanged});
          return;
      }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      out.push_back({InputAction::WindowChanged});
      return;
    default:
      return;
  }
}

bool DeliverToMachine(const std::vector<InputAction>& actions) {
  bool input = false;
  const int64_t now = Now();
  for (const InputAction& a : actions) {
    switch (a.kind) {
      case InputAction::Key:
        QueueKey(now, {static_cast<uint8_t>(a.a), static_cast<uint8_t>(a.b)});
        input = true;
        break;
      case InputAction::MoveTo:
        QueueMove(now, a.a, a.b);
        break;
      case InputAction::Press:
        QueuePress(now, a.a);
        input = true;
        break;
      default:
        break;
    }
  }
  return input;
}

}  // namespace sdl_host
