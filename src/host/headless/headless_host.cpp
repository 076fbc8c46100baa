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
#include "host/headless/script.h"
#include "host/host.h"
#include "host/render/render.h"
#include "host/render/scale.h"
#include "machine/machine.h"
#include "machine/recording.h"
#include "scoring/scoring.h"

namespace {

constexpr int64_t kPollNs = 1'000'000;  // each non-waiting poll: 1 ms
// Waits add up to at most this much virtual time (about 146 years), so that
// no sum of script waits or of the game's own deadlines can overflow.
constexpr int64_t kLastVirtualNs = int64_t{1} << 62;

struct Session {
  bool active = false;
  std::istream* script = nullptr;
  ScriptLineReader reader;
  std::ostream* log = nullptr;
  bool logFailed = false;  // a write of the log failed: the run ends at the next wait
  int lineNumber = 0;
  bool firstCommandRead = false;
  bool setUpDone = false;  // an input or a wait has been read: no more set-up commands
  int divergences = 0;
  bool havePending = false;  // the first command, read before the program started
  ScriptCommand pending;

  // The running wait or idle.
  bool running = false;
  bool idle = false;
  int64_t budgetEnd = 0;
  std::string runningEcho;

  uint64_t inputsDelivered = 0;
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

[[noreturn]] void ScriptFailure(const std::string& reason) {
  std::cerr << "tarven-run: line " << S.lineNumber << ": " << Printable(reason) << '\n';
  StopRun(headless::SessionEnd::ScriptError);
}

// The next command of the script; false at its end. A line that cannot be
// read is reported with its number through `error`.
bool ReadCommand(ScriptCommand& command, std::string& error) {
  std::string line;
  for (;;) {
    const ScriptLineRead read = ReadScriptLine(*S.script, S.reader, line);
    if (read == ScriptLineRead::End) break;
    ++S.lineNumber;
    if (read == ScriptLineRead::TooLong) {
      error = "longer than " + std::to_string(kLongestScriptLine) + " bytes";
      return false;
    }
    if (!ParseScriptLine(line, command, error)) return false;
    if (command.kind == CommandKind::None) continue;
    if (command.kind == CommandKind::Clock && S.firstCommandRead) {
      error = "'clock' only as the first command";
      return false;
    }
    if (command.kind == CommandKind::ScoreFile && S.setUpDone) {
      error = "'score-file' only at the start, before the first input or wait";
      return false;
    }
    S.firstCommandRead = true;
    if (command.kind != CommandKind::ScoreFile && command.kind != CommandKind::Clock) {
      S.setUpDone = true;
    }
    return true;
  }
  command = ScriptCommand{};
  return true;
}

void WriteDump(const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string bytes = recording::ScreenBytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) ScriptFailure("cannot write " + file);
}

void WriteShot(const std::string& file) {
  // The picture a player sees: the screen at 4:3, as the window shows it.
  Picture screen, picture;
  RenderScreen(M, true, true, screen);
  ScalePicture(screen, kShotWidth, kShotHeight, picture);
  std::string error;
  if (!WritePng(file, picture, error)) ScriptFailure(error);
}

void Execute(const ScriptCommand& command) {
  switch (command.kind) {
    case CommandKind::None:
    case CommandKind::Clock:
      return;
    case CommandKind::Wait:
    case CommandKind::Idle:
      S.running = true;
      S.idle = command.kind == CommandKind::Idle;
      S.budgetEnd = command.durationNs < kLastVirtualNs - virtualNow
                        ? virtualNow + command.durationNs
                        : kLastVirtualNs;
      S.runningEcho = command.echo;
      return;  // echoed when its time is used up
    case CommandKind::Key:
    case CommandKind::Text:
      for (const Keystroke& k : command.keys) QueueKey(virtualNow, k);
      ++S.inputsDelivered;
      break;
    case CommandKind::Move:
      QueueMove(virtualNow, command.mouseUnits ? command.x : 2 * command.x, command.y);
      break;
    case CommandKind::Click:
      if (command.hasPosition) {
        QueueMove(virtualNow, command.mouseUnits ? command.x : 2 * command.x, command.y);
      }
      QueuePress(virtualNow, command.button);
      ++S.inputsDelivered;
      break;
    case CommandKind::Dump:
      WriteDump(command.file);
      recording::Command(command.echo);
      break;
    case CommandKind::Shot:
      WriteShot(command.file);
      recording::Command(command.echo);
      break;
    case CommandKind::ExpectScreen: {
      Log(virtualNow, "> " + EchoForLog(command.echo));
      const uint32_t crc = recording::ScreenCrc();
      if (crc != command.crc) {
        ++S.divergences;
        Log(virtualNow, "diverged at line " + std::to_string(S.lineNumber) + ": screen CRC " +
                            recording::CrcText(crc) + ", expected " +
                            recording::CrcText(command.crc));
      }
      return;
    }
    case CommandKind::ScoreFile:
      break;  // carried out before the program started
  }
  Log(virtualNow, "> " + EchoForLog(command.echo));
}

// Puts the score file a script starts from in place. A file already there
// with other bytes is kept under a new name, never overwritten.
bool SetUpScoreFile(const ScriptCommand& command, std::string& error) {
  const std::string path = FindFile(ScoreFile);
  std::string current;
  const bool present = FileExists(path) != 0;
  if (present && !ReadWholeFile(path, current)) {
    error = "cannot read " + path + " to keep it aside";
    return false;
  }
  if (present == !command.fileAbsent && (!present || current == command.file)) return true;
  if (present) {
    std::string kept;
    for (int n = 1;; ++n) {
      kept = path + "~" + std::to_string(n);
      if (FileExists(kept) == 0 && FindFile(kept) == kept) break;
    }
    if (std::rename(path.c_str(), kept.c_str()) != 0) {
      error = "cannot keep " + path + " aside as " + kept;
      return false;
    }
    std::cerr << "tarven-run: the score file found here is kept as " << kept << '\n';
  }
  if (command.fileAbsent) return true;
  return WriteWholeFile(ScoreFile, command.file, error);
}

// Reads and carries out commands until a wait or idle is running.
void RunCommands() {
  while (!S.running) {
    ScriptCommand command;
    if (S.havePending) {
      command = std::move(S.pending);
      S.havePending = false;
    } else {
      std::string error;
      if (!ReadCommand(command, error)) ScriptFailure(error);
      if (command.kind == CommandKind::None) {
        Log(virtualNow, "end");
        StopRun(headless::SessionEnd::ScriptEnd);
      }
    }
    Execute(command);
  }
}

void FinishRunning() {
  S.running = false;
  Log(virtualNow, "> " + EchoForLog(S.runningEcho));
}

}  // namespace

