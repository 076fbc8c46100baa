// Playing a sitting: the commands of a script (a recording, or one written by
// hand) carried out at their machine times into the machine's input queue,
// with the screen checked where the script says. The runner, the window's
// --replay and the page all play through it, so a sitting replays the same
// in each of them.
//
// A host lets the program run and, inside each of its waits, asks Play what
// the script does at the current machine time: give the program its turn,
// let time pass up to a moment, or nothing more (the script has run out).
#pragma once

#include <climits>
#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

#include "host/host.h"
#include "sitting/script.h"

namespace sitting {

// The set-up a sitting starts from, read before the program starts.
struct Preamble {
  bool clockGiven = false;
  int64_t timeOfDayAtStartNs = 0;  // at machine time 0
  bool scoreFileGiven = false;
  bool scoreFileAbsent = false;  // score-file none
  std::string scoreFile;         // its bytes
};

// What a host does with what is not input.
struct PlayerHooks {
  // An event for the log at the current machine time: "> COMMAND" as each
  // command is carried out (a wait or idle when it ends), "diverged at line
  // N: ..." for a screen that differs from an expect-screen.
  void (*log)(std::string_view event) = nullptr;
  // Writes a dump or a shot, false with the reason. Null: they are skipped.
  bool (*output)(const ScriptCommand& command, std::string& error) = nullptr;
};

// Reads a whole script without playing it, by the rules Play applies, so that
// a bad line is refused before the program starts: with `writesOutputs`, a
// dump or shot onto a file already in the output folder too. False with
// "line N: reason" in `error`.
bool CheckScript(std::istream& script, bool writesOutputs, std::string& error);

// Opens a script file (a regular file: a FIFO or a folder would hang or read
// as nothing) and checks it whole with CheckScript, ready to be played from
// its start. False with one line saying what and why.
bool OpenScript(const std::string& path, std::ifstream& script, bool writesOutputs,
                std::string& error);

// Starts a sitting: reads its set-up (clock, score-file) from the start of
// `script`, which must outlive the sitting. False with "line N: reason".
bool Begin(std::istream& script, const PlayerHooks& hooks, Preamble& preamble, std::string& error);

enum class Turn {
  Program,  // a wait for input has had its input: the program's turn
  Time,     // let machine time pass up to `until`, then play again
  End,      // the script has run out
  Failed,   // a line could not be read or an output written: Error()
};
struct PlayStep {
  Turn turn = Turn::End;
  int64_t until = INT64_MAX;
};

// Carries out what the script does at `now` inside a wait of the program of
// this kind, which began when InputsDelivered() was `inputsAtWaitStart`.
// Commands run until a wait or idle; a wait for input that has had an input
// by then ends there. Never moves time: the host does, up to `until`.
PlayStep Play(int64_t now, host::WaitKind kind, uint64_t inputsAtWaitStart);

// Keystrokes and presses handed to the machine so far.
uint64_t InputsDelivered();
int Divergences();
// "line N: reason" after Turn::Failed.
const std::string& Error();
bool Playing();
// Forgets the sitting (the script is not read again).
void Stop();

}  // namespace sitting
