// The SDL2 host: machine time from the monotonic clock, a window showing
// the screen, input pumped into the machine while the game waits or polls.
// Waiting sleeps on SDL's event queue until an event, the caller's deadline
// or the next frame check, so a game at a prompt costs next to nothing.
#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/host.h"
#include "host/render/render.h"
#include "host/render/viewport.h"
#include "host/sdl/end_signals.h"
#include "host/sdl/sdl_parts.h"
#include "host/sdl/sdl_replay.h"
#include "machine/machine.h"
#include "machine/recording.h"

namespace sdl_host {
namespace {

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;
// The screen is looked at every clock tick (blinking text, a changed pointer)
// and shown again every few seconds even when nothing changed; changes
// are shown at once, but no more often than the fastest frame rate.
constexpr int64_t kTickNs = 65536LL * kNsPerSecond / 1193180;
constexpr int64_t kRefreshNs = 5 * kNsPerSecond;
constexpr int64_t kPollStepNs = 1'000'000;  // as the runner's poll
constexpr int64_t kFastestFrameNs = kNsPerSecond / 60;
// VGA blinks text at 70 frames a second, 16 frames on and 16 off.
constexpr int64_t kBlinkCycleNs = 32 * kNsPerSecond / 70;
// The PC's beep, through the speaker.
constexpr int kBeepHz = 800;
constexpr int kBeepPeriods = 117;  // about 0.2 s

using Clock = std::chrono::steady_clock;
Clock::time_point clockStart = Clock::now();
// Machine time moves only while the game waits or polls, by the same rule as
// the runner's virtual time, and follows the monotonic clock without ever
// running ahead of it. So the game computes between two moments exactly as
// a replay of the sitting will, and a recording replays exactly.
int64_t machineNow = 0;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* source = nullptr;  // the picture at its own size
int sourceW = 0, sourceH = 0;
SDL_Texture* sharp = nullptr;  // the picture enlarged by whole factors
int sharpW = 0, sharpH = 0;
bool canUseTargets = false;
int maxTextureW = 0, maxTextureH = 0;
Picture picture;

// What the window shows now, to tell when it must be drawn again.
struct Shown {
  uint64_t version = ~uint64_t{0};
  bool graphics = false;
  bool pointer = false;
  int mouseX = -1, mouseY = -1;
  bool blinkOn = true;
  bool operator==(const Shown&) const = default;
};
Shown shown;
bool windowChanged = true;
int64_t lastPresentNs = -kRefreshNs;
int64_t lastLookNs = -kRefreshNs;

// Mouse: the pointer position last set from the host, to notice when the
// game moved it, and the host position of our own cursor warp.
int fedMouseX = -1, fedMouseY = -1;
bool warpPending = false;
int warpX = 0, warpY = 0;

uint8_t pendingScan = 0;  // scan code of the key whose text is on its way

bool BlinkOn(int64_t now) {
  return now % kBlinkCycleNs < kBlinkCycleNs / 2;
}

// Only a text screen with a blinking cell changes with the blink phase.
bool AnythingBlinks() {
  if (M.graphicsActive) return false;
  for (size_t i = 1; i < M.cells.size(); i += 2) {
    if (M.cells[i] & 0x80) return true;
  }
  return false;
}

Shown WhatToShow(int64_t now) {
  Shown s;
  s.version = M.screenVersion;
  s.graphics = M.graphicsActive;
  s.pointer = M.graphicsActive && M.pointerVisibility == 0;
  if (s.pointer) {
    s.mouseX = M.mouseX;
    s.mouseY = M.mouseY;
  }
  s.blinkOn = !AnythingBlinks() || BlinkOn(now);
  return s;
}

ViewRect WindowRect() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return FitPicture(w, h);
}

void DestroyTexture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

// Draws `picture` into the window.
void Present() {
  if (source == nullptr || sourceW != picture.width || sourceH != picture.height) {
    DestroyTexture(source);
    source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               picture.width, picture.height);
    if (source == nullptr) return;
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    sourceW = picture.width;
    sourceH = picture.height;
  }
  SDL_UpdateTexture(source, nullptr, picture.argb.data(), picture.width * 4);

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  const ViewRect rect = FitPicture(outW, outH);
  SDL_Texture* shownTexture = source;
  if (canUseTargets && rect.w > 0) {
    // Sharp and even: whole-factor nearest-neighbour enlargement, then a
    // smooth step down to the window, so every pixel looks the same size.
    ViewPoint k = SharpFactors(sourceW, sourceH, rect, maxTextureW, maxTextureH);
    if (sharp == nullptr || sharpW != sourceW * k.x || sharpH != sourceH * k.y) {
      DestroyTexture(sharp);
      sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                sourceW * k.x, sourceH * k.y);
      if (sharp != nullptr) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
      sharpW = sourceW * k.x;
      sharpH = sourceH * k.y;
    }
    if (sharp != nullptr && SDL_SetRenderTarget(renderer, sharp) == 0) {
      SDL_RenderCopy(renderer, source, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      shownTexture = sharp;
    }
  }
  if (shownTexture == source) SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (rect.w > 0) {
    SDL_Rect to{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderCopy(renderer, shownTexture, nullptr, &to);
  }
  SDL_RenderPresent(renderer);
  if (shownTexture == source) SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
}

// The screen memory the window shows, to tell a real change from a rewrite
// of the same pixels.
struct ShownMemory {
  bool graphics = false;
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  std::array<uint8_t, 768> palette{};
  std::array<uint8_t, kTextRows * kTextColumns * 2> cells{};
};
ShownMemory shownMemory;

bool ScreenMemoryUnchanged() {
  if (M.graphicsActive != shownMemory.graphics) return false;
  if (M.graphicsActive) return M.pixels == shownMemory.pixels && M.palette == shownMemory.palette;
  return M.cells == shownMemory.cells;
}

void KeepScreenMemory() {
  shownMemory.graphics = M.graphicsActive;
  if (M.graphicsActive) {
    shownMemory.pixels = M.pixels;
    shownMemory.palette = M.palette;
  } else {
    shownMemory.cells = M.cells;
  }
}

// Shows the screen when it changed or a refresh is due. Returns when the
// next look is due.
int64_t ShowIfDue(int64_t now) {
  const Shown want = WhatToShow(now);
  const bool changed = windowChanged || !(want == shown);
  const bool refreshDue = now - lastPresentNs >= kRefreshNs;
  if ((changed && now - lastLookNs >= kFastestFrameNs) || refreshDue) {
    lastLookNs = now;
    // The game rewrites its clock on every pass of the play loop, mostly
    // with the same digits: only a screen that differs is drawn again.
    Shown sameVersion = want;
    sameVersion.version = shown.version;
    const bool same = !windowChanged && sameVersion == shown && ScreenMemoryUnchanged();
    if (!same || refreshDue) {
      RenderScreen(M, want.blinkOn, true, picture);
      Present();
      KeepScreenMemory();
      lastPresentNs = now;
    }
    shown = want;
    windowChanged = false;
    return std::min(now + kTickNs, lastPresentNs + kRefreshNs);
  }
  if (changed) return lastLookNs + kFastestFrameNs;
  return std::min(now + kTickNs, lastPresentNs + kRefreshNs);
}

// When the game has put the pointer somewhere (MouseSetPosition, new
// limits), the host cursor follows, so the next small move of the hand
// starts from where the player sees the arrow.
void FollowGamePointer() {
  if (M.mouseX == fedMouseX && M.mouseY == fedMouseY) return;
  fedMouseX = M.mouseX;
  fedMouseY = M.mouseY;
  if (!M.graphicsActive || SDL_GetMouseFocus() != window) return;
  ViewPoint to = MouseToWindow(WindowRect(), M.mouseX, M.mouseY);
  warpPending = true;
  warpX = to.x;
  warpY = to.y;
  SDL_WarpMouseInWindow(window, to.x, to.y);
}

void MouseTo(int hostX, int hostY) {
  ViewPoint units = WindowToMouse(WindowRect(), hostX, hostY);
  MoveMouseTo(units.x, units.y);
  fedMouseX = M.mouseX;
  fedMouseY = M.mouseY;
}

void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  windowChanged = true;
}

