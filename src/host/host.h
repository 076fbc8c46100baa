// The few calls the machine makes into the host it runs on. One host is
// linked into each program: the SDL2 window (tarven), the headless scripted
// runner (tarven-run), later the browser. The game never calls these; only
// the machine layer does.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/machine.h"

namespace host {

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

// A file of the current directory was replaced (the browser host persists it).
void FileWritten(std::string_view path);

}  // namespace host