namespace headless {

bool BeginSession(std::istream& script, std::ostream& log) {
  ResetMachine();
  S = Session{};
  soundsToCome.clear();
  S.active = true;
  S.script = &script;
  S.log = &log;
  virtualNow = 0;
  // The time of day at virtual time 0 must be known before the program
  // starts, so the first command is read now.
  // So is the score file the script starts from.
  for (;;) {
    ScriptCommand first;
    std::string error;
    if (ReadCommand(first, error) && first.kind == CommandKind::ScoreFile) {
      if (SetUpScoreFile(first, error)) {
        Log(virtualNow, "> " + EchoForLog(first.echo));
        continue;
      }
    }
    if (!error.empty()) {
      std::cerr << "tarven-run: line " << S.lineNumber << ": " << Printable(error) << '\n';
      S.end = SessionEnd::ScriptError;
      return false;
    }
    if (first.kind == CommandKind::Clock) {
      M.timeOfDayAtStartNs = first.durationNs;
      Log(virtualNow, "> " + EchoForLog(first.echo));
      continue;
    }
    if (first.kind != CommandKind::None) {
      S.pending = std::move(first);
      S.havePending = true;
    }
    return true;
  }
}

SessionEnd HowEnded() {
  return S.logFailed ? SessionEnd::ScriptError : S.end;
}

int Divergences() {
  return S.divergences;
}

void LogEvent(std::string_view event) {
  Log(virtualNow, std::string(event));
}

void EndSession() {
  S = Session{};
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
  const uint64_t inputsAtStart = S.inputsDelivered;
  while (virtualNow < deadline) {
    if (S.logFailed) StopRun(headless::SessionEnd::ScriptError);
    if (kind == WaitKind::Input && S.inputsDelivered != inputsAtStart) return;
    if (!S.running) {
      RunCommands();
    } else if (S.idle && kind == WaitKind::Input && M.keys.empty()) {
      FinishRunning();  // the program waits for a key: idle is over
    } else if (virtualNow < S.budgetEnd) {
      AdvanceTo(std::min(deadline, S.budgetEnd));
    } else {
      FinishRunning();
    }
  }
}

void Poll() {
  Wait(virtualNow + kPollNs, WaitKind::Time);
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
