// `tarven --replay FILE`: a recording played into the window at real speed.
// The player's own keys and mouse are ignored until it has run out; then
// play goes on live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/script.h"

namespace sdl_host {

struct ReplayItem {
  int64_t at;  // machine time
  int line;    // in the recording, for a divergence report
  ScriptCommand command;
};

// Reads a recording: inputs and screen checks at their machine times, the
// time of day at machine time 0 (if given) and the score file it starts from
// (`scoreFileGiven`, `scoreFileAbsent`, `scoreFile`). False with a reason
// naming the line when it cannot be replayed in a window.
struct Replay {
  std::vector<ReplayItem> items;
  bool clockGiven = false;
  int64_t timeOfDayAtStartNs = 0;
  bool scoreFileGiven = false;
  bool scoreFileAbsent = false;
  std::string scoreFile;
};
bool ReadReplay(const std::string& path, Replay& replay, std::string& error);

// Hands the items to the host; from now until they run out, the host gives
// them to the machine at their times instead of the player's input.
void StartReplay(std::vector<ReplayItem> items);
bool Replaying();
// Machine time of the next item; INT64_MAX when none is left.
int64_t NextReplayAt();
// Gives the machine every item due at `now` (the next item's time). True
// when one was a keystroke or a press.
bool DeliverReplayed(int64_t now);

}  // namespace sdl_host
