// Whole scripts through the runner's session: line ends of every kind, a
// byte-order mark, very long lines, waits that add up past any clock. A
// small program stands in for the game, waiting for input and for ticks as
// the game does. Whatever the script, the run ends with a status the runner
// documents, and the log's time stamps never go backwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "host/headless/runner.h"
#include "machine/machine.h"

namespace {

constexpr int kProgramQuit = 5;

int Program() {
  for (;;) {
    int ascii = 0, scan = 0, left = 0, right = 0;
    WaitInput(1, ascii, scan, left, right);
    WaitTicks(static_cast<unsigned>(ascii % 5));
    if (ascii == 'q') return kProgramQuit;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Commands that write files are left out: a fuzzer must not write where
  // a script names.
  for (const char* writes : {"dump", "shot", "score-file"}) {
    if (bytes.find(writes) != std::string::npos) return 0;
  }
  std::istringstream script(bytes);
  std::ostringstream log;
  const int status = headless::RunScripted(Program, script, log);
  if (status != 0 && status != kExitBadScript && status != kProgramQuit &&
      status != kExitDiverged) {
    std::abort();
  }
  // Time stamps: milliseconds with three decimals, never decreasing.
  std::istringstream lines(log.str());
  long double last = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) std::abort();
    const long double at = std::stold(line.substr(0, space));
    if (at < last) std::abort();
    last = at;
  }
  return 0;
}