// Feeds one event into the machine. True when it was a keystroke or a
// mouse press: what a wait for input waits for.
bool Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window ends the program, whatever it was doing.
      recording::Finish("the window was closed", false);
      throw ProgramEnd{0};
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      const bool enter =
          key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
      if (enter && (key.mod & KMOD_ALT)) {
        if (event.key.repeat == 0) ToggleFullscreen();
        return false;
      }
      if (Replaying()) return false;  // a replay's input only, until it ends
      uint8_t ascii = 0, scan = 0;
      if (SpecialKeystroke(key, ascii, scan)) {
        PushKey(ascii, scan);
        return true;
      }
      pendingScan = PcScanCode(key.scancode);
      return false;
    }
    case SDL_TEXTINPUT: {
      if (Replaying()) return false;
      // Left Alt makes a keystroke of its own (SpecialKeystroke); some
      // systems send the letter as text as well.
      if (SDL_GetModState() & KMOD_LALT) return false;
      bool delivered = false;
      for (const char* p = event.text.text; *p != '\0'; ++p) {
        const char c = *p;
        if (c < 32 || c > 126) continue;  // the game reads ASCII only
        PushKey(static_cast<uint8_t>(c),
                pendingScan != 0 && p[1] == '\0' ? pendingScan : ScanCodeForCharacter(c));
        delivered = true;
      }
      pendingScan = 0;
      return delivered;
    }
    case SDL_MOUSEMOTION:
      if (Replaying()) return false;
      if (warpPending && event.motion.x == warpX && event.motion.y == warpY) {
        warpPending = false;  // our own warp coming back: the pointer is already there
        return false;
      }
      warpPending = false;
      MouseTo(event.motion.x, event.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (Replaying()) return false;
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) {
        return false;
      }
      MouseTo(event.button.x, event.button.y);
      PressMouseButton(event.button.button == SDL_BUTTON_LEFT ? 0 : 1);
      return true;
    case SDL_WINDOWEVENT:
      windowChanged = true;
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      windowChanged = true;
      return false;
    default:
      return false;
  }
}

