// tarven: the window as a program. Its options, the recording and replay
// around the game, the window opened and closed. tarven --help tells the
// options.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_replay.h"
#include "os/game_files.h"
#include "machine/machine.h"
#include "os/process.h"
#include "sitting/play_folder.h"
#include "sitting/recording.h"

namespace {

// The local time of day, in nanoseconds since midnight. Read once: from here
// on machine time runs on the monotonic clock, whatever the wall clock does.
int64_t LocalTimeOfDayNs() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  os::LocalTime(seconds, local);
  const int64_t sinceMidnight = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec);
  const auto subSecond = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             now.time_since_epoch() - std::chrono::seconds(seconds))
                             .count();
  return sinceMidnight * kNsPerSecond +
         (subSecond >= 0 && subSecond < kNsPerSecond ? subSecond : 0);
}

}  // namespace

bool host::Start(int argc, char** argv, int& status) {
  sdl_host::WindowOptions options;
  std::string out, error;
  if (status = sdl_host::ReadOptions(argc, argv, options, out, error); status >= 0) {
    std::fputs(out.c_str(), stdout);
    std::fputs(error.c_str(), stderr);
    return false;
  }
  status = 2;
  const char* recordPath = options.record ? options.recordPath.c_str() : nullptr;
  const char* replayPath = options.replay ? options.replayPath.c_str() : nullptr;
  // Both refused before the window opens. A replay plays in a private copy
  // of the game folder, with the recording's score file, so the player's own
  // is never touched.
  sitting::Preamble replay;
  if (replayPath != nullptr && !sdl_host::OpenReplay(replayPath, replay, error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return false;
  }
  if (recordPath != nullptr && !recording::OpenFile(recordPath, error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return false;
  }
  if (replayPath != nullptr && !sitting::EnterPlayFolder(replay, error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return false;
  }
  if (!sdl_host::Open(options, error)) {
    sitting::LeavePlayFolder();
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    status = 1;
    return false;
  }
  // Machine time started inside Open (opening the sound device may take a
  // while): the time of day at machine time 0 is now less what has passed,
  // in whole hundredths, as a recording gives it.
  constexpr int64_t kDayNs = 24LL * 3600 * kNsPerSecond;
  constexpr int64_t kHundredthNs = kNsPerSecond / 100;
  const int64_t startNs = ((LocalTimeOfDayNs() - sdl_host::Elapsed()) % kDayNs + kDayNs) % kDayNs;
  M.timeOfDayAtStartNs =
      replay.clockGiven ? replay.timeOfDayAtStartNs : startNs - startNs % kHundredthNs;
  if (recordPath != nullptr) recording::StartHere(kScoreFile, recording::FileSink);
  return true;
}

int host::Finish(int status) {
  recording::Finish("the program ended with status " + std::to_string(status), true);
  sdl_host::Close();
  sitting::LeavePlayFolder();
  recording::CloseFile();
  return status;
}
