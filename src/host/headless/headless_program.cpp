// tarven-run SCRIPT: the runner as a program. The game headless, in virtual
// time, driven by a script (a file, or - for standard input) and logging its
// events on standard output. tarven-run --help tells the script language and
// the log.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "app/version.h"
#include "host/headless/runner.h"
#include "host/host.h"
#include "os/process.h"
#include "sitting/outputs.h"
#include "sitting/player.h"
#include "sitting/recording.h"
#include "sitting/script.h"

namespace {

// Kept at file scope because Start returns while the script is still unread: StartScripted is
// handed this stream, and the host reads its lines only as the run needs time to pass, so the
// stream must outlive Start.
std::ifstream scriptFile;

// Printed on standard error after any command line that leaves no single script name, followed by
// a pointer to --help. Its two lines also open kHelp word for word, so a change to the usage
// belongs in both.
constexpr const char* kUsage =
    "usage: tarven-run [--in-place] [--out FOLDER] [--record FILE] SCRIPT\n"
    "       (SCRIPT: a file, or - for standard input)\n";

// Printed on standard output for -h or --help, with status 0. The log events it lists (tone, rest,
// silence, beep, mode graphics or mode text, fatal) are the strings the headless host writes, so a
// change to an event's wording there should be made here as well.
constexpr const char* kHelp =
    "usage: tarven-run [--in-place] [--out FOLDER] [--record FILE] SCRIPT\n"
    "       (SCRIPT: a file, or - for standard input)\n"
    "       tarven-run --help | --version\n"
    "\n"
    "Runs Tarven Rolf with no window and no sound device, in virtual time. Time\n"
    "passes only while a wait or idle runs, so a script always gives the same log.\n"
    "\n"
    "Where it plays: in a private copy of the game folder, made in the temporary\n"
    "folder and removed at the end: the three asset files as tarven would find\n"
    "them from the current folder (an installed runner: its data folder), and the\n"
    "script's score-file, or else a copy of the player's own TARVROL.SCR. Your own\n"
    "score file is never changed.\n"
    "  --in-place      play in the current folder itself, with its own score file\n"
    "                  (the game writes its top five there); a score-file line is\n"
    "                  written only where no score file is, or the same one\n"
    "  --out FOLDER    where dump and shot write (default: the current folder)\n"
    "  --record FILE   write the run down as a recording (exact waits, screen\n"
    "                  checks), as the window's --record writes a sitting\n"
    "\n"
    "What a script may not do (refused before the game starts, status 2, with the\n"
    "line's number): dump or shot anything but a plain file name (no folders, no\n"
    "..), one of the game's own files, or a file already in the output folder\n"
    "(a run replaces only what it wrote itself); more than 256 dumps and shots\n"
    "(64 MB in all); a line longer than 4 MB; clock or score-file after the start.\n"
    "\n"
    "Script: one command a line; blank lines and lines starting with # are skipped.\n"
    "  clock 09:30:00        the time of day at virtual time 0 (HH:MM:SS[.CC]);\n"
    "                        first line only, otherwise 12:00:00\n"
    "  score-file none       the score file the run starts from: none, empty, or\n"
    "                        its bytes in hex (score-file 4a4b...); once, at the start\n"
    "  wait 1500ms           let the game run that long: ms, s, or t (clock ticks,\n"
    "                        18.2 a second), fractions allowed: 2.5s, 36t\n"
    "  idle                  let the game run until it waits for a key, at most 600 s\n"
    "  idle 90s              the same with another limit\n"
    "  key n                 a keystroke: a character, or space enter esc backspace\n"
    "                        tab up down left right home end pgup pgdn ins del f1-f12\n"
    "  key 0/59              a keystroke by its codes: ASCII/scan, in decimal\n"
    "  text JRK              one keystroke for each character of the rest of the line\n"
    "  move 160 100          put the pointer on pixel (x 0-319, y 0-199); the game's\n"
    "                        limits hold it in as the mouse driver does\n"
    "  click 17 186          move the pointer there and press the left button\n"
    "  click                 press the left button where the pointer is\n"
    "  rclick 17 186         the same with the right button (or rclick alone)\n"
    "  move mouse 321 100    the pointer in the mouse driver's units (x 0-639, odd\n"
    "                        ones included, y 0-199); also click mouse X Y\n"
    "  dump screen.bin       the screen's memory: 64,000 pixels and the 768-byte\n"
    "                        palette, or on the text screen 4,000 bytes of\n"
    "                        character and attribute\n"
    "  shot screen.png       the picture a player sees, at 4:3 (960 x 720)\n"
    "  expect-screen 0a1b2c3d  the CRC-32 of the screen's memory (the bytes a dump\n"
    "                        writes) must be this; a difference is logged\n"
    "\n"
    "Keys and clicks wait until the game reads them, as on the PC. Two clicks with\n"
    "no wait between them are two presses counted by the mouse driver, which the\n"
    "game reads at once as one count: they act as one click. Put a wait between\n"
    "them (wait 100ms) for two clicks.\n"
    "\n"
    "Log, on standard output, one line an event: <virtual ms> <event>\n"
    "  > COMMAND             a command carried out (a wait or idle when it ends)\n"
    "  tone F P              a tone of F Hz for P speaker periods starts\n"
    "  rest P                a rest of P speaker periods starts\n"
    "  silence               the speaker is silenced\n"
    "  beep                  the PC's beep\n"
    "  mode graphics         the screen changed mode (or: mode text)\n"
    "  fatal MESSAGE         the program stopped on an error\n"
    "  diverged at line N: screen CRC C, expected E   an expect-screen did not match\n"
    "  exit N                the program ended with status N\n"
    "  end                   the script ran out while the game still ran\n"
    "for example:\n"
    "  0.000 > clock 09:30:00\n"
    "  0.000 mode graphics\n"
    "  9396.703 > idle\n"
    "\n"
    "Exit status: the game's own, 0 when the script ran out first, 2 for a script\n"
    "line that cannot be read (its number and the reason on standard error), 3\n"
    "when an expect-screen did not match.\n";

}  // namespace

