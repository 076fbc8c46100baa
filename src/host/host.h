// The few calls the machine makes into the host it runs on. One host is
// linked into each program: the SDL2 window (tarven), the headless scripted
// runner (tarven-run), later the browser. The game never calls these; only
// the machine layer does.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// Machine time in nanoseconds since program start; never goes backwards.
int64_t Now();

enum class WaitKind {
  Time,   // only the deadline ends the wait
  Input,  // the program waits for a keystroke or mouse press (deadline may be far)
};

// Lets machine time pass until `deadline`, or, for WaitKind::Input, until an
// input event has been delivered into the machine (PushKey, PressMouseButton).
// The host keeps the machine's input up to date and shows the screen while
// it waits. It may return early; callers wait in a loop.
void Wait(int64_t deadline, WaitKind kind);

// A non-waiting poll of the input: the host delivers what has arrived. A
// little time passes (headless: exactly 1 ms), so a polling loop never spins.
void Poll();

// The speaker: a segment of the tone queue has been scheduled (frequency 0
// is a rest), or the speaker was silenced at `at`.
void SoundQueued(int64_t start, int frequency, int periods);
void SoundSilenced(int64_t at);

void Beep();
void ModeChanged(bool graphics);

// The program stops on an error (after the diagnostic went to stderr).
void FatalError(std::string_view message);

// A file of the current directory was replaced (the browser host persists it).
void FileWritten(std::string_view path);

}  // namespace host
