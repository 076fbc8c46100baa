// Setting up one level: the play field, the estates, obstacles, lakes and the
// water source from random draws, then the pointer, and on into play.
#include "board/board.h"
#include "board/game_state.h"
#include "board/layout.h"
#include "machine/machine.h"

namespace {

// A draw of the form INT(Random * n) + base.
int Draw(int n, int base) {
  return INT(Random() * static_cast<float>(n)) + base;
}

// The seconds of the time of day, 0..59: the seed of every layout.
double SecondsOfTheDay() {
  return TextValue(TimeOfDay().substr(6, 2));
}

void PutEstate(int estate, int picture, int row, int column) {
  Game.EstateX[estate] = Game.BoxX[column];
  Game.EstateY[estate] = Game.BoxY[row];
  PutBlock(Game.EstateX[estate], Game.EstateY[estate], Game.EstateSprite[picture]);
}

// Level 3's estates; also the layout of any level the table does not name.
void PlaceThirdLevelEstates() {
  int picture = Draw(2, 1);
  int row = Draw(4, 2);
  int column = Draw(2, 5);
  PutEstate(1, picture, row, column);
  Randomize(SecondsOfTheDay());
  picture = Draw(2, 3);
  row = Draw(4, 3);
  column = Draw(2, 9);
  PutEstate(2, picture, row, column);
}

bool NearAnOpening(int column, int row) {
  const auto opening = [](int c, int r) { return BoxHasOpening(Game.BoxX[c], Game.BoxY[r]); };
  return opening(column, row) || opening(column, row - 1) || opening(column, row + 1) ||
         opening(column - 1, row) || opening(column + 1, row);
}

}  // namespace

Step StartLevel() {
  Game.SelectedKind = 0;
  SetGraphicsMode();  // nothing happens unless the instructions left text mode on
  Game.Level = Game.Level + 1;

  if (Game.SpritesLoaded == 0) {
    CutSprites();
  } else {
    FillBoxTables();
    RedrawPlayField();
  }

  PlaceEstates();
  PlaceObstaclesAndLakes();
  PlaceSource();

  Game.PassCount = 0;
  // The digits read "00" until the first update, so a space bar before it is
  // charged as "00" too, not with the last level's seconds.
  Game.ClockSeconds = "00";
  Game.ClockArmed = 0;
  Game.TickPending = 0;
  Game.SelectedKind = 0;
  Game.PiecePlaced = 0;
  Game.EstateReached = {};
  Game.MissedPaths = 0;
  Game.SecondsCharged = 0;

  // Pointer at pixel (100,100), held to the board and the selection bar.
  MouseSetPosition(200, 100);
  MouseSetLimits(8, 6, 608, 196);
  WaitSeconds(2);  // the new layout is shown before play
  MouseShow();
  MouseShow();
  Game.SpritesLoaded = 1;

  Game.LevelStartTime = TimeOfDay();  // the level clock counts from here
  FlushKeys();
  Game.ClockArmed = 0;
  Game.HomesSaved = 0;
  Game.LastLeftPresses = 0;
  FlushKeys();
  return Step{PlayLoop};
}

void PlaceEstates() {
  Randomize(SecondsOfTheDay());
  // Each estate draws its picture (where drawn), then its row, then its column.
  switch (Game.Level) {
    case 1:
    case 2: {
      const int picture = Draw(4, 1);
      const int row = Draw(4, 3);
      const int column = Draw(2, 9);
      PutEstate(1, picture, row, column);
      break;
    }
    case 4: {
      const int picture = Draw(2, 1);
      int row = Draw(4, 2);
      int column = Draw(2, 5);
      PutEstate(1, picture, row, column);
      row = Draw(4, 3);
      column = Draw(2, 9);
      PutEstate(2, 3, row, column);
      row = Draw(2, 2);
      PutEstate(3, 4, row, 2);
      break;
    }
    case 5:
    case 6: {
      int row = Draw(4, 2);
      int column = Draw(2, 5);
      PutEstate(1, 1, row, column);
      row = Draw(4, 3);
      column = Draw(2, 9);
      PutEstate(2, 3, row, column);
      row = Draw(2, 2);
      PutEstate(3, 4, row, 2);
      row = Draw(2, 6);
      PutEstate(4, 2, row, 12);
      break;
    }
    default:
      PlaceThirdLevelEstates();
      break;
  }
}

void PlaceObstaclesAndLakes() {
  // No re-seeding: the draws go on from the estates'.
  int placed = 0;
  while (placed < 2 * Game.Level) {
    const int column = Draw(9, 2);
    const int row = Draw(5, 2);
    // Keeps obstacles off the estates and the boxes beside them.
    if (NearAnOpening(column, row)) continue;
    const int picture = Draw(2, 1);
    PutBlock(Game.BoxX[column], Game.BoxY[row], Game.ObstacleSprite[picture]);
    ++placed;
  }

  const int lakes = LakesOnLevel(Game.Level);
  for (int lake = 1; lake <= lakes;) {
    const int column = Draw(10, 2);
    const int row = Draw(8, 1);
    if (BoxHasOpening(Game.BoxX[column], Game.BoxY[row])) continue;
    PutBlock(Game.BoxX[column], Game.BoxY[row], Game.LakeSprite);
    Game.LakeColumn[lake] = column;
    Game.LakeRow[lake] = row;
    ++lake;
  }
}

void PlaceSource() {
  Randomize(SecondsOfTheDay());
  Game.SourceRow = Draw(8, 1);
  // On the left border, level with the middle of the row.
  PutBlock(1, Game.BoxY[Game.SourceRow] + 7, Game.SourceMarkSprite);
}
