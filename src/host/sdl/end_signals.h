// The signals that ask a program to end (SIGTERM, SIGINT from Ctrl+C, SIGHUP
// from a closed terminal). The window game does not die where it stands:
// the signal is noted, and the host ends the program at its next wait, as a
// closed window does, with the conventional status 128 + the signal's number.
// A score file being written at that moment is finished first.
#pragma once

namespace sdl_host {

// Installs the handlers and keeps SDL from installing its own (which would
// turn the signals into a closed window and a status of 0). Call before
// SDL_Init.
void CatchEndSignals();

// The signal caught since, 0 when none.
int CaughtEndSignal();

}  // namespace sdl_host
