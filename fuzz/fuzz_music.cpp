// The music language: any text either plays (and the tune then takes as long
// as its notes) or stops the program with a diagnostic; a crash, a hang or
// an uncaught exception is a fault. Input: the music text, a zero byte, then
// the text that "X" refers to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "host/headless/runner.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string_view music = input.substr(0, zero);
  const std::string_view referenced =
      zero == std::string_view::npos ? std::string_view{} : input.substr(zero + 1);

  // A fresh machine and virtual time from 0, with no script: every wait
  // simply jumps to its end.
  std::istringstream noScript;
  std::ostringstream noLog;
  headless::BeginSession(noScript, noLog);
  headless::EndSession();
  try {
    PlayTune(music, referenced);
    // Only the last period of the tune may still be sounding.
    for (const SoundSegment& s : M.sound) {
      if (s.periods < 0 || s.periods > 65535 || s.end < s.start) std::abort();
      if (s.frequency != 0 && (s.frequency < 16 || s.frequency > 15804)) std::abort();
    }
    if (!M.sound.empty() && M.sound.back().end - Now() > PeriodsToNs(1)) std::abort();
  } catch (const ProgramEnd& end) {
    if (end.status != kExitFatal) std::abort();
  }
  return 0;
}
