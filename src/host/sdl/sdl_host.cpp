// The SDL2 host: machine time from the monotonic clock, a window showing
// the screen, input fed into the machine while the game waits or polls.
//
// Cost is kept at the floor: the picture is drawn by the processor straight
// into the window's own pixels (no graphics driver stack is loaded for a
// 320 x 200 picture), only the parts that changed, at most once a display
// refresh; between inputs the program sleeps until the next event or the
// next moment the machine needs, and events that come in a stream (mouse
// motion) are gathered and handled once a refresh.
#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/render/presenter.h"
#include "host/render/scale.h"
#include "host/render/viewport.h"
#include "host/sdl/end_signals.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_parts.h"
#include "host/sdl/sdl_replay.h"
#include "machine/machine.h"
#include "sitting/recording.h"
#include "window_icon.h"

namespace sdl_host {
namespace {

constexpr int kPictureW = 320;  // the 4:3 picture at scale 1
constexpr int kPictureH = 240;
constexpr int kDefaultScale = 3;
// The window holds the mouse while the game shows its arrow, and a little
// after it hid it (it hides the arrow around its own drawing).
constexpr int64_t kHoldAfterArrowNs = kNsPerSecond;

using Clock = std::chrono::steady_clock;
Clock::time_point clockStart = Clock::now();
// The clock machine time follows stands still while the player is away
// (the window minimised or another window focused), as a PC on standby:
// the level clock, the tunes and the title animation wait, and go on where
// they stopped. The sound thread reads it too.
std::atomic<int64_t> awayTotalNs{0};
std::atomic<int64_t> awaySinceNs{-1};  // steady time the player left; -1: here
bool keepRunning = false;              // --keep-running: the clock runs on regardless
bool minimised = false;
bool replayGiven = false;  // --replay: the title says so, and after it that scores are not kept

bool Away() {
  return awaySinceNs.load() >= 0;
}

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - clockStart).count();
}
// Machine time moves only while the game waits or polls, by the same rule as
// the runner's virtual time, and follows the monotonic clock without ever
// running ahead of it. So the game computes between two moments exactly as
// a replay of the sitting will, and a recording replays exactly.
int64_t machineNow = 0;

SDL_Window* window = nullptr;
bool focused = true;
bool bareX = false;  // an X server with no window manager
bool fakeFullscreen = false;
SDL_Rect windowedPlace{};

int64_t framePeriodNs = kNsPerSecond / 60;
int64_t nextPresentAt = 0;
int64_t nextEventLook = 0;  // events that come sooner wait for this refresh

Presenter presenter;
bool windowChanged = true;  // the window must be drawn whole
AxisTaps tapsX, tapsY;
ViewRect drawnView;
SDL_Surface* canvas = nullptr;  // only when the window's pixels are not 32-bit RGB

InputRules rules;
std::vector<InputAction> actions;
int64_t lastArrowNs = INT64_MIN / 2;
bool holding = false;
int fedMouseX = -1, fedMouseY = -1;  // the pointer as last set from the host

ViewRect WindowView() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return FitPicture(w, h);
}

