#include "host/web/web_host.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/render/presenter.h"
#include "host/web/web_audio.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "scoring/scoring.h"

// --- The JavaScript side ------------------------------------------------------
// Everything the page gave us hangs on Module.tarvenPage; under Node (the fast
// check) there is no canvas, no speaker and no storage, and those calls do
// nothing.

// clang-format off
// The page's clock stands still while the page is hidden (see tarven-page.js).
EM_JS(double, tarven_web_clock_ms, (), {
  var p = Module.tarvenPage;
  return p && p.clock ? p.clock() : performance.now();
});

EM_JS(double, tarven_web_day_ms, (), {
  var d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});

EM_JS(double, tarven_web_speed, (), {
  var p = Module.tarvenPage;
  return p && p.speed > 0 ? p.speed : 1;
});

EM_JS(int, tarven_web_clock_looks, (), {
  var p = Module.tarvenPage;
  return p && p.looks >= 1 && p.looks <= 100 ? p.looks : 1;
});

// The asset files fetched by the page, then the score table kept in the
// browser's storage (p.store, see tarven-page.js: it sets aside a stored
// value that cannot be read, and says so).
EM_JS(void, tarven_web_install_files, (const char* kept, int limit), {
  var p = Module.tarvenPage;
  if (!p) return;
  if (p.files) {
    for (var name in p.files) FS.writeFile(name, p.files[name]);
  }
  if (!p.store) return;
  var keptName = UTF8ToString(kept);
  var bytes = p.store.load(keptName, limit);
  if (bytes) FS.writeFile(keptName, bytes);
});

// The score file is about to be read and replaced: the page takes the lock
// its tabs share and gives the table stored now, which replaces the copy
// read at the start (another tab may have finished a game since).
EM_JS(void, tarven_web_file_change_begins, (const char* path), {
  var p = Module.tarvenPage;
  if (!p || !p.store) return;
  var file = UTF8ToString(path);
  return Asyncify.handleSleep(function(wakeUp) {
    p.store.lock().then(function(bytes) {
      if (bytes) {
        try {
          FS.writeFile(file, bytes);
        } catch (e) {
          err("tarven: cannot bring " + file + " up to date: " + e);
        }
      }
      wakeUp();
    });
  });
});

EM_JS(void, tarven_web_file_change_ends, (), {
  var p = Module.tarvenPage;
  if (p && p.store) p.store.unlock();
});

EM_JS(void, tarven_web_keep_file, (const char* path), {
  var p = Module.tarvenPage;
  if (!p || !p.store) return;
  var file = UTF8ToString(path);
  var bytes;
  try {
    bytes = FS.readFile(file);
  } catch (e) {
    p.store.keep(null, "cannot read " + file + ": " + (e.errno !== undefined ? "errno " + e.errno : e));
    return;
  }
  p.store.keep(bytes);
});

// Takes the oldest event the page queued: 0 none, 1 key (`name` in the
// machine's keyboard table or "", a: the character the browser typed or 0,
// b: modifier bits 1 Shift, 2 Num Lock), 2 mouse moved (x, y in mouse
// units), 3 button pressed (button, 0).
EM_JS(int, tarven_web_take_event, (int* a, int* b, char* name, int nameRoom), {
  var p = Module.tarvenPage;
  if (!p || !p.queue || p.queue.length === 0) return 0;
  var e = p.queue.shift();
  if (p.state && e[0] !== 2) p.state.delivered++;
  if (e[0] === 1) {
    stringToUTF8(e[1], name, nameRoom);
    HEAP32[a >> 2] = e[2];
    HEAP32[b >> 2] = e[3];
  } else {
    HEAP32[a >> 2] = e[1];
    HEAP32[b >> 2] = e[2];
  }
  return e[0];
});

