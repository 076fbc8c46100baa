/*
 * Reads a script one command at a time through ReadCommand, which applies the ordering and output
 * rules to every line, and plays it through one shared Sitting. Begin consumes the set-up commands
 * into a Preamble and holds back the first other command as pending. Play then hands commands to
 * Execute until a wait or idle starts, and tells the host whether the program, the passing of time
 * or the end comes next. CheckScript and OpenScript run the same reader over a whole script
 * beforehand, so a script that passes is read by the same rules when it is played.
 */
#include "sitting/player.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "machine/machine.h"
#include "sitting/outputs.h"
#include "sitting/recording.h"

namespace sitting {
namespace {

// Waits add up to at most this much machine time (about 146 years), so that
// no sum of a script's waits can overflow.
constexpr int64_t kLastMachineNs = int64_t{1} << 62;

// Reads commands by the rules every host plays them by.
struct Reader {
  std::istream* script = nullptr;
  ScriptLineReader lines;
  int lineNumber = 0;
  bool firstCommandRead = false;
  bool setUpDone = false;  // an input or a wait has been read: no more set-up
  bool scoreFileRead = false;
  // Set only when outputs will really be written, so that names already in the output folder are
  // refused.
  bool checkOutputsInTheWay = false;
  // Counts every dump and shot line, repeated names included, against kMostOutputs.
  int outputs = 0;
  // Names already tested against the folder, so each one is tested only once.
  std::set<std::string, std::less<>> outputNames;
};

// The next command, kind None at the end. False with the reason.
bool ReadCommand(Reader& r, ScriptCommand& command, std::string& error) {
  std::string line;
  for (;;) {
    const ScriptLineRead read = ReadScriptLine(*r.script, r.lines, line);
    if (read == ScriptLineRead::End) break;
    // Counted before the length test, so the error for a too-long line names that line.
    ++r.lineNumber;
    if (read == ScriptLineRead::TooLong) {
      error = "longer than " + std::to_string(kLongestScriptLine) + " bytes";
      return false;
    }
    if (!ParseScriptLine(line, command, error)) return false;
    switch (command.kind) {
      case CommandKind::None:
        // A line that parses to no command is skipped and does not count as the first command.
        continue;
      case CommandKind::Clock:
        if (r.firstCommandRead) {
          error = "'clock' only as the first command";
          return false;
        }
        break;
      case CommandKind::ScoreFile:
        // For example, 'clock', 'score-file', 'key' passes, while 'key', 'score-file' fails
        // because the key set setUpDone, and a second score-file fails on scoreFileRead.
        if (r.setUpDone || r.scoreFileRead) {
          error = "'score-file' only once, at the start, before the first input or wait";
          return false;
        }
        r.scoreFileRead = true;
        break;
      case CommandKind::Dump:
      case CommandKind::Shot:
        if (!CheckOutputName(command.file, error)) return false;
        if (++r.outputs > kMostOutputs) {
          error = "more than " + std::to_string(kMostOutputs) + " dumps and shots";
          return false;
        }
        // A name the script writes a second time is its own by then.
        if (r.checkOutputsInTheWay && r.outputNames.insert(command.file).second &&
            OutputInTheWay(command.file)) {
          error = Printable(command.file) + " is already in the output folder " +
                  Printable(OutputFolder()) + ": a run never replaces a file it did not write";
          return false;
        }
        r.setUpDone = true;
        break;
      default:
        r.setUpDone = true;
        break;
    }
    r.firstCommandRead = true;
    return true;
  }
  // At the end of the input, an empty command of kind None tells the caller that the script is
  // over.
  command = ScriptCommand{};
  return true;
}

struct Sitting {
  bool active = false;
  Reader reader;
  PlayerHooks hooks;
  bool havePending = false;  // the first command after the set-up
  ScriptCommand pending;
  // The running wait or idle.
  bool running = false;
  bool idle = false;
  // Machine time at which the running wait or idle ends, capped at kLastMachineNs.
  int64_t budgetEnd = 0;
  std::string runningEcho;
  // Counts key, text and click lines but not moves. Play compares it with the count taken when the
  // wait began.
  uint64_t inputs = 0;
  int divergences = 0;
  std::string error;
};
// There is one sitting at a time: every function shares S, and Begin and Stop reset it whole.
Sitting S;

void Log(const std::string& event) {
  if (S.hooks.log != nullptr) S.hooks.log(event);
}

bool Fail(const std::string& reason) {
  // Prefixes the line last read, so a failure inside Execute names the line of the command that
  // failed.
  S.error = "line " + std::to_string(S.reader.lineNumber) + ": " + Printable(reason);
  return false;
}

void Deliver(int64_t now, const ScriptCommand& c) {
  // Script x is in pixels unless the command gives mouse units, and pixels are doubled: 'move 10
  // 5' queues x 20, the inverse of the recorder's x / 2.
  const auto place = [&] { QueueMove(now, c.mouseUnits ? c.x : 2 * c.x, c.y); };
  switch (c.kind) {
    case CommandKind::Key:
    case CommandKind::Text:
      // Every keystroke of a text line is queued at the same time, yet the whole line counts as
      // one input.
      for (const Keystroke& k : c.keys) QueueKey(now, k);
      ++S.inputs;
      break;
    case CommandKind::Move:
      place();
      break;
    case CommandKind::Click:
      if (c.hasPosition) place();
      QueuePress(now, c.button);
      ++S.inputs;
      break;
    default:
      break;
  }
}

// Carries out one command; false when it failed (S.error says why).
bool Execute(int64_t now, const ScriptCommand& command) {
  switch (command.kind) {
    case CommandKind::Wait:
    case CommandKind::Idle:
      S.running = true;
      S.idle = command.kind == CommandKind::Idle;
      // Tested as durationNs < kLastMachineNs - now so the addition cannot overflow. A wait that
      // would pass the cap ends exactly at kLastMachineNs.
      S.budgetEnd =
          command.durationNs < kLastMachineNs - now ? now + command.durationNs : kLastMachineNs;
      S.runningEcho = command.echo;
      return true;  // logged when its time is used up
    case CommandKind::ExpectScreen: {
      Log("> " + EchoForLog(command.echo));
      // A mismatch is counted and logged, but play goes on.
      if (const uint32_t crc = recording::ScreenCrc(); crc != command.crc) {
        ++S.divergences;
        Log("diverged at line " + std::to_string(S.reader.lineNumber) + ": screen CRC " +
            recording::CrcText(crc) + ", expected " + recording::CrcText(command.crc));
      }
      return true;
    }
    case CommandKind::Dump:
    case CommandKind::Shot:
      if (S.hooks.output != nullptr) {
        std::string error;
        if (!S.hooks.output(command, error)) return Fail(error);
      }
      break;
    default:
      Deliver(now, command);
      break;
  }
  Log("> " + EchoForLog(command.echo));
  return true;
}

void FinishRunning() {
  S.running = false;
  Log("> " + EchoForLog(S.runningEcho));
}

}  // namespace

bool CheckScript(std::istream& script, bool writesOutputs, std::string& error) {
  Reader r;
  r.script = &script;
  r.checkOutputsInTheWay = writesOutputs;
  for (;;) {
    ScriptCommand command;
    std::string reason;
    if (!ReadCommand(r, command, reason)) {
      error = "line " + std::to_string(r.lineNumber) + ": " + Printable(reason);
      return false;
    }
    if (command.kind == CommandKind::None) return true;
  }
}

bool OpenScript(const std::string& path, std::ifstream& script, bool writesOutputs,
                std::string& error) {
  std::error_code failed;
  // A missing file passes here, so the open below reports the system's own reason.
  const auto type = std::filesystem::status(path, failed).type();
  if (type != std::filesystem::file_type::regular &&
      type != std::filesystem::file_type::not_found) {
    error = Printable(path) + " is not a regular file";
    return false;
  }
  script.open(path, std::ios::binary);
  if (!script) {
    error = "cannot open " + Printable(path) + " (" + std::strerror(errno) + ")";
    return false;
  }
  std::string reason;
  if (!CheckScript(script, writesOutputs, reason)) {
    error = Printable(path) + " " + reason;
    return false;
  }
  // Reading to the end left the stream failed. Without clear, seekg would do nothing.
  script.clear();
  script.seekg(0);
  if (!script) {
    error = "cannot read " + Printable(path) + " again";
    return false;
  }
  return true;
}

bool Begin(std::istream& script, const PlayerHooks& hooks, Preamble& preamble, std::string& error) {
  S = Sitting{};
  S.reader.script = &script;
  // Outputs in the way are looked for only when there is an output hook to write them.
  S.reader.checkOutputsInTheWay = hooks.output != nullptr;
  S.hooks = hooks;
  preamble = Preamble{};
  for (;;) {
    ScriptCommand first;
    std::string reason;
    if (!ReadCommand(S.reader, first, reason)) {
      Fail(reason);
      error = S.error;
      S.active = false;
      return false;
    }
    if (first.kind == CommandKind::Clock) {
      preamble.clockGiven = true;
      preamble.timeOfDayAtStartNs = first.durationNs;
    } else if (first.kind == CommandKind::ScoreFile) {
      preamble.scoreFileGiven = true;
      preamble.scoreFileAbsent = first.fileAbsent;
      preamble.scoreFile = first.file;
    } else {
      if (first.kind != CommandKind::None) {
        // The first command that is not set-up has already been read, so it is kept for Play.
        S.pending = std::move(first);
        S.havePending = true;
      }
      S.active = true;
      return true;
    }
    // Set-up commands are logged as they are read, before the program runs.
    Log("> " + EchoForLog(first.echo));
  }
}

PlayStep Play(int64_t now, host::WaitKind kind, uint64_t inputsAtWaitStart) {
  // Once the sitting has stopped, an empty error means the script ran out, and anything else means
  // it failed.
  if (!S.active) return {S.error.empty() ? Turn::End : Turn::Failed};
  for (;;) {
    // An input delivered since this input wait began ends the wait, and the program takes its
    // turn.
    if (kind == host::WaitKind::Input && S.inputs != inputsAtWaitStart) return {Turn::Program};
    if (S.running) {
      // An idle ends early once the program waits for input with no key queued. A wait always runs
      // its full time.
      if (S.idle && kind == host::WaitKind::Input && M.keys.empty()) {
        FinishRunning();  // the program waits for a key: the idle is over
      } else if (now < S.budgetEnd) {
        return {Turn::Time, S.budgetEnd};
      } else {
        FinishRunning();
      }
      continue;
    }
    // Commands run on until a wait or idle, whatever they deliver.
    while (!S.running) {
      ScriptCommand command;
      if (S.havePending) {
        command = std::move(S.pending);
        S.havePending = false;
      } else {
        std::string reason;
        if (!ReadCommand(S.reader, command, reason)) {
          Fail(reason);
          S.active = false;
          return {Turn::Failed};
        }
        if (command.kind == CommandKind::None) {
          Log("end");
          S.active = false;
          return {Turn::End};
        }
      }
      if (!Execute(now, command)) {
        S.active = false;
        return {Turn::Failed};
      }
    }
  }
}

uint64_t InputsDelivered() {
  return S.inputs;
}

int Divergences() {
  return S.divergences;
}

const std::string& Error() {
  return S.error;
}

bool Playing() {
  return S.active;
}

void Stop() {
  S = Sitting{};
}

}  // namespace sitting
