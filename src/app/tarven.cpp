// The game in a window: the SDL2 host under the game's own start-up.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "flow/flow.h"
#include "host/host.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"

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

}  // namespace

int main() {
  std::string error;
  if (!sdl_host::Open(error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return 1;
  }
  // Machine time started inside Open (opening the sound device may take a
  // while): the time of day at machine time 0 is now less what has passed.
  constexpr int64_t kDayNs = 24LL * 3600 * kNsPerSecond;
  M.timeOfDayAtStartNs = ((LocalTimeOfDayNs() - host::Now()) % kDayNs + kDayNs) % kDayNs;
  const int status = RunGame();
  sdl_host::Close();
  return status;
}
