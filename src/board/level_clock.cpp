// The level clock: the difference between the time of day and the level's
// start, shown in the top-right corner and by a hand down the gauge, with a
// tick every second and the end of play after a full minute.
#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "machine/machine.h"

bool ClockStep() {
  Game.PassCount = Game.PassCount + 1;
  if (Game.PassCount <= 5) return false;
  Game.PassCount = 0;
  std::string elapsed;
  ELAPSED(Game.LevelStartTime, TimeOfDay(), elapsed);
  return UpdateClock(elapsed);
}

bool UpdateClock(const std::string& elapsed) {
  Game.ClockSeconds = elapsed.substr(elapsed.size() - 2);
  const int seconds = TextValue(Game.ClockSeconds);
  // Armed once past the "00" shown at the start, so that one does not end the level.
  if (seconds > 2) Game.ClockArmed = 1;
  PrintAt(1, 39, Game.ClockSeconds);

  if (Game.ClockArmed == 1 && Game.ClockSeconds == "00") {
    ReleaseWater();
    return true;
  }

  // The tick sounds only when exactly one second has passed since the last
  // one was started; a slower update misses it for the rest of the level.
  if (Game.TickPending == 0) {
    Game.TickStartTime = TimeOfDay();
    Game.TickPending = 1;
  }
  std::string sinceTick;
  ELAPSED(Game.TickStartTime, TimeOfDay(), sinceTick);
  if (sinceTick.substr(sinceTick.size() - 2) == "01") {
    Game.TickPending = 0;
    if (Game.SoundOff == 0) Tone(100, 0.1f);
  }

  // The old hand stays: the gauge fills downward as the seconds pass.
  PutBlock(308, 2 * seconds + 18, Game.ClockHandSprite);
  return false;
}
