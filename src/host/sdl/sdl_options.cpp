/*
 * Reads the command line from left to right into WindowOptions and returns an exit status or -1.
 * --help and --version stop at once with status 0, so any argument after them is never checked.
 * The first argument it cannot take stops it with status 2, the reason and the usage. Values come
 * either as the next argument or after '=' (as in --scale=4 or --record=FILE), except for -s,
 * which only takes the next argument. -1 means every argument was read and the window should open.
 */
#include "host/sdl/sdl_options.h"

#include <string_view>

#include "app/version.h"

namespace sdl_host {
namespace {

// Printed alone for --help and appended after the reason of every refusal, so both show the same
// text.
constexpr const char* kUsage =
    "usage: tarven [--fullscreen] [--scale N] [--keep-running] [--record FILE]\n"
    "              [--replay FILE]\n"
    "\n"
    "Tarven Rolf: dig canals so that the water reaches the estates. Started in a\n"
    "folder that holds TARVEN1.OVL, TARVEN2.OVL and TARVEN.DAT, it plays there and\n"
    "keeps the five best totals there in TARVROL.SCR; otherwise an installed game\n"
    "reads its pictures from its data folder and keeps the totals in\n"
    "$XDG_DATA_HOME/tarven-rolf (~/.local/share/tarven-rolf).\n"
    "\n"
    "options:\n"
    "  -f, --fullscreen  start in full screen\n"
    "  -s, --scale N     a window of N times 320 x 240 pixels, N from 1 to 8\n"
    "                    (default: 3; never larger than fits the screen)\n"
    "      --keep-running  let the game's time run on while the window is\n"
    "                    minimised or another window has the focus (by\n"
    "                    default the game pauses: the level clock, the tunes\n"
    "                    and the title wait until the player comes back)\n"
    "      --record FILE write the sitting down as a script that tarven-run\n"
    "                    replays exactly, checking the screen as it goes\n"
    "      --replay FILE play a recording in the window at real speed, in a\n"
    "                    private copy of the game folder (your score file is\n"
    "                    never touched, a game played on is not kept); the\n"
    "                    player's keys and mouse count once it has run out\n"
    "  -h, --help        show this help and end\n"
    "      --version     show the version and end\n"
    "\n"
    "In the window: Alt+Enter switches between window and full screen. The\n"
    "arrow goes where the pointer is (a mouse, a tablet, a pen, a touch screen,\n"
    "a remote desktop); while the game shows it the window holds the mouse\n"
    "inside the game's limits. Ctrl+F10 or Alt+Tab lets it go, a click in the\n"
    "picture takes it back. A tap is a click, or a key where any key will do.\n"
    "\n"
    "SDL's own environment variables apply, for example SDL_VIDEODRIVER,\n"
    "SDL_AUDIODRIVER, or SDL_FRAMEBUFFER_ACCELERATION=1 to draw the window\n"
    "through the graphics card instead of the processor.\n";

// Takes one or two decimal digits, so the value stays at most 99 before the range check and cannot
// overflow. "03" reads as 3, while "0", "9" and "100" are refused. On refusal `scale` is left as
// it was.
bool ReadScale(std::string_view text, int& scale) {
  if (text.empty() || text.size() > 2) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxScale) return false;
  scale = value;
  return true;
}

}  // namespace

int ReadOptions(int argc, const char* const* argv, WindowOptions& options, std::string& out,
                std::string& err) {
  // Each refusal has the program's name before the reason and the usage after it, and ends with
  // status 2.
  auto refuse = [&](const std::string& reason) {
    err = "tarven: " + reason + "\n" + kUsage;
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Returns where it stands: "--help --scale 0" prints the help, but "--scale 0 --help" is
    // refused at the scale.
    if (arg == "-h" || arg == "--help") {
      out = kUsage;
      return 0;
    }
    if (arg == "--version") {
      out = std::string("tarven ") + kTarvenVersion + "\n";
      return 0;
    }
    if (arg == "-f" || arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--keep-running") {
      options.keepRunning = true;
    } else if (arg == "-s" || arg == "--scale" || arg.starts_with("--scale=")) {
      std::string_view value;
      if (arg.starts_with("--scale=")) {
        value = arg.substr(8);
      } else if (i + 1 < argc) {
        // Skips the value so the loop does not read it as an option. "-s --fullscreen" therefore
        // reads "--fullscreen" as the scale and refuses it.
        value = argv[++i];
      } else {
        return refuse("option '" + std::string(arg) + "' needs a number");
      }
      if (!ReadScale(value, options.scale)) {
        return refuse("bad scale '" + std::string(value) + "' (a whole number from 1 to " +
                      std::to_string(kMaxScale) + ")");
      }
    } else if (const std::string_view name = arg.substr(0, arg.find('='));
               name == "--record" || name == "--replay") {
      // `name` is the argument up to its first '='. "--record=out.txt" gives "--record", and
      // anything like "--recordx" falls through to the unknown-option refusal.
      const bool record = name == "--record";
      std::string& path = record ? options.recordPath : options.replayPath;
      (record ? options.record : options.replay) = true;
      // An '=' follows the name, so the path is whatever comes after it.
      if (arg.size() > name.size()) {
        path = std::string(arg.substr(name.size() + 1));
      } else if (i + 1 < argc) {
        path = argv[++i];
      } else {
        return refuse("option '" + std::string(name) + "' needs a file name");
      }
    } else if (arg.starts_with("-")) {
      // Any other argument starting with '-' is refused, a lone "-" included.
      return refuse("unknown option '" + std::string(arg) + "'");
    } else {
      return refuse("unexpected argument '" + std::string(arg) + "'");
    }
  }
  // Options not given keep their defaults; scale stays 0, which the window reads as the largest up
  // to 3 that fits the screen.
  return -1;
}

}  // namespace sdl_host
