// The score file is the one file the game both reads and writes, and a
// player may have edited it by hand. Whatever it holds, reading it must not
// crash, must give scores within 16 bits, and a table written back must read
// as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/game_state.h"
#include "scoring/scoring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ParseScoreFile(bytes);
  bool quoted = false;
  for (int i = 0; i < 8; ++i) {
    if (Game.TopScore[i] < -32768 || Game.TopScore[i] > 32767) std::abort();
    if (Game.TopInitials[i].find_first_of("\r\n") != std::string::npos) std::abort();
    quoted = quoted || Game.TopInitials[i].find('"') != std::string::npos;
  }
  // A double quote inside a text cannot be written back in the file's own
  // layout, so only tables without one must survive the round trip.
  if (quoted) return 0;
  const auto initials = Game.TopInitials;
  const auto scores = Game.TopScore;
  ParseScoreFile(ScoreFileText());
  for (int i = 1; i <= 5; ++i) {
    if (Game.TopInitials[i] != initials[i] || Game.TopScore[i] != scores[i]) std::abort();
  }
  return 0;
}
