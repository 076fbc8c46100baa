// The sequence of levels and games: the menu between levels, the end of a
// game with the top-five table and the game-over screen, and new games.
#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "flow/flow.h"
#include "machine/machine.h"
#include "scoring/scoring.h"
#include "screens/screens.h"

namespace {

// The fills recolour the key letter between "<" and ">" in column 11 of the
// line above them; a start point on the letter's background paints nothing.
void ContinueLine() {
  PrintAt(10, 10, "<C>ontinue Next Level");
  FloodFill(81, 75, 254, 0);
}

void NewGameLine(const char* text) {
  PrintAt(12, 10, text);
  FloodFill(86, 94, 198, 0);
}

void QuitLine() {
  PrintAt(14, 10, "<Q>uit Game");
  FloodFill(86, 109, 198, 0);
}

}  // namespace

Step BetweenLevelsMenu() {
  PrintAt(5, 5, "   TARVEN ROLF     Level:" + NumberText(Game.Level + 1));
  // The underline grows one dash at a time.
  const std::string dashes(27, '-');
  for (size_t q = 1; q <= 26; ++q) PrintAt(6, 7, dashes.substr(0, q));
  ContinueLine();
  NewGameLine("<N>ew Game Start Over");
  QuitLine();
  PrintAt(17, 10, "Grand Total: " + NumberText(Game.GrandTotal));

  FlushKeys();
  std::string key = WaitKeyIn("CcqQnN");
  UpperCase(key);
  if (key == "C") return Step{StartLevel};
  // Starting over or quitting drops the total: only a completed game reaches
  // the score file.
  if (key == "N") {
    ClearScreen();
    return Step{NewGame};
  }
  return Step{LeaveGame};
}

Step EndOfGame() {
  UpdateTopFive();
  return Step{GameOverScreen};
}

Step GameOverScreen() {
  FillBox(32, 28, 280, 151, 0);
  PrintAt(5, 5, "   TARVEN ROLF   ");
  FlushKeys();
  PrintAt(7, 5, "   YOUR TOTAL: " + NumberText(Game.GrandTotal));
  NewGameLine("<N>ew Game ");
  QuitLine();

  std::string key = WaitKeyIn("qQnN");
  UpperCase(key);
  if (key == "N") {
    ClearScreen();
    return Step{NewGame};
  }
  return Step{LeaveGame};
}

Step NewGame() {
  // Everything goes: the level, the total, the sound switch and the sprites,
  // which the first level cuts anew from the play-screen picture.
  ClearGameState();
  return Step{StartLevel};
}
