// The host of tarven-run: virtual time fed by the script.
//
// The script is read lazily: only when the program needs time to pass and
// the running `wait` or `idle` has used up its time does the next line get
// read, so a program driving the runner through a pipe can read the log
// before it sends its next command.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>

#include "host/headless/png_writer.h"
#include "host/headless/runner.h"
#include "host/host.h"
#include "host/render/render.h"
#include "host/render/scale.h"
#include "machine/machine.h"
#include "sitting/outputs.h"
#include "sitting/player.h"
#include "sitting/recording.h"
#include "sitting/script.h"

namespace {

struct Session {
  bool active = false;
  std::ostream* log = nullptr;
  bool logFailed = false;  // a write of the log failed: the run ends at the next wait
  headless::SessionEnd end = headless::SessionEnd::Running;
};

Session S;
int64_t virtualNow = 0;

// Tones and rests queued to start later are logged when they start, so the
// log stays in time order; a silenced speaker drops the ones not begun.
struct QueuedSound {
  int64_t start;
  std::string event;
};
std::deque<QueuedSound> soundsToCome;

void Write(int64_t at, const std::string& event) {
  if (!S.active || S.log == nullptr) return;
  const int64_t us = (at + 500) / 1000;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%" PRId64 ".%03" PRId64 " ", us / 1000, us % 1000);
  *S.log << stamp << event << '\n';
  S.log->flush();
  if (!*S.log && !S.logFailed) {
    // A full disk, a closed pipe: a log with holes must not pass for a run.
    const int error = errno;
    S.logFailed = true;
    std::cerr << "tarven-run: cannot write the log"
              << (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "") << '\n';
  }
}

void LogSoundsUpTo(int64_t t) {
  while (!soundsToCome.empty() && soundsToCome.front().start <= t) {
    Write(soundsToCome.front().start, soundsToCome.front().event);
    soundsToCome.pop_front();
  }
}

void Log(int64_t at, const std::string& event) {
  LogSoundsUpTo(at);
  Write(at, event);
}

void AdvanceTo(int64_t t) {
  virtualNow = t;
  LogSoundsUpTo(t);
}

// Stops the program from inside a wait; the runner knows why from S.end.
[[noreturn]] void StopRun(headless::SessionEnd why) {
  S.end = why;
  throw ProgramEnd{why == headless::SessionEnd::ScriptError ? kExitBadScript : 0};
}

void LogPlayed(std::string_view event) {
  Log(virtualNow, std::string(event));
}

bool WriteOutput(const ScriptCommand& command, std::string& error) {
  std::string bytes;
  if (command.kind == CommandKind::Dump) {
    bytes = recording::ScreenBytes();
  } else {
    // The picture a player sees: the screen at 4:3, as the window shows it.
    Picture screen, picture;
    RenderScreen(M, true, true, screen);
    ScalePicture(screen, kShotWidth, kShotHeight, picture);
    if (!EncodePng(picture, bytes, error)) return false;
  }
  if (!sitting::WriteOutput(command.file, bytes, error)) return false;
  recording::Command(command.echo);
  return true;
}

}  // namespace

namespace headless {

bool BeginSession(std::istream& script, std::ostream& log, sitting::Preamble& preamble,
                  std::string& error) {
  ResetMachine();
  S = Session{};
  soundsToCome.clear();
  S.active = true;
  S.log = &log;
  virtualNow = 0;
  // The time of day at virtual time 0 and the score file must be known
  // before the program starts, so the set-up is read now.
  if (!sitting::Begin(script, {LogPlayed, WriteOutput}, preamble, error)) {
    S.end = SessionEnd::ScriptError;
    return false;
  }
  if (preamble.clockGiven) M.timeOfDayAtStartNs = preamble.timeOfDayAtStartNs;
  return true;
}

SessionEnd HowEnded() {
  return S.logFailed ? SessionEnd::ScriptError : S.end;
}

int Divergences() {
  return sitting::Divergences();
}

void LogEvent(std::string_view event) {
  Log(virtualNow, std::string(event));
}

void EndSession() {
  S = Session{};
  sitting::Stop();
}

}  // namespace headless

namespace host {

int64_t Now() {
  return virtualNow;
}

void Wait(int64_t deadline, WaitKind kind) {
  recording::Yielded();
  if (!S.active) {
    // Nothing can ever arrive without a script.
    if (kind == WaitKind::Input && deadline == INT64_MAX) Fatal("waiting for input with no script");
    virtualNow = std::max(virtualNow, deadline);
    return;
  }
  const uint64_t inputsAtStart = sitting::InputsDelivered();
  while (virtualNow < deadline) {
    if (S.logFailed) StopRun(headless::SessionEnd::ScriptError);
    const sitting::PlayStep step = sitting::Play(virtualNow, kind, inputsAtStart);
    switch (step.turn) {
      case sitting::Turn::Program:
        return;
      case sitting::Turn::Time:
        AdvanceTo(std::min(deadline, step.until));
        break;
      case sitting::Turn::End:
        StopRun(headless::SessionEnd::ScriptEnd);
      case sitting::Turn::Failed:
        std::cerr << "tarven-run: " << sitting::Error() << '\n';
        StopRun(headless::SessionEnd::ScriptError);
    }
  }
}

void Poll() {
  Wait(virtualNow + kPollStepNs, WaitKind::Time);
}

void Speaker(const SpeakerEvent& event) {
  switch (event.kind) {
    case SpeakerEvent::Kind::Tone:
    case SpeakerEvent::Kind::Rest: {
      std::string text =
          event.kind == SpeakerEvent::Kind::Rest
              ? "rest " + std::to_string(event.periods)
              : "tone " + std::to_string(event.frequency) + " " + std::to_string(event.periods);
      if (event.start <= virtualNow) {
        Log(event.start, text);
      } else {
        soundsToCome.push_back(QueuedSound{event.start, std::move(text)});
      }
      break;
    }
    case SpeakerEvent::Kind::Beep:
      Log(event.start, "beep");
      break;
    case SpeakerEvent::Kind::Silence:
      soundsToCome.clear();
      Log(event.start, "silence");
      break;
  }
}

void ModeChanged(bool graphics) {
  Log(virtualNow, graphics ? "mode graphics" : "mode text");
}

void FatalError(std::string_view message) {
  Log(virtualNow, "fatal " + std::string(message));
}

void FileChangeBegins(std::string_view) {}
void FileChangeEnds(std::string_view) {}

void FileWritten(std::string_view) {}

}  // namespace host