// Gives the browser its turn for `ms` milliseconds. `why`: 0 a poll, 1 a
// timed wait, 2 a wait for input. A poll or a wait for input ends early when
// an event arrives (the page calls p.wake()). `awaited` is what a wait for
// input takes (Machine::awaitedKeys); the page offers those keys on screen.
EM_JS(void, tarven_web_sleep, (double ms, int why, const char* awaited), {
  return Asyncify.handleSleep(function(wakeUp) {
    var p = Module.tarvenPage;
    var done = false;
    var timer = 0;
    function finish() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (p) {
        p.wake = null;
        if (p.state) p.state.waitingForKey = false;
      }
      wakeUp();
    }
    if (p && p.state) {
      if (why === 0) p.state.polls++;
      // The initials are in once the game goes on to a timed wait (the
      // table shows): the field goes with them.
      if (why === 1 && p.state.awaiting === "#") {
        p.state.awaiting = "";
        if (p.onAwaiting) p.onAwaiting("");
      }
      if (why !== 1) {
        var wanted = why === 0 ? "play" : UTF8ToString(awaited);
        // A question's letters once each, in capitals and in alphabetical
        // order: "YynN" is "NY".
        if (why === 2 && wanted !== "*" && wanted !== "#") {
          wanted = Array.from(new Set(wanted.toUpperCase())).sort().join("");
        }
        p.state.waitingForKey = why === 2;
        if (wanted !== p.state.awaiting) {
          p.state.awaiting = wanted;
          if (p.onAwaiting) p.onAwaiting(wanted);
        }
      }
    }
    if (p && why !== 1) {
      p.wake = finish;
      if (p.queue && p.queue.length > 0) ms = 0;
    }
    timer = setTimeout(finish, ms);
  });
});

// The page scales and shows the frame (p.present), redrawing only `count`
// rectangles [x0, y0, x1, y1) of it; under Node a stand-in canvas keeps it.
EM_JS(void, tarven_web_present, (const uint8_t* rgba, int width, int height, const int* spans, int count), {
  var p = Module.tarvenPage;
  if (!p) return;
  if (p.state) p.state.frames++;
  if (p.present) {
    p.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
              HEAP32.subarray(spans >> 2, (spans >> 2) + count * 4));
    return;
  }
  if (!p.canvas) return;
  var canvas = p.canvas;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  if (!p.image || p.image.width !== width || p.image.height !== height) {
    p.context = canvas.getContext("2d");
    p.image = p.context.createImageData(width, height);
  }
  p.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
  p.context.putImageData(p.image, 0, 0);
});

// The speaker sounds (`tone`: a tone of the game, counted for the page's
// tests, rather than the beep): the page feeds its audio again if it had
// gone quiet.
EM_JS(void, tarven_web_sound, (int tone), {
  var p = Module.tarvenPage;
  if (!p) return;
  if (tone && p.state) p.state.tones++;
  if (p.speaker) p.speaker.wake();
});

EM_JS(void, tarven_web_mode, (int graphics), {
  var p = Module.tarvenPage;
  if (p && p.state) p.state.mode = graphics ? "graphics" : "text";
});

EM_JS(void, tarven_web_fatal, (const char* message), {
  var p = Module.tarvenPage;
  if (p && p.state) p.state.fatal = UTF8ToString(message);
});

EM_JS(void, tarven_web_ended, (int status), {
  var p = Module.tarvenPage;
  if (!p) return;
  if (p.state) {
    p.state.ended = true;
    p.state.status = status;
  }
  if (p.onEnd) p.onEnd(status);
});
// clang-format on

// --- The host -------------------------------------------------------------------