bool DeliverPending() {
  if (const int signal = CaughtEndSignal()) throw ProgramEnd{128 + signal};
  bool input = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) input = Handle(event) || input;
  FollowGamePointer();
  return input;
}

// Sleeps until an event arrives (left in the queue) or about `ns` have passed.
void SleepOnEvents(int64_t ns) {
  if (ns <= 0) return;
  if (ns < 1'000'000) {
    // Less than SDL's millisecond: a plain sleep (the polling game's pace).
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    return;
  }
  const int ms = static_cast<int>(std::clamp<int64_t>(ns / 1'000'000, 1, 1000));
  SDL_WaitEventTimeout(nullptr, ms);
}

bool HasValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool Open(std::string& error) {
  const bool driverChosen = HasValue("SDL_VIDEODRIVER");
#if defined(__unix__) && !defined(__APPLE__)
  // Without a display SDL would fall back to an invisible window.
  if (!driverChosen && !HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) {
    error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
#endif
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
  window = SDL_CreateWindow("Tarven Rolf", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kDefaultWidth, kDefaultHeight, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  // No vsync: presenting must never hold up the game's own timing.
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    maxTextureW = info.max_texture_width;
    maxTextureH = info.max_texture_height;
  }
  canUseTargets = SDL_RenderTargetSupported(renderer) == SDL_TRUE;
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own arrow
  SDL_StartTextInput();
  clockStart = Clock::now();  // before the sound thread reads it
  machineNow = 0;
  OpenSound();
  return true;
}

void Close() {
  CloseSound();
  DestroyTexture(sharp);
  DestroyTexture(source);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  SDL_Quit();
}

int64_t RealNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - clockStart).count();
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
  for (;;) {
    const int64_t real = RealNow();
    // A replayed input comes at its own machine time.
    const int64_t due = NextReplayAt();
    if (due < deadline && due <= real) {
      machineNow = std::max(machineNow, due);
      if (DeliverReplayed(machineNow) && kind == WaitKind::Input) return;
      continue;
    }
    machineNow = std::max(machineNow, std::min(real, deadline - 1));
    const bool input = DeliverPending();
    const int64_t nextLook = ShowIfDue(real);
    if (kind == WaitKind::Input && input) return;
    if (real >= deadline) {
      machineNow = deadline;
      return;
    }
    SleepOnEvents(std::min({deadline, nextLook, due}) - real);
  }
}

// The game's polling loop: the runner's poll step of machine time, slept
// through in real time.
void Poll() {
  Wait(machineNow + kPollStepNs, WaitKind::Time);
}

void SoundQueued(int64_t start, int frequency, int periods) {
  sdl_host::SoundQueued(start, frequency, periods);
}

void SoundSilenced(int64_t at) {
  sdl_host::SoundSilenced(at);
}

void Beep() {
  sdl_host::SoundQueued(Now(), kBeepHz, kBeepPeriods);
}

void ModeChanged(bool) {
  windowChanged = true;
}

void FatalError(std::string_view) {}

void FileWritten(std::string_view) {}

}  // namespace host
