// The sound, pause and quit dialogs opened from the play loop. Each saves the
// strip of board it draws over and puts it back pixel for pixel, and sets the
// time of day back to the moment it opened, so the level clock stands still
// while a dialog is open.
#include "board/game_state.h"
#include "machine/machine.h"
#include "screens/screens.h"

namespace {

// The 151 x 22 block of the dialog rectangle fits with room to spare.
constexpr size_t kDialogBufferRoom = 2001 * 2;

void OpenDialog() {
  Game.DialogBuffer = SpriteBuffer::WithRoom(kDialogBufferRoom);
  Game.SavedTime = TimeOfDay();
  MouseHide();
  GrabBlock(Game.BoxX[4], Game.BoxY[2], Game.BoxX[10], Game.BoxY[3], Game.DialogBuffer);
}

void CloseDialog() {
  PutBlock(Game.BoxX[4], Game.BoxY[2], Game.DialogBuffer);
  // The machine keeps its own time-of-day offset; the host's clock is never set.
  SetTimeOfDay(Game.SavedTime);
  MouseShow();
}

}  // namespace

void SoundToggleDialog() {
  OpenDialog();
  if (Game.SoundOff == 1) {
    Game.SoundOff = 0;
    PrintAt(5, 12, " SOUND IS ON ");
  } else {
    Game.SoundOff = 1;
    PrintAt(5, 12, " SOUND IS OFF ");
  }
  // No key is read here: keys typed meanwhile stay queued for the play loop.
  WaitSeconds(2);
  CloseDialog();
}

void PauseDialog() {
  OpenDialog();
  PrintAt(5, 12, " GAME PAUSED... ");
  FlushKeys();
  ReadKey();
  CloseDialog();
}

bool QuitDialog() {
  OpenDialog();
  PrintAt(5, 12, " <Q>UIT GAME ");
  PrintAt(6, 12, " <D>ONT QUIT ");
  // Not flushed: a Q or D already typed is taken at once.
  std::string answer = WaitKeyIn("QqdD");
  UpperCase(answer);
  // On Q the board is left as it is: the closing screen follows at once.
  if (answer == "Q") return true;
  CloseDialog();
  return false;
}
