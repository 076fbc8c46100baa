// The headless host: the game in virtual time, driven by a script of
// commands (keys, clicks, waits, screen dumps) and telling what happened in
// a log of time-stamped events. Time passes only while a `wait` or `idle`
// command runs, so a script always gives the same run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "flow/flow.h"
#include "sitting/player.h"

constexpr int kExitBadScript = 2;
constexpr int kExitDiverged = 3;  // an expect-screen did not match

namespace headless {

// Where a run plays: in a private copy of the game folder (what the runner
// program does unless told otherwise), or in the current folder itself, with
// its own score file.
enum class Place { PrivateCopy, InPlace };

// Runs `program` (returning its exit status) in the current folder under
// the script; the log goes to `log`, line by line, flushed. Returns the exit
// status: the program's own, 0 when the script ran out first, 2 for a
// script line that cannot be read, 3 when the screen differed from an
// `expect-screen` line (the script still runs to its end).
int RunScripted(int (*program)(), std::istream& script, std::ostream& log,
                Place place = Place::InPlace);

// RunScripted in two halves around the program, for a program's main:
// StartScripted begins the session (false, with the reason on standard
// error, when the first line cannot be read: the run ends with status 2);
// FinishScripted logs the end and turns the program's status into the run's.
bool StartScripted(std::istream& script, std::ostream& log, Place place);
int FinishScripted(int status);

// Makes the next RunScripted write down its sitting, as `tarven --record`
// does (a recording of a hand-written script: exact waits and screen checks);
// each line goes to `sink`. Null stops it.
void RecordTo(void (*sink)(std::string_view line));

// A scripted session without a program around it, for procedures of the
// machine called in-process: the machine is reset, virtual time starts at 0
// and the script's set-up is read (a `clock` there takes effect; the score
// file is the caller's to put in place). False with "line N: reason".
bool BeginSession(std::istream& script, std::ostream& log, sitting::Preamble& preamble,
                  std::string& error);
inline bool BeginSession(std::istream& script, std::ostream& log) {
  sitting::Preamble preamble;
  std::string error;
  return BeginSession(script, log, preamble, error);
}

enum class SessionEnd {
  Running,      // still running, or the program ended by itself
  ScriptEnd,    // the script ran out while the program ran
  ScriptError,  // a line could not be read or a file not written
};
SessionEnd HowEnded();
// How many `expect-screen` lines did not match the screen.
int Divergences();

// Logs an event at the current virtual time while a session runs.
void LogEvent(std::string_view event);

// Ends the session; Now() keeps the last virtual time, and waits afterwards
// simply jump to their deadline.
void EndSession();

}  // namespace headless

// The game under a script. Inline so that the game library is linked in by
// the program that runs it, not by the host library (tools and tests link
// the host without the game).
inline int RunHeadless(std::istream& script, std::ostream& log,
                       headless::Place place = headless::Place::InPlace) {
  return headless::RunScripted(RunGame, script, log, place);
}
