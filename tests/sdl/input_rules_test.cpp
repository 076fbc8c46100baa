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
InputRules Rules() {
  InputRules rules;
  rules.view = {0, 0, 960, 720};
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
    InputRules rules = Rules();
    EXPECT_EQ(Keys(Feed(rules, c.events)), c.keys) << c.name;
  }
}

TEST(InputRules, HeldAltEnterSwitchesFullScreenOnceAndTypesNothing) {
  InputRules rules = Rules();
  const SDL_Event enter = KeyDown(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  const SDL_Event again = KeyDown(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  const auto actions = Feed(rules, {enter, Text("\r"), again, again});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, InputAction::ToggleFullscreen);
}

// Motion of one refresh becomes one move: the last place under the
// pointer, whatever device put it there (a mouse, a tablet, a warp).
TEST(InputRules, MotionIsTheLastPlace) {
  InputRules rules = Rules();
  EXPECT_EQ(Feed(rules, {Motion(15, 36, 0, 0), Motion(30, 72, 0, 0), Motion(150, 360, 0, 0)}),
            (std::vector<InputAction>{{InputAction::MoveTo, 100, 100}}));
  // Outside the picture: the nearest place on its edge.
  EXPECT_EQ(Feed(rules, {Motion(-40, 900, 0, 0)}),
            (std::vector<InputAction>{{InputAction::MoveTo, 0, 199}}));
  // Our own warp coming back is no move of the hand.
  rules.ExpectWarp(300, 300);
  EXPECT_TRUE(Feed(rules, {Motion(300, 300, 0, 0)}).empty());
}

// A press lands where it was made, after the motion before it.
TEST(InputRules, APressLandsAfterTheMotionBeforeIt) {
  InputRules rules = Rules();
  const auto actions = Feed(rules, {Motion(15, 36, 0, 0), Click(30, 72), Motion(45, 108, 0, 0)});
  EXPECT_EQ(actions, (std::vector<InputAction>{{InputAction::MoveTo, 20, 20},
                                               {InputAction::Press, 0},
                                               {InputAction::MoveTo, 30, 30}}));
}

TEST(InputRules, CtrlF10FreesTheMouseAndTheNextClickTakesItBack) {
  InputRules rules = Rules();
  const auto freed = Feed(rules, {KeyDown(SDL_SCANCODE_F10, false, KMOD_LCTRL)});
  EXPECT_EQ(freed, (std::vector<InputAction>{{InputAction::FreeMouse}}));
  EXPECT_TRUE(rules.mouseFreed);
  const auto back = Feed(rules, {Click(480, 360)});
  EXPECT_EQ(back,
            (std::vector<InputAction>{{InputAction::MoveTo, 320, 100}, {InputAction::TakeMouse}}));
  EXPECT_FALSE(rules.mouseFreed);
  EXPECT_EQ(Feed(rules, {Click(480, 360)}).back(), (InputAction{InputAction::Press, 0}));
}

// The game confines its arrow; pushed past a limit and back, the arrow
// moves back at once (no dead zone), as a DOS mouse does: the window puts
// its pointer back on the arrow wherever the limits held it (the host's
// FollowGamePointer), so a mouse's next motion starts from the arrow. A
// tablet or a touch screen gives places: the arrow goes there, held inside
// the limits, with no hold on the hand.
class ArrowAtTheLimits : public fake::MachineTest {};

TEST_F(ArrowAtTheLimits, MovesBackAtOnce) {
  MouseSetLimits(8, 6, 608, 196);  // the board and the bar
  MouseSetPosition(200, 100);
  InputRules rules = Rules();
  ViewPoint pointer = MouseToWindow(rules.view, M.mouseX, M.mouseY);
  struct Step {
    bool absolute;  // a place (tablet, touch) or motion (a mouse) in host pixels
    int x, y;
    int arrowX, arrowY;  // mouse units
  } const steps[] = {
      {false, 3000, 0, 608, 100},   // a mouse far past the right limit
      {false, -90, 0, 548, 100},    // back 60 units: moves at once
      {false, 0, -3600, 548, 6},    // past the top
      {false, 0, 36, 548, 16},      // down 10 units
      {true, 1, 1, 8, 6},           // a tablet at the window's corner: held at the limits
      {true, 600, 360, 400, 100},   // and anywhere inside at once
      {true, 700, 719, 467, 196},   // the bottom edge: no dead zone either way
      {false, -3, 3600, 465, 196},  // a mouse again, from the arrow
      {false, 0, -36, 465, 186},
  };
  for (const Step& s : steps) {
    const ViewPoint to =
        s.absolute ? ViewPoint{s.x, s.y} : ViewPoint{pointer.x + s.x, pointer.y + s.y};
    std::vector<InputAction> out;
    rules.Take(Motion(to.x, to.y, 0, 0), out);
    rules.Flush(out);
    sdl_host::DeliverToMachine(out);
    EXPECT_EQ(M.mouseX, s.arrowX) << s.x << "," << s.y;
    EXPECT_EQ(M.mouseY, s.arrowY) << s.x << "," << s.y;
    pointer = to;
    if (out.back().a != M.mouseX || out.back().b != M.mouseY) {
      pointer = MouseToWindow(rules.view, M.mouseX, M.mouseY);  // put back on the arrow
    }
  }
  // A click lands where it is made.
  std::vector<InputAction> out;
  rules.Take(Click(600, 360), out);
  EXPECT_TRUE(sdl_host::DeliverToMachine(out));
  EXPECT_EQ(M.leftPresses, 1);
  EXPECT_EQ(M.mouseX, 400);
  EXPECT_EQ(M.mouseY, 100);
}

// A finger has no buttons: where the game waits for any key a tap is that
// key, elsewhere a click where it landed, as on the page.
TEST_F(ArrowAtTheLimits, ATapIsAKeyWhereAnyKeyWillDo) {
  SDL_Event tap = Click(600, 360);
  tap.button.which = SDL_TOUCH_MOUSEID;
  struct {
    const char* awaited;
    bool key;
  } const cases[] = {{"*", true}, {"", false}, {"YN", false}};
  for (const auto& c : cases) {
    M.awaitedKeys = c.awaited;
    InputRules rules = Rules();
    const auto actions = Feed(rules, {tap});
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().kind, c.key ? InputAction::Key : InputAction::Press) << c.awaited;
    if (c.key) {
      EXPECT_EQ(actions.back().a, ' ');
    }
  }
  M.awaitedKeys.clear();
  InputRules rules = Rules();
  EXPECT_EQ(Feed(rules, {Click(600, 360)}).back().kind,
            InputAction::Press);  // a mouse stays a mouse
}

TEST_F(ArrowAtTheLimits, KeystrokesReachTheKeyboardBufferOnce) {
  InputRules rules = Rules();
  sdl_host::DeliverToMachine(
      Feed(rules, {KeyDown(SDL_SCANCODE_S), Text("s"), KeyDown(SDL_SCANCODE_S, true), Text("s"),
                   KeyUp(SDL_SCANCODE_S)}));
  ASSERT_EQ(M.keys.size(), 1u);
  EXPECT_EQ(M.keys.front().ascii, 's');
  EXPECT_EQ(M.keys.front().scan, 0x1F);
}

}  // namespace
