/*
 * Plays a recorded sitting into the window through the shared sitting player, using a file-scope
 * stream opened by OpenReplay. PlayReplay is called inside each host wait and turns the player's
 * step into either ending the wait or a machine time up to which time may pass. When the player
 * reports an end or a failure, it prints why, sets `ended`, closes the stream, and live play
 * continues.
 */
#include "host/sdl/sdl_replay.h"

#include <climits>
#include <cstdio>
#include <fstream>

namespace sdl_host {
namespace {

std::ifstream file;
bool ended = false;

// The window writes no dumps or shots; a screen that differs is told.
void Report(std::string_view event) {
  // Only divergence events are printed; every other event the player reports is dropped.
  if (event.starts_with("diverged")) {
    std::fprintf(stderr, "tarven: the replay %.*s\n", static_cast<int>(event.size()), event.data());
  }
}

}  // namespace

bool OpenReplay(const std::string& path, sitting::Preamble& preamble, std::string& error) {
  // Begin runs only if the script opened, so `error` holds the first failure.
  return sitting::OpenScript(path, file, false, error) &&
         sitting::Begin(file, {Report, nullptr}, preamble, error);
}

bool Replaying() {
  return sitting::Playing();
}

bool ReplayEnded() {
  return ended;
}

int64_t PlayReplay(int64_t now, host::WaitKind kind, uint64_t inputsAtWaitStart,
                   bool& programsTurn) {
  programsTurn = false;
  if (!sitting::Playing()) return INT64_MAX;
  const sitting::PlayStep step = sitting::Play(now, kind, inputsAtWaitStart);
  switch (step.turn) {
    case sitting::Turn::Program:
      programsTurn = true;
      return now;
    case sitting::Turn::Time:
      return step.until;
    case sitting::Turn::End:
      std::fprintf(stderr,
                   "tarven: the replay has ended; play goes on (a game from here is not kept "
                   "in your top five)\n");
      break;
    case sitting::Turn::Failed:
      std::fprintf(stderr, "tarven: the replay stopped at %s; play goes on\n",
                   sitting::Error().c_str());
      break;
  }
  ended = true;
  file.close();
  // The replay's last input still ends the wait it came in.
  programsTurn = kind == host::WaitKind::Input && sitting::InputsDelivered() != inputsAtWaitStart;
  return INT64_MAX;
}

uint64_t ReplayedInputs() {
  return sitting::InputsDelivered();
}

}  // namespace sdl_host