bool DirectPixels(const SDL_Surface* s) {
  return s->format->BytesPerPixel == 4 && (s->format->format == SDL_PIXELFORMAT_RGB888 ||
                                           s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// Draws the presenter's frame into the window: everything after a change
// of the window or the screen mode, otherwise only the parts that changed
// since the frame before. False when it could not be drawn.
bool Present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  const Picture& frame = presenter.Frame();
  const Picture& before = presenter.Before();
  const bool sameShape = frame.width == before.width && frame.height == before.height;
  const ViewRect view = FitPicture(surface->w, surface->h);
  const bool full = windowChanged || !sameShape || !(view == drawnView);
  std::vector<Span> spans;
  if (full) {
    tapsX = AreaTaps(frame.width, view.w);
    tapsY = AreaTaps(frame.height, view.h);
    drawnView = view;
    spans.push_back({0, 0, frame.width, frame.height});
  } else {
    spans = presenter.ChangedParts();
    if (spans.empty()) return true;
  }
  SDL_Surface* target = surface;
  if (!DirectPixels(surface)) {
    if (canvas == nullptr || canvas->w != surface->w || canvas->h != surface->h) {
      if (canvas != nullptr) SDL_FreeSurface(canvas);
      canvas =
          SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (canvas == nullptr) return false;
    }
    target = canvas;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  if (full) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  std::vector<SDL_Rect> rects;
  uint8_t* origin = static_cast<uint8_t*>(target->pixels) +
                    static_cast<ptrdiff_t>(view.y) * target->pitch + view.x * 4;
  for (const Span& s : spans) {
    Span out{};
    TargetSpan(tapsX, s.x0, s.x1, out.x0, out.x1);
    TargetSpan(tapsY, s.y0, s.y1, out.y0, out.y1);
    if (out.x1 <= out.x0 || out.y1 <= out.y0) continue;
    ScaleInto(frame.argb.data(), tapsX, tapsY, out, origin, target->pitch);
    rects.push_back({view.x + out.x0, view.y + out.y0, out.x1 - out.x0, out.y1 - out.y0});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (full) rects.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  if (target != surface) {
    for (SDL_Rect r : rects) SDL_BlitSurface(target, &r, surface, &r);
  }
  SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  return true;
}

// Shows the screen if it changed and a refresh has passed since the last
// picture. Returns when it next needs to be looked at (INT64_MAX: not
// before something changes).
int64_t Show(int64_t now) {
  if (!windowChanged && !presenter.Due(now)) return presenter.NextTurn(now);
  if (now < nextPresentAt && !Away()) return nextPresentAt;
  if (presenter.Take(now) || windowChanged) {
    // A frame that could not be drawn leaves the window to be drawn whole.
    windowChanged = !Present();
    nextPresentAt = now + framePeriodNs;
  }
  return presenter.NextTurn(now);
}

// The player left (focus gone, window minimised) or came back.
void UpdateAway() {
  const bool away = !keepRunning && (!focused || minimised);
  if (away == Away()) return;
  const int64_t steady = SteadyNs();
  if (away) {
    awaySinceNs = steady;
    RestSound();
  } else {
    awayTotalNs += steady - awaySinceNs.load();
    awaySinceNs = -1;
    WakeSound();  // a tune cut off by the pause goes on
  }
}

void SetTitle() {
  std::string title = "Tarven Rolf";
  if (Replaying()) {
    title += " - replay";
  } else if (replayGiven) {
    title += " - after the replay: scores from here are not kept";
  }
  if (Away()) {
    title += " - paused";
  } else if (holding) {
    title += " - Ctrl+F10 frees the mouse";
  } else if (rules.mouseFreed && M.graphicsActive) {
    title += " - click in the picture to play with the mouse";
  }
  if (title != SDL_GetWindowTitle(window)) SDL_SetWindowTitle(window, title.c_str());
}

// The window holds the mouse while the game shows its arrow and the player
// has not freed it: the host pointer is kept on the arrow wherever the
// game's limits stop it, as a DOS mouse driver kept its pointer.
void UpdateHold(int64_t now) {
  if (M.graphicsActive && M.pointerVisibility == 0) lastArrowNs = now;
  holding =
      focused && !rules.mouseFreed && M.graphicsActive && now - lastArrowNs < kHoldAfterArrowNs;
  SetTitle();
}

// Whether the host pointer is over the picture (not over the black bars
// beside or above it, nor outside the window).
bool InsideView() {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const ViewRect& v = rules.view;
  return SDL_GetMouseFocus() == window && x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
}

int64_t HoldEnds() {
  return holding ? lastArrowNs + kHoldAfterArrowNs : INT64_MAX;
}

// When the arrow is not where the host pointer is (the game put it
// somewhere, or its limits stopped it), the host pointer follows: so the
// next small move of the hand starts from where the player sees the arrow,
// and a hand pushed past a limit moves the arrow again at once on the way
// back. A tablet's or a touch screen's next place simply wins.
void FollowGamePointer() {
  if (M.mouseX == fedMouseX && M.mouseY == fedMouseY) return;
  fedMouseX = M.mouseX;
  fedMouseY = M.mouseY;
  if (!M.graphicsActive || Away()) return;
  if (!holding && SDL_GetMouseFocus() != window) return;
  const ViewPoint to = MouseToWindow(rules.view, M.mouseX, M.mouseY);
  rules.ExpectWarp(to.x, to.y);
  SDL_WarpMouseInWindow(window, to.x, to.y);
}

bool IsFullscreen() {
  return fakeFullscreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// X with no window manager cannot be asked for full screen: nobody answers,
// and SDL would believe the window had grown. There the window itself is
// made borderless and laid over the whole screen.
void SetFullscreen(bool full) {
  windowChanged = true;
  if (!bareX) {
    SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (full == fakeFullscreen) return;
  if (full) {
    SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
    SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &screen) != 0) return;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    SDL_RaiseWindow(window);
  } else {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
    SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
  }
  fakeFullscreen = full;
}

// Takes every waiting event into the machine. True when a keystroke or a
// mouse press was delivered: what a wait for input waits for.
bool Pump(int64_t now) {
  if (const int signal = CaughtEndSignal()) throw ProgramEnd{128 + signal};
  actions.clear();
  rules.view = WindowView();
  SDL_Event event;
  while (SDL_PollEvent(&event)) rules.Take(event, actions);
  rules.Flush(actions);
  if (Replaying() || Away()) {
    // A replay's input only, until it ends; the window's own keys still work.
    // Nothing reaches the game while the player is away.
    std::erase_if(actions, [](const InputAction& a) {
      return a.kind == InputAction::Key || a.kind == InputAction::MoveTo ||
             a.kind == InputAction::Press;
    });
  }
  const bool input = DeliverToMachine(actions);
  bool moved = false;
  for (const InputAction& a : actions) {
    switch (a.kind) {
      case InputAction::MoveTo:
        // The place asked for: if the limits held the arrow back, the host
        // pointer is put back on it below.
        fedMouseX = a.a;
        fedMouseY = a.b;
        moved = true;
        break;
      case InputAction::ToggleFullscreen:
        SetFullscreen(!IsFullscreen());
        break;
      case InputAction::WindowChanged:
        windowChanged = true;
        break;
      case InputAction::FocusLost:
        focused = false;
        break;
      case InputAction::FocusGained:
        focused = true;
        minimised = false;
        windowChanged = true;
        break;
      case InputAction::Hidden:
        minimised = true;
        break;
      case InputAction::Shown:
        minimised = false;
        break;
      case InputAction::Quit:
        // Closing the window ends the program, whatever it was doing.
        recording::Finish("the window was closed", false);
        throw ProgramEnd{0};
      default:
        break;  // the machine's part went above; the mouse's hold follows rules.mouseFreed
    }
  }
  UpdateAway();
  if (RealNow() >= SoundRestsAt()) RestSound(false);
  UpdateHold(now);
  if (moved && holding && !InsideView()) fedMouseX = -1;  // off the picture: back onto it
  FollowGamePointer();
  return input;
}

// Sleeps until `until` or the next event. Events that follow one another
// closely (a moving mouse sends one every few milliseconds) are gathered:
// after an event the next ones are looked at a refresh later, all together.
void SleepUntil(int64_t until) {
  if (Away()) {
    // Machine time stands still: only an event (or a signal, looked at
    // each second) can bring the player back.
    SDL_WaitEventTimeout(nullptr, 1000);
    return;
  }
  WakeSound();  // a sound of this moment, now that its picture is shown
  until = std::min(until, SoundRestsAt());
  int64_t now = RealNow();
  if (now >= until) return;
  if (now < nextEventLook) {
    const int64_t blind = std::min(until, nextEventLook);
    std::this_thread::sleep_for(std::chrono::nanoseconds(blind - now));
    now = RealNow();
    if (now >= until || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  }
  const int64_t ms = std::clamp<int64_t>((until - now + 999'999) / 1'000'000, 1, 1000);
  if (SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) != 0) {
    nextEventLook = RealNow() + framePeriodNs;
  }
}

// The art's icon in the title bar and the task bar (_NET_WM_ICON on X).
void SetWindowIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSide, kWindowIconSide, 32,
      kWindowIconSide * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

bool HasValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool Open(const WindowOptions& options, std::string& error) {
  const bool driverChosen = HasValue("SDL_VIDEODRIVER");
#if defined(__unix__) && !defined(__APPLE__)
  // Without a display SDL would fall back to an invisible window.
  if (!driverChosen && !HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) {
    error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
#endif
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's pixels are written by the processor and sent with shared
  // memory; a texture through OpenGL would load the whole graphics driver
  // stack (on a machine without a graphics card, a software GPU of some
  // 70 MB) for a 320 x 200 picture. SDL_FRAMEBUFFER_ACCELERATION=1 in the
  // environment goes through the graphics card instead.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // On X, a window of the screen's own TrueColor visual, as other programs
  // use (SDL prefers DirectColor for gamma ramps the game never sets, and
  // screen grabbers then read the screen in another layout).
  SDL_setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 0);
  CatchEndSignals();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    error = "no display to open a window on";
    SDL_Quit();
    return false;
  }
  int scale = options.scale == 0 ? kDefaultScale : options.scale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int asked = scale;
    while (scale > 1 && (kPictureW * scale > usable.w || kPictureH * scale > usable.h)) --scale;
    if (options.scale != 0 && scale != asked) {
      std::fprintf(stderr,
                   "tarven: a window of scale %d does not fit the screen (%d x %d): scale %d\n",
                   asked, usable.w, usable.h, scale);
    }
  }
  window = SDL_CreateWindow("Tarven Rolf", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kPictureW * scale, kPictureH * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(window, kPictureW, kPictureH);
  SetWindowIcon();
  keepRunning = options.keepRunning;
  replayGiven = options.replay;
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) {
    framePeriodNs = kNsPerSecond / mode.refresh_rate;
  }
  bareX = driver == "x11" && !HasWindowManager(window);
  if (options.fullscreen) SetFullscreen(true);
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own arrow
  SDL_StartTextInput();
  rules.view = WindowView();
  clockStart = Clock::now();  // before the sound thread reads it
  awayTotalNs = 0;
  awaySinceNs = -1;
  machineNow = 0;
  OpenSound();
  return true;
}

void Close() {
  CloseSound();
  if (canvas != nullptr) SDL_FreeSurface(canvas);
  canvas = nullptr;
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  SDL_Quit();
}

int64_t RealNow() {
  const int64_t since = awaySinceNs.load();
  return (since >= 0 ? since : SteadyNs()) - awayTotalNs.load();
}

int64_t Elapsed() {
  return RealNow();
}

}  // namespace sdl_host

namespace host {

using namespace sdl_host;

int64_t Now() {
  return machineNow;
}

// Input that has come in is taken at the machine time it is noticed, never
// before the call began and always before its deadline (what arrives later
// waits for the next call): the runner gives a recorded input at that time
// to the same call.
void Wait(int64_t deadline, WaitKind kind) {
  if (deadline <= machineNow) return;
  const uint64_t replayedAtStart = ReplayedInputs();
  for (;;) {
    const int64_t real = RealNow();
    // A replay's commands come at their own machine times, as in the runner.
    bool programsTurn = false;
    const int64_t due = PlayReplay(machineNow, kind, replayedAtStart, programsTurn);
    if (programsTurn) return;
    if (due < deadline && due <= real) {
      machineNow = std::max(machineNow, due);
      continue;
    }
    machineNow = std::max(machineNow, std::min(real, deadline - 1));
    const bool input = Pump(real);
    const int64_t show = Show(real);
    if (kind == WaitKind::Input && input) return;
    if (real >= deadline) {
      machineNow = deadline;
      return;
    }
    SleepUntil(std::min({deadline, show, HoldEnds(), due}));
  }
}

// The game's play loop polls without waiting, as on the PC; each poll is the
// runner's poll step of machine time. While machine time is behind the clock
// the polls run on at once; once it has caught up, the picture is shown and
// the program sleeps until an event, a picture due, or the next moment the
// game's clock should be seen, and then runs the polls up to that moment in
// one go. Input is taken at the poll that catches up with the clock.
void Poll() {
  // The player is away: the game's loop waits here, with machine time.
  while (Away()) {
    Pump(RealNow());
    Show(RealNow());
    if (Away()) SleepUntil(INT64_MAX);
  }
  const int64_t next = machineNow + kPollStepNs;
  const uint64_t replayedAtStart = ReplayedInputs();
  bool programsTurn = false;
  int64_t due = PlayReplay(machineNow, WaitKind::Time, replayedAtStart, programsTurn);
  int64_t real = RealNow();
  if (next > real) {
    const int64_t show = Show(real);
    const int64_t look = NextClockLook(machineNow);
    SleepUntil(std::max(next, std::min({look, show, HoldEnds(), due})));
    real = RealNow();
  }
  while (due < next) {
    // A replay's commands at their own machine times inside this poll.
    while (RealNow() < due) SleepUntil(due);
    machineNow = std::max(machineNow, due);
    due = PlayReplay(machineNow, WaitKind::Time, replayedAtStart, programsTurn);
  }
  if (real - next < kPollStepNs) {
    machineNow = next - 1;  // within the poll, as the runner gives a recorded input
    Pump(real);
  }
  machineNow = next;
}

void Speaker(const SpeakerEvent& event) {
  PlaySpeaker(event);
}

void ModeChanged(bool) {
  windowChanged = true;
}

void FatalError(std::string_view) {}

void FileChangeBegins(std::string_view) {}
void FileChangeEnds(std::string_view) {}

void FileWritten(std::string_view) {}

}  // namespace host
