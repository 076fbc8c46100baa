// The window game's command line.
#pragma once

#include <string>

namespace sdl_host {

constexpr int kMaxScale = 8;

struct WindowOptions {
  bool fullscreen = false;
  bool keepRunning = false;  // --keep-running: machine time runs on while the player is away
  int scale = 0;  // the window is scale x (320 x 240); 0: the largest up to 3 that fits the screen
  bool record = false;  // --record FILE: the sitting written down as a script
  std::string recordPath;
  bool replay = false;  // --replay FILE: a recording played into the window
  std::string replayPath;
};

// Reads the command line into `options`. Returns -1 when the game should
// start, otherwise the exit status, with what to print: `out` for --help
// and --version (status 0), `err` for an option it cannot take (status 2,
// the reason and the usage).
int ReadOptions(int argc, const char* const* argv, WindowOptions& options, std::string& out,
                std::string& err);

}  // namespace sdl_host
