// `tarven --replay FILE`: a recording played into the window at real speed,
// by the same player as the runner's. The player's own keys and mouse are
// ignored until it has run out; then play goes on live.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "sitting/player.h"

namespace sdl_host {

// Opens and checks the recording and reads its set-up (the time of day, the
// score file it starts from). False with one line saying what and why.
bool OpenReplay(const std::string& path, sitting::Preamble& preamble, std::string& error);
bool Replaying();
// A replay that has run out: play went on live, in the replay's own folder.
bool ReplayEnded();
// What the replay does at `now` inside a wait of this kind, which began when
// ReplayedInputs() was `inputsAtWaitStart`: true in `programsTurn` when the
// wait is over; otherwise the machine time up to which time may pass
// (INT64_MAX once the replay has run out).
int64_t PlayReplay(int64_t now, host::WaitKind kind, uint64_t inputsAtWaitStart,
                   bool& programsTurn);
uint64_t ReplayedInputs();

}  // namespace sdl_host
