// The window's input rules, fed made-up SDL events through the same seam the
// window uses (InputRules, then DeliverToMachine): no display needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/sdl_input.h"
#include "machine/fake_host.h"
#include "machine/machine.h"

namespace {

using sdl_host::InputAction;
using sdl_host::InputRules;

SDL_Event KeyDown(SDL_Scancode code, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event KeyUp(SDL_Scancode code) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event Text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  return e;
}

SDL_Event Motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event Click(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Focus(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// A 960 x 720 window: 1.5 host pixels a mouse unit across, 3.6 down.
InputRules Rules(bool relative) {
  InputRules rules;
  rules.view = {0, 0, 960, 720};
  rules.relative = relative;
  return rules;
}

std::vector<InputAction> Feed(InputRules& rules, const std::vector<SDL_Event>& events) {
  std::vector<InputAction> out;
  for (const SDL_Event& e : events) rules.Take(e, out);
  rules.Flush(out);
  return out;
}

std::string Keys(const std::vector<InputAction>& actions) {
  std::string keys;
  for (const InputAction& a : actions) {
    if (a.kind == InputAction::Key) keys += a.a == 13 ? '\n' : static_cast<char>(a.a);
  }
  return keys;
}

// A held key is one keystroke, however the host repeats it.
TEST(InputRules, AHeldKeyIsOneKeystroke) {
  const SDL_Scancode s = SDL_SCANCODE_S;
  const struct {
    const char* name;
    std::vector<SDL_Event> events;
    std::string keys;
  } cases[] = {
      {"SdlRepeats",
       {KeyDown(s), Text("s"), KeyDown(s, true), Text("s"), KeyDown(s, true), Text("s"), KeyUp(s)},
       "s"},
      {"PressesWithoutRelease",
       {KeyDown(s), Text("s"), KeyDown(s), Text("s"), KeyDown(s), Text("s")},
       "s"},
      {"PressReleasePress",
       {KeyDown(s), Text("s"), KeyUp(s), KeyDown(s), Text("s"), KeyUp(s)},
       "ss"},
      {"HeldEnter",
       {KeyDown(SDL_SCANCODE_RETURN), KeyDown(SDL_SCANCODE_RETURN, true),
        KeyDown(SDL_SCANCODE_RETURN, true)},
       "\n"},
      {"OtherKeyWhileHeld",
       {KeyDown(s), Text("s"), KeyDown(SDL_SCANCODE_P), Text("p"), KeyDown(s, true), Text("s")},
       "sp"},
      // A key let go in another window sends no release here.
      {"ReleasedElsewhere",
       {KeyDown(s), Text("s"), Focus(SDL_WINDOWEVENT_FOCUS_LOST),
        Focus(SDL_WINDOWEVENT_FOCUS_GAINED), KeyDown(s), Text("s")},
       "ss"},
  };
  for (const auto& c : cases) {
    InputRules rules = Rules(false);
    EXPECT_EQ(Keys(Feed(rules, c.events)), c.keys) << c.name;
  }
}

TEST(InputRules, HeldAltEnterSwitchesFullScreenOnceAndTypesNothing) {
  InputRules rules = Rules(false);
  const SDL_Event enter = KeyDown(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  const SDL_Event again = KeyDown(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  const auto actions = Feed(rules, {enter, Text("\r"), again, again});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, InputAction::ToggleFullscreen);
}

// Motion of one refresh becomes one move; slow motion is never lost.
TEST(InputRules, MotionIsSummedIntoOneMove) {
  InputRules rules = Rules(true);
  std::vector<SDL_Event> events(10, Motion(0, 0, 3, 0));  // 30 host pixels right
  events.push_back(Motion(0, 0, 0, -36));                 // 10 units up
  EXPECT_EQ(Feed(rules, events), (std::vector<InputAction>{{InputAction::MoveBy, 20, -10}}));

  // One host pixel at a time: two units for every three pixels, across flushes.
  int moved = 0;
  for (int i = 0; i < 9; ++i) {
    for (const InputAction& a : Feed(rules, {Motion(0, 0, 1, 0)})) moved += a.a;
  }
  EXPECT_EQ(moved, 6);
  for (int i = 0; i < 9; ++i) {
    for (const InputAction& a : Feed(rules, {Motion(0, 0, -1, 0)})) moved += a.a;
  }
  EXPECT_EQ(moved, 0);

  // Without the hold, the place under the pointer; only the last one counts.
  InputRules free = Rules(false);
  EXPECT_EQ(Feed(free, {Motion(15, 36, 0, 0), Motion(30, 72, 0, 0), Motion(150, 360, 0, 0)}),
            (std::vector<InputAction>{{InputAction::MoveTo, 100, 100}}));
}

TEST(InputRules, APressLandsAfterTheMotionBeforeIt) {
  InputRules rules = Rules(true);
  const auto actions =
      Feed(rules, {Motion(0, 0, 15, 0), Motion(0, 0, 15, 0), Click(0, 0), Motion(0, 0, 3, 0)});
  EXPECT_EQ(actions, (std::vector<InputAction>{{InputAction::MoveBy, 20, 0},
                                               {InputAction::Press, 0},
                                               {InputAction::MoveBy, 2, 0}}));
}

TEST(InputRules, CtrlF10FreesTheMouseAndTheNextClickTakesItBack) {
  InputRules rules = Rules(true);
  const auto freed = Feed(rules, {KeyDown(SDL_SCANCODE_F10, false, KMOD_LCTRL)});
  EXPECT_EQ(freed, (std::vector<InputAction>{{InputAction::FreeMouse}}));
  EXPECT_TRUE(rules.mouseFreed);
  rules.relative = false;  // the window lets the mouse go
  const auto back = Feed(rules, {Click(480, 360)});
  EXPECT_EQ(back,
            (std::vector<InputAction>{{InputAction::MoveTo, 320, 100}, {InputAction::TakeMouse}}));
  EXPECT_FALSE(rules.mouseFreed);
  EXPECT_EQ(Feed(rules, {Click(480, 360)}).back(), (InputAction{InputAction::Press, 0}));
}

// The game confines its arrow; pushed past a limit and back, the arrow
// moves back at once (no dead zone), as a DOS mouse does.
class ArrowAtTheLimits : public fake::MachineTest {};

TEST_F(ArrowAtTheLimits, MovesBackAtOnce) {
  MouseSetLimits(8, 6, 608, 196);  // the board and the bar
  MouseSetPosition(200, 100);
  struct Step {
    int dx, dy;  // host pixels
    int x, y;    // the arrow after it, mouse units
  };
  const Step steps[] = {
      {3000, 0, 608, 100},    // far past the right limit
      {-90, 0, 548, 100},     // back 60 units: moves at once
      {0, -3600, 548, 6},     // past the top
      {0, 36, 548, 16},       // down 10 units
      {-3000, 3600, 8, 196},  // past the bottom-left corner
      {3, -3, 10, 196},       // two units right; not yet a unit up
      {0, -1, 10, 195},
  };
  InputRules rules = Rules(true);
  for (const Step& s : steps) {
    std::vector<InputAction> out;
    rules.Take(Motion(0, 0, s.dx, s.dy), out);
    rules.Flush(out);
    sdl_host::DeliverToMachine(out);
    EXPECT_EQ(M.mouseX, s.x) << s.dx << "," << s.dy;
    EXPECT_EQ(M.mouseY, s.y) << s.dx << "," << s.dy;
  }
  // A click lands where the arrow is.
  std::vector<InputAction> out;
  rules.Take(Click(900, 10), out);
  EXPECT_TRUE(sdl_host::DeliverToMachine(out));
  EXPECT_EQ(M.leftPresses, 1);
  EXPECT_EQ(M.mouseX, 10);
  EXPECT_EQ(M.mouseY, 195);
}

TEST_F(ArrowAtTheLimits, KeystrokesReachTheKeyboardBufferOnce) {
  InputRules rules = Rules(false);
  sdl_host::DeliverToMachine(
      Feed(rules, {KeyDown(SDL_SCANCODE_S), Text("s"), KeyDown(SDL_SCANCODE_S, true), Text("s"),
                   KeyUp(SDL_SCANCODE_S)}));
  ASSERT_EQ(M.keys.size(), 1u);
  EXPECT_EQ(M.keys.front().ascii, 's');
  EXPECT_EQ(M.keys.front().scan, 0x1F);
}

}  // namespace
