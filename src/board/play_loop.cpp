// The level's play: choosing canal pieces in the selection bar and putting
// them into free boxes of the board, with the clock and the keys alongside.
#include "board/board.h"
#include "board/game_state.h"
#include "board/layout.h"
#include "machine/machine.h"
#include "screens/screens.h"

namespace {

// Driver x runs two units a pixel.
int PixelX(int driverX) {
  return RoundHalfEven(driverX / 2.0);
}

// A kind is refused while it is among the nine not on offer.
bool Refused(int kind) {
  for (int i = 1; i <= 9; ++i) {
    if (Game.ChoiceOrder[i] == kind) return true;
  }
  return false;
}

// The box under the pointer. Returns false when x lies in no column (x 4 or
// 5, left of column 1): such a click finds no box at all. A y in no row (the
// strip between the board and the bar) keeps the last row found.
bool FindTarget(int x, int y) {
  bool inColumn = false;
  for (int c = 1; c <= 12; ++c) {
    if (Game.BoxX[c] <= x && x < Game.BoxX[c + 1]) {
      Game.TargetX = Game.BoxX[c];
      inColumn = true;
    }
  }
  for (int r = 1; r <= 8; ++r) {
    if (Game.BoxY[r] <= y && y < Game.BoxY[r + 1]) Game.TargetY = Game.BoxY[r];
  }
  return inColumn;
}

void SlotPiece(int kind) {
  PutBlock(SlotX(kind), kSlotY, Game.CanalSprite[kind]);
}

}  // namespace

void ClickTone() {
  if (Game.SoundOff == 0) Tone(200, 0.2f);
}

void RejectTone() {
  if (Game.SoundOff == 0) Tone(200, 1.0f);
}

void AcceptTone() {
  if (Game.SoundOff == 0) Tone(150, 0.4f);
}

Step PlayLoop() {
  for (;;) {
    int ascii = 0;
    int scan = 0;
    int rightPresses = 0;
    PollInput(1, ascii, scan, Game.LastLeftPresses, rightPresses);

    // Once the pointer reaches the bar with nothing chosen, it stays there.
    if (Game.SelectedKind == 0) {
      int x = 0;
      int y = 0;
      MouseGetPosition(x, y);
      if (y >= 172) MouseSetLimits(8, 176, 608, 196);
    }

    // Keys. The space bar drops a chosen but unplaced piece with the level.
    if (ascii == ' ') {
      ReleaseWater();
      return Step{EvaluateLevel};
    }
    if (ascii == 'S' || ascii == 's') {
      SoundToggleDialog();
    } else if (ascii == 'P' || ascii == 'p') {
      PauseDialog();
    } else if (ascii == 'Q' || ascii == 'q') {
      if (QuitDialog()) return Step{LeaveGame};
    }

    if (ClockStep()) return Step{EvaluateLevel};

    if (Game.LastLeftPresses == 0) continue;
    int driverX = 0;
    int y = 0;
    MouseGetPosition(driverX, y);
    if (y < 176) {
      HandleBoardClick(driverX, y);
    } else {
      HandleBarClick(driverX, y);
    }
  }
}

void HandleBarClick(int driverX, int y) {
  const int x = PixelX(driverX);
  Game.SelectedKind = 0;
  // Strict on both sides: a slot's outermost columns and the gaps find nothing.
  for (int k = 1; k <= kSlotCount; ++k) {
    if (SlotX(k) < x && x < SlotX(k) + 24) Game.SelectedKind = k;
  }
  if (Game.SelectedKind == 0) return;

  MouseHide();
  MouseGetPosition(driverX, y);
  FindTarget(PixelX(driverX), y);

  // A refused kind stays selected, and the pointer stays in the bar.
  if (Refused(Game.SelectedKind)) {
    RejectTone();
    MouseShow();
    FlushKeys();
    return;
  }

  // The bar goes blank: the player has to remember the choice.
  for (int k = 1; k <= kSlotCount; ++k) PutBlock(SlotX(k), kSlotY, Game.BlankBoxSprite);
  MouseSetPosition(driverX, 172);
  MouseSetLimits(8, 6, 608, 172);
  AcceptTone();
  MouseShow();
}

void HandleBoardClick(int driverX, int y) {
  // A click left of column 1 finds no box and does nothing, as a click
  // between the bar's slots does.
  if (!FindTarget(PixelX(driverX), y)) return;

  // Before the first placement of a game nothing is on offer but every kind,
  // so a board click with nothing chosen is refused.
  if (Refused(Game.SelectedKind)) {
    RejectTone();
    MouseShow();
    FlushKeys();
    return;
  }

  MouseHide();
  // Every probe is made and each failed one sounds, up to five in a row.
  const int x0 = Game.TargetX;
  const int y0 = Game.TargetY;
  bool free = true;
  for (const SideProbe& probe : kSideProbes) {
    if (ReadPixel(x0 + probe.dx, y0 + probe.dy) == ChannelColour) {
      ClickTone();
      free = false;
    }
  }
  if (ReadPixel(x0, y0) == OccupiedColour) {
    ClickTone();
    free = false;
  }
  if (!free) {
    MouseShow();
    return;  // the chosen kind stays, for another box
  }

  if (Game.SelectedKind >= 1 && Game.SelectedKind <= 11) {
    PutBlock(x0, y0, Game.CanalSprite[Game.SelectedKind]);
    Game.PiecePlaced = 1;
  }
  WaitTicks(2);
  Game.SelectedKind = 0;
  MouseShow();
  FlushKeys();
  if (Game.PiecePlaced == 1) OfferChoices();
}

void OfferChoices() {
  if (Game.SoundOff == 0) {
    for (int f = 200; f <= 400; f += 100) {
      Tone(f, 0.1f);
      WaitTicks(1);
    }
  }
  MouseHide();
  NUMBERS(11, Game.ChoiceOrder);
  // The two on offer stand in their own slots of the full bar.
  SlotPiece(Game.ChoiceOrder[10]);
  SlotPiece(Game.ChoiceOrder[11]);
  Game.PiecePlaced = 0;
  MouseShow();
}
