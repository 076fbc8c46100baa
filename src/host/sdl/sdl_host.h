// The SDL2 host: a window showing the PC's screen, the keyboard and mouse
// fed into the machine, the speaker through the sound device, and machine
// time from the monotonic clock. The machine reaches it through host.h.
#pragma once

#include <cstdint>
#include <string>

#include "host/sdl/sdl_options.h"

namespace sdl_host {

// Opens the window (a display is required) and, when there is one, the
// sound device (without one the game runs the same, silently). Machine time
// starts here. False with a one-line reason when no window can be had.
bool Open(const WindowOptions& options, std::string& error);
void Close();
// Real time since Open, in ns (machine time may still be at 0).
int64_t Elapsed();

}  // namespace sdl_host