// Returns true only when a scripted run has begun, as StartScripted reports. On false, the program
// ends with status. Status starts as kExitBadScript, so every early return counts as a failure
// unless it sets status itself; only help and version set 0.
bool host::Start(int argc, char** argv, int& status) {
  status = kExitBadScript;
  // The log is the same bytes on every system.
  os::MakeStandardStreamsBinary();
  std::string error;
  headless::Place place = headless::Place::PrivateCopy;
  std::string out;
  int at = 1;
  // Options are read up to the first word that is not an option, and that word must be the last
  // argument. For example, with "tarven-run --out shots run.txt", at goes 1, then 2 for "shots",
  // then 3 for "run.txt", which breaks with argc 4. A lone "-" is one character long, so it is
  // taken as the script name rather than as an option.
  for (; at < argc; ++at) {
    const std::string option = argv[at];
    if (option == "-h" || option == "--help") {
      std::fputs(kHelp, stdout);
      status = 0;
      return false;
    }
    if (option == "--version") {
      std::printf("tarven-run %s\n", kTarvenVersion);
      status = 0;
      return false;
    }
    if (option == "--in-place") {
      place = headless::Place::InPlace;
    } else if ((option == "--out" || option == "--record") && at + 1 < argc) {
      if (option == "--out") {
        out = argv[++at];
        // Each --out replaces the folder named by an earlier one; the folder is only checked after
        // all options are read.
        continue;
      }
      // The run written down as a recording (exact waits, screen checks), as
      // the window's --record writes a sitting.
      if (!recording::OpenFile(argv[++at], error)) {
        std::fprintf(stderr, "tarven-run: %s\n", Printable(error).c_str());
        return false;
      }
      // The sink is installed only after the file has opened. A file that cannot be opened ends
      // the run before any script line is read.
      headless::RecordTo(recording::FileSink);
    } else if (option.size() > 1 && option[0] == '-') {
      std::fprintf(stderr, "tarven-run: unknown option '%s'\n", Printable(option).c_str());
      // Setting at to argc makes the count check below fail, so the usage text follows the
      // unknown-option message.
      at = argc;
      break;
    } else {
      break;
    }
  }
  // Exactly one word must remain. No script name, or extra words after it, both print the usage.
  if (at != argc - 1) {
    std::fputs(kUsage, stderr);
    std::fputs("tarven-run --help tells the options, the script's commands and the log\n", stderr);
    return false;
  }
  // The output folder is settled before the script is opened, so a folder that cannot be used
  // stops the run before any script line is read.
  if (!sitting::SetOutputFolder(out, error)) {
    std::fprintf(stderr, "tarven-run: %s\n", error.c_str());
    return false;
  }
  const std::string name = argv[at];
  // The script comes from standard input here. The log always goes to standard output, which was
  // already switched to binary above.
  if (name == "-") return headless::StartScripted(std::cin, std::cout, place);
  if (!sitting::OpenScript(name, scriptFile, true, error)) {
    std::fprintf(stderr, "tarven-run: %s\n", error.c_str());
    return false;
  }
  return headless::StartScripted(scriptFile, std::cout, place);
}

// The status returned is the one FinishScripted gives back, not necessarily the game's own. The
// recording file is closed only after the scripted session has finished.
int host::Finish(int status) {
  status = headless::FinishScripted(status);
  recording::CloseFile();
  return status;
}
