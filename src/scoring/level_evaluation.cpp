// The second half of a level's evaluation: the homes saved, the dry canals
// marked and counted, the level's score counted up and added to the total.
#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "board/layout.h"
#include "flow/flow.h"
#include "machine/machine.h"
#include "scoring/scoring.h"

namespace {

void ClearResultStrip() {
  FillBox(3, 174, 309, 198, 0);
}

// The homes text; the saved look of the land only when every estate was reached.
std::string HomesText(int estates) {
  if (estates == 1) return Game.AllHomesSaved == 1 ? "1 HOME SAVED" : "1 HOME LOST";
  if (Game.HomesSaved == 1) return "1 HOME SAVED";
  return std::to_string(Game.HomesSaved) + " HOMES SAVED";
}

}  // namespace

Step ScoreLevel() {
  ClearResultStrip();  // the selection bar goes
  PrintAt(23, 9, "  LEVEL:" + NumberText(Game.Level) + "   COMPLETE  ");
  WaitSeconds(2);
  ClearResultStrip();

  const int estates = EstatesInUse();
  Game.AllHomesSaved = 1;
  for (int k = 1; k <= estates; ++k) {
    if (Game.EstateReached[k] != 1) Game.AllHomesSaved = 0;
  }
  WaitSeconds(1);

  // The cursor stays behind the homes text for the label that follows it.
  PrintAt(23, 3, HomesText(estates), false);
  CoverEmptyBoxes(Game.AllHomesSaved == 1 ? Game.SavedTileSprite : Game.LostTileSprite);
  if (Game.SoundOff == 0) Tone(500, 1.0f);
  WaitSeconds(1);

  Print("   MISSED PATHS: ", false);
  if (Game.SoundOff == 0) Tone(200, 0.5f);
  WaitSeconds(1);

  MarkMissedPaths();
  if (Game.MissedPaths == 0) {
    WaitSeconds(1);
    const std::string none = "NONE";
    for (size_t i = 1; i <= none.size(); ++i) {
      PrintAt(23, 33, none.substr(0, i));  // spelled out letter by letter
      ClickTone();
      WaitTicks(5);
    }
  }
  WaitSeconds(2);

  PrintAt(23, 16, "  COMPUTING SCORE:    ");
  if (Game.SoundOff == 0) Tone(400, 1.0f);
  WaitSeconds(1);

  ComputeLevelScore();
  for (int v = 1; v <= Game.LevelScore; v += 14) {
    PrintAt(23, 34, "     ");
    PrintAt(23, 34, NumberText(v));
    ClickTone();
    WaitTicks(1);
  }
  PrintAt(23, 34, NumberText(Game.LevelScore));
  Game.GrandTotal = Game.GrandTotal + Game.LevelScore;
  if (Game.SoundOff == 0) Tone(1000, 1.0f);
  Game.LevelScore = 0;
  WaitSeconds(2);

  // The key band over the board; mouse buttons do not count.
  const std::string blanks(21, ' ');
  PrintAt(9, 10, blanks);
  if (Game.SoundOff == 0) Tone(500, 0.5f);
  PrintAt(10, 10, "  < PRESS ANY KEY >  ");
  PrintAt(11, 10, blanks);
  FlushKeys();
  ReadKey();

  // A panel over the middle of the board and the strip, ready for the menus.
  FillBox(32, 28, 280, 151, 0);
  ClearResultStrip();
  return Game.Level < LastLevel ? Step{BetweenLevelsMenu} : Step{EndOfGame};
}

void MarkMissedPaths() {
  // Every canal with a side still dry counts, whatever kept it dry.
  for (int r = 1; r <= 8; ++r) {
    for (int c = 1; c <= 12; ++c) {
      const int x = Game.BoxX[c];
      const int y = Game.BoxY[r];
      if (ReadPixel(x, y) == OccupiedColour) continue;
      const bool dry =
          AnySideProbe(x, y, ReadPixel, [](int colour) { return colour == ChannelColour; });
      if (!dry) continue;
      PutBlock(x, y, Game.LostTileSprite);
      RisingSweep();
      Game.MissedPaths = Game.MissedPaths + 1;
      PrintAt(23, 30, NumberText(Game.MissedPaths));
      WaitTicks(7);
    }
  }
}

void ComputeLevelScore() {
  Game.LevelScore += Game.AllHomesSaved == 1 ? 300 : 110;
  Game.LevelScore += 91 * Game.HomesSaved;
  Game.LevelScore += 31 * Game.Level;
  Game.LevelScore -= 6 * Game.MissedPaths;
  // A full minute leaves the clock at "00".
  Game.SecondsCharged = Game.ClockSeconds == "00" ? 60 : TextValue(Game.ClockSeconds);
  // The bonus reads the text itself, so "00" earns it too.
  if (TextValue(Game.ClockSeconds) < 31) Game.LevelScore += 33;
  Game.LevelScore -= Game.SecondsCharged;
}