namespace {

// A wait sleeps until its deadline or an event, on the text screen until
// the blink turns; the browser's timers take at most about 24 days.
constexpr double kLongestSleepMs = 60'000;

double startClockMs = 0;
double speed = 1;  // machine time per real time; only the tests change it
// Machine time moves only while the game waits or polls, by the runner's
// rule, following the page's clock without running ahead of it: a recorded
// sitting replays exactly (see the window host).
int64_t machineNow = 0;
// Each turn of the browser costs the page more than a wake costs the
// window; in play nothing but the clock changes the picture without an
// event, and it changes once a second. (?looks=4 on the page: the window's
// rule, to measure them side by side.)
int clockLooksPerSecond = 1;
// The clock as last read, and the polls since (see Poll).
int64_t lastClockRead = 0;
int pollsSinceClockRead = 0;
constexpr int kPollsBetweenClockReads = 64;
// However far machine time is behind the clock (a slow device, a test's
// fast clock), the browser gets its turn at least this often.
constexpr double kLongestBusyMs = 10;
double lastTurnMs = 0;
// The page's handlers run only while the browser has its turn, so events can
// be waiting only after a turn, or when a press stopped the last delivery:
// the polls of a burst need not ask the page.
bool eventsMayWait = true;
Presenter presenter;
std::vector<uint32_t> rgba;

double RealMs() {
  return tarven_web_clock_ms();
}

// Until the blinking text next turns, at most the longest sleep.
double MsToBlinkTurn() {
  const int64_t now = host::Now();
  const int64_t turn = presenter.NextTurn(now);
  if (turn == INT64_MAX) return kLongestSleepMs;
  return static_cast<double>(turn - now) / 1e6 / speed + 1;
}

// Hands the page the frame when the picture changed, with the parts that
// changed since the one before (`whole`: the page draws all of it).
void Present(bool whole) {
  const int64_t now = host::Now();
  if (whole) presenter.Forget();
  if (!presenter.Due(now) || !presenter.Take(now)) return;
  const std::vector<Span> spans = presenter.ChangedParts();
  if (spans.empty()) return;
  const Picture& picture = presenter.Frame();
  // 0xAARRGGBB words become the canvas's R, G, B, A bytes.
  rgba.resize(picture.argb.size());
  std::transform(picture.argb.begin(), picture.argb.end(), rgba.begin(), [](uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
  });
  std::vector<int> corners;
  for (const Span& s : spans) corners.insert(corners.end(), {s.x0, s.y0, s.x1, s.y1});
  tarven_web_present(reinterpret_cast<const uint8_t*>(rgba.data()), picture.width, picture.height,
                     corners.data(), static_cast<int>(spans.size()));
}

// A key the page saw, by its name in the keyboard table ("" if it has none)
// with the character the browser typed (0 if none): a key without text of
// its own gives the machine's keystroke, any other the character typed, or
// its own character when nothing was typed (a key on the screen).
bool QueuePageKey(const char* name, int typed, int modifiers) {
  const PcKey* key = FindPcKey(name);
  KeyModifiers mods;
  mods.shift = (modifiers & 1) != 0;
  mods.numLock = (modifiers & 2) != 0;
  Keystroke keystroke{};
  if (key != nullptr && SpecialKeystroke(*key, mods, 0, keystroke)) {
    // as it is
  } else if (typed != 0) {
    if (!KeystrokeForChar(static_cast<char>(typed), keystroke)) return false;
    if (key != nullptr) keystroke.scan = key->scan;
  } else if (key == nullptr || !KeystrokeForName(name, keystroke)) {
    return false;
  }
  QueueKey(host::Now(), keystroke);
  return true;
}

// Queues the page's events for the machine (taken at once: their stamp is
// now); true when a keystroke or a button press came (what ends a wait for
// input).
bool QueuePageEvents() {
  if (!eventsMayWait) return false;
  bool arrived = false;
  int a = 0, b = 0;
  char name[16] = {};
  for (int type; (type = tarven_web_take_event(&a, &b, name, sizeof name)) != 0;) {
    if (type == 1) {
      arrived = QueuePageKey(name, a, b) || arrived;
    } else if (type == 2) {
      QueueMove(host::Now(), a, b);
    } else if (type == 3) {
      QueuePress(host::Now(), a);
      arrived = true;
    }
  }
  eventsMayWait = false;
  return arrived;
}

// Gives the browser its turn (see tarven_web_sleep).
void Sleep(double ms, int why, const char* keys) {
  tarven_web_sleep(ms, why, keys);
  lastTurnMs = RealMs();
  eventsMayWait = true;
}

// The browser's turn when the game has kept it waiting too long.
void TurnIfDue(int why) {
  if (RealMs() - lastTurnMs >= kLongestBusyMs) Sleep(0, why, "");
}

// The page's clock in machine time, at the page's time `realMs`.
int64_t ClockAt(double realMs) {
  return static_cast<int64_t>((realMs - startClockMs) * speed * 1e6);
}

// The score file, found by its DOS name in any case (as FindFile finds it).
bool IsScoreFile(std::string_view path) {
  const std::string_view base = path.substr(path.rfind('/') + 1);
  const std::string_view name = ScoreFile;
  return std::equal(base.begin(), base.end(), name.begin(), name.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
}

}  // namespace

int64_t web::ClockNs() {
  return ClockAt(RealMs());
}

namespace {

using web::ClockNs;

// Machine time catches up with the clock, staying before `deadline`: input
// taken now is taken inside the running wait, as the runner takes it.
void Follow(int64_t deadline) {
  machineNow = std::max(machineNow, std::min(ClockNs(), deadline - 1));
}

}  // namespace

namespace web {

void StartHost() {
  // Emscripten starts with a umask of 0777, which would leave every file
  // the game creates unreadable; this is the usual one.
  ::umask(022);
  speed = tarven_web_speed();
  clockLooksPerSecond = tarven_web_clock_looks();
  startClockMs = RealMs();
  lastTurnMs = startClockMs;
  M.timeOfDayAtStartNs = static_cast<int64_t>(tarven_web_day_ms() * 1e6);
  tarven_web_install_files(ScoreFile, static_cast<int>(kScoreFileLimit));
  tarven_web_mode(M.graphicsActive ? 1 : 0);
  // The first frame is what the game shows when it first gives the browser
  // its turn (the title), not the empty screen it starts on.
}

void EndHost(int status) {
  Present(true);
  tarven_web_ended(status);
}

}  // namespace web

namespace host {

int64_t Now() {
  return machineNow;
}

void Wait(int64_t deadline, WaitKind kind) {
  if (deadline <= machineNow) return;
  const bool forInput = kind == WaitKind::Input;
  Follow(deadline);
  if (QueuePageEvents() && forInput) return;
  Present(false);
  const int64_t left = deadline - ClockNs();
  if (left > 0) {
    double ms = static_cast<double>(left) / 1e6 / speed;
    ms = std::min(ms, MsToBlinkTurn());
    Sleep(ms, forInput ? 2 : 1, M.awaitedKeys.c_str());
    Follow(deadline);
    if (QueuePageEvents() && forInput) return;
    Present(false);
  } else {
    TurnIfDue(1);
  }
  // Returning early is allowed: the game waits in a loop.
  if (ClockNs() >= deadline) machineNow = deadline;
}

// The game's play loop polls without waiting; each poll is the runner's poll
// step of machine time. Once machine time has caught up with the clock, the
// browser idles until an event or the next moment the game's clock should
// be seen (as the window sleeps), and the polls up to then run in a burst.
// Input is taken at the poll that catches up with the clock, so it is
// stamped with the time it came, as in the window.
void Poll() {
  const int64_t deadline = machineNow + kPollStepNs;
  // Machine time still behind the clock read last is behind the clock now:
  // the polls of a burst read it (a call into the page) only when they
  // reach it, and every few polls to see whether the browser is due a turn.
  if (deadline + kPollStepNs <= lastClockRead && pollsSinceClockRead < kPollsBetweenClockReads) {
    ++pollsSinceClockRead;
    machineNow = deadline;
    return;
  }
  const double realMs = RealMs();
  const int64_t clock = ClockAt(realMs);
  lastClockRead = clock;
  pollsSinceClockRead = 0;
  const bool busyTooLong = realMs - lastTurnMs >= kLongestBusyMs;
  if (clock - deadline < kPollStepNs || busyTooLong) {
    machineNow = std::max(machineNow, std::min(clock, deadline - 1));
    QueuePageEvents();
  }
  machineNow = deadline;
  // The picture reaches the screen only when the browser has its turn, so it
  // is looked at then, not at every poll of a burst.
  if (machineNow > clock) {
    Present(false);
    const double ms =
        static_cast<double>(NextClockLook(machineNow, clockLooksPerSecond) - clock) / 1e6 / speed;
    Sleep(std::min(ms, MsToBlinkTurn()), 0, "");
  } else if (busyTooLong) {
    Present(false);
    Sleep(0, 0, "");
  }
}

void Speaker(const SpeakerEvent& event) {
  web::PlaySpeaker(event);
  const bool tone = event.kind == SpeakerEvent::Kind::Tone;
  if (tone || event.kind == SpeakerEvent::Kind::Beep) tarven_web_sound(tone ? 1 : 0);
}

// The new mode's first frame is shown at the browser's next turn, with what
// the game drew on it by then.
void ModeChanged(bool graphics) {
  tarven_web_mode(graphics ? 1 : 0);
}

void FatalError(std::string_view message) {
  const std::string text(message);
  tarven_web_fatal(text.c_str());
}

// Only the score file is kept in the browser's storage (the game writes no
// other); these see no other file.
void FileChangeBegins(std::string_view path) {
  if (!IsScoreFile(path)) return;
  const std::string name(path);
  tarven_web_file_change_begins(name.c_str());
}

void FileChangeEnds(std::string_view path) {
  if (IsScoreFile(path)) tarven_web_file_change_ends();
}

void FileWritten(std::string_view path) {
  if (!IsScoreFile(path)) return;
  const std::string name(path);
  tarven_web_keep_file(name.c_str());
}

}  // namespace host
