// The game in a window: the SDL2 host under the game's own start-up.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "flow/flow.h"
#include "host/headless/script.h"
#include "host/host.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/recording.h"
#include "scoring/scoring.h"

namespace {

// The local time of day, in nanoseconds since midnight. Read once: from here
// on machine time runs on the monotonic clock, whatever the wall clock does.
int64_t LocalTimeOfDayNs() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t sinceMidnight = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec);
  const auto subSecond = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             now.time_since_epoch() - std::chrono::seconds(seconds))
                             .count();
  return sinceMidnight * kNsPerSecond +
         (subSecond >= 0 && subSecond < kNsPerSecond ? subSecond : 0);
}

// --record FILE: the sitting goes into FILE, line by line, flushed, so a
// crash still leaves it readable up to the crash.
std::FILE* recordFile = nullptr;

void WriteRecordedLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), recordFile);
  std::fputc('\n', recordFile);
  std::fflush(recordFile);
}

void StartRecording() {
  std::string scoreFile;
  const bool haveScoreFile =
      FileExists(FindFile(ScoreFile)) != 0 && ReadWholeFile(ScoreFile, scoreFile);
  recording::Start(M.timeOfDayAtStartNs, haveScoreFile ? &scoreFile : nullptr, WriteRecordedLine,
                   KeyName);
}

}  // namespace

int main(int argc, char** argv) {
  const char* recordPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--record" && i + 1 < argc) {
      recordPath = argv[++i];
    } else if (option.rfind("--record=", 0) == 0) {
      recordPath = argv[i] + 9;
    } else {
      std::fprintf(stderr, "tarven: unknown option %s\nusage: tarven [--record FILE]\n", argv[i]);
      return 2;
    }
  }
  // Refused before the window opens, and nothing is overwritten before then.
  if (recordPath != nullptr) {
    recordFile = *recordPath != '\0' ? std::fopen(recordPath, "w") : nullptr;
    if (recordFile == nullptr) {
      std::fprintf(stderr, "tarven: cannot write the recording to '%s': %s\n", recordPath,
                   *recordPath != '\0' ? std::strerror(errno) : "no file name");
      return 2;
    }
  }
  std::string error;
  if (!sdl_host::Open(error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return 1;
  }
  // Machine time started inside Open (opening the sound device may take a
  // while): the time of day at machine time 0 is now less what has passed,
  // in whole hundredths, as a recording gives it.
  constexpr int64_t kDayNs = 24LL * 3600 * kNsPerSecond;
  constexpr int64_t kHundredthNs = kNsPerSecond / 100;
  const int64_t startNs = ((LocalTimeOfDayNs() - sdl_host::Elapsed()) % kDayNs + kDayNs) % kDayNs;
  M.timeOfDayAtStartNs = startNs - startNs % kHundredthNs;
  if (recordFile != nullptr) StartRecording();
  const int status = RunGame();
  recording::Finish("the program ended with status " + std::to_string(status), true);
  sdl_host::Close();
  if (recordFile != nullptr) std::fclose(recordFile);
  return status;
}
