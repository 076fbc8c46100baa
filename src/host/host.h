// The few calls the machine makes into the host it runs on, and the two a
// program's main makes. One host is linked into each program: the SDL2
// window (tarven), the headless scripted runner (tarven-run) or the browser
// page. The game never calls these; only the machine layer and main do.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/machine.h"

namespace host {

// --- A program's life: every program's main (src/app/main.cpp) is
//   if (!host::Start(argc, argv, status)) return status;
//   return host::Finish(RunGame());

// Reads the program's arguments, opens what the host needs and starts
// machine time. False when the program ends here (help, a bad option, a
// device that will not open: said on standard error); `status` is then the
// program's exit status.
bool Start(int argc, char** argv, int& status);

// The game ended with `status`: the host closes and gives the program's
// exit status.
int Finish(int status);

// --- The machine's calls

// Machine time in nanoseconds since program start; never goes backwards.
int64_t Now();

enum class WaitKind {
  Time,   // only the deadline ends the wait
  Input,  // the program waits for a keystroke or mouse press (deadline may be far)
};

// Lets machine time pass until `deadline`, or, for WaitKind::Input, until a
// keystroke or a mouse press has come. The host queues the input that
// arrives meanwhile (QueueKey, QueueMove, QueuePress: stamped with Now(), it
// is taken at once) and shows the screen while it waits. It may return
// early; callers wait in a loop.
void Wait(int64_t deadline, WaitKind kind);

// A non-waiting poll of the input: the host queues what has arrived. A
// little time passes (1 ms, in every host), so a polling loop never spins.
void Poll();

// The speaker: every tone, rest, beep and silencing, in the machine's order.
void Speaker(const SpeakerEvent& event);

void ModeChanged(bool graphics);

// The program stops on an error (after the diagnostic went to stderr).
void FatalError(std::string_view message);

// RewriteFile reads, changes and replaces a file (under the system's lock)
// between these two calls, with FileWritten before the second. A host that
// keeps files beyond the folder (the page keeps them in the browser's
// storage, shared by its tabs) takes its own lock there and brings the file
// up to date before it is read. Every FileChangeBegins is followed by one
// FileChangeEnds, written or not.
void FileChangeBegins(std::string_view path);
void FileChangeEnds(std::string_view path);

// A file of the current directory was replaced (the browser host persists it).
void FileWritten(std::string_view path);

}  // namespace host
