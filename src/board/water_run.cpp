// The end of play: the lakes open, the water floods every canal linked to
// the source, and the estates are checked for water.
#include "board/board.h"
#include "board/game_state.h"
#include "board/layout.h"
#include "machine/machine.h"
#include "scoring/scoring.h"

namespace {

int LakeX(int lake) {
  return Game.BoxX[Game.LakeColumn[lake]];
}
int LakeY(int lake) {
  return Game.BoxY[Game.LakeRow[lake]];
}

bool IsWetOrChannel(int colour) {
  return colour == ChannelColour || colour == WaterColour;
}

}  // namespace

int EstatesInUse() {
  switch (Game.Level) {
    case 1:
    case 2:
      return 1;
    case 4:
      return 3;
    case 5:
    case 6:
      return 4;
    default:
      return 2;
  }
}

void ReleaseWater() {
  MouseHide();
  // Just right of the source mark, inside column 1 of the source row.
  const int ys = Game.BoxY[Game.SourceRow] + 10;
  const int atSource = ReadPixel(8, ys);

  // The lakes open whether or not any water will flow.
  const int lakes = LakesOnLevel(Game.Level);
  for (int lake = 1; lake <= lakes; ++lake) PutBlock(LakeX(lake), LakeY(lake), Game.OpenLakeSprite);

  if (atSource == ChannelColour) FloodFill(8, ys, WaterColour, BankColour);

  // A lake the water did not reach turns back into a play lake, an occupied
  // box, so its dry channel never counts as a missed path.
  for (int lake = 1; lake <= lakes; ++lake) {
    if (ReadPixel(LakeX(lake) + 13, LakeY(lake) + 1) == ChannelColour) {
      PutBlock(LakeX(lake), LakeY(lake), Game.LakeSprite);
    }
  }
  MouseShow();
}

Step EvaluateLevel() {
  Game.HomesSaved = 0;
  MouseHide();  // hidden through the evaluation and the menus after it
  FlashCorner();
  CheckEstates();
  return ScoreLevel();
}

void FlashCorner() {
  PutBlock(303, 0, Game.CornerSprite);
  for (int i = 1; i <= 4; ++i) {
    // With sound off the corner does not change: only the waits remain.
    if (Game.SoundOff == 0) {
      PlayTune("o2 X", "L32CG");
      PutBlock(303, 0, Game.CornerFlashSprite);
    }
    if (Game.SoundOff == 0) Tone(1000, 0.1f);
    WaitTicks(1);
    PutBlock(303, 0, Game.CornerSprite);
  }
}

void CheckEstates() {
  for (int k = 1; k <= EstatesInUse(); ++k) {
    const int x = Game.EstateX[k];
    const int y = Game.EstateY[k];
    // Every probe is read, so an estate reached on several sides sounds several times.
    for (const SideProbe& probe : kSideProbes) {
      if (ReadPixel(x + probe.dx, y + probe.dy) == WaterColour) {
        Game.EstateReached[k] = 1;
        ClickTone();
      }
    }
    if (Game.EstateReached[k] == 1) Game.HomesSaved += 1;
  }
}

void CoverEmptyBoxes(const SpriteBuffer& tile) {
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      const int x = Game.BoxX[c];
      const int y = Game.BoxY[r];
      const bool empty =
          !AnySideProbe(x, y, ReadPixel, IsWetOrChannel) && ReadPixel(x, y) != OccupiedColour;
      if (empty) {
        PutBlock(x, y, tile);
        if (Game.SoundOff == 0) Tone(100, 0.1f);
      }
    }
  }
}

void RisingSweep() {
  if (Game.SoundOff != 0) return;
  for (int f = 200; f <= 300; f += 5) Tone(f, 0.1f);
}
