// The board's coordinates, the probes by which the game reads the board back
// from the screen, and the sprites cut from the play-screen picture.
#include "board/board.h"
#include "board/game_state.h"
#include "board/layout.h"
#include "machine/machine.h"

namespace {

// Each sprite gets a buffer of its own, just big enough for its block.
void Cut(int x1, int y1, int x2, int y2, SpriteBuffer& sprite) {
  const int w = (x2 > x1 ? x2 - x1 : x1 - x2) + 1;
  const int h = (y2 > y1 ? y2 - y1 : y1 - y2) + 1;
  sprite = SpriteBuffer::WithRoom(BlockRoom(w, h));
  GrabBlock(x1, y1, x2, y2, sprite);
}

void CutBox(int column, int row, SpriteBuffer& sprite) {
  const int x = Game.BoxX[column];
  const int y = Game.BoxY[row];
  Cut(x, y, x + 24, y + 20, sprite);
}

void BlankBox(int column, int row) {
  PutBlock(Game.BoxX[column], Game.BoxY[row], Game.BlankBoxSprite);
}

void BlankBarSlots() {
  for (int k = 1; k <= kSlotCount; ++k) PutBlock(SlotX(k), kSlotY, Game.BlankBoxSprite);
}

}  // namespace

void FillBoxTables() {
  int column = 0;
  for (int x = 6; x <= 309; x += 25) Game.BoxX[++column] = x;
  int row = 0;
  for (int y = 6; y <= 176; y += 21) Game.BoxY[++row] = y;
}

void CutSprites() {
  LoadScreenImage(kPaletteFile, Game.PaletteTable.data(), Game.PaletteTable.size());
  LoadPalette(Game.PaletteTable.data());
  LoadScreenImage(kPlayScreenFile);

  Cut(1, 174, 317, 198, Game.BarSprite);
  Cut(308, 12, 317, 170, Game.ClockGaugeSprite);
  for (int k = 1; k <= 11; ++k) {
    Cut(4 + 28 * (k - 1), 176, 28 + 28 * (k - 1), 196, Game.CanalSprite[k]);
  }
  Cut(6, 6, 30, 26, Game.BlankBoxSprite);
  Cut(308, 18, 313, 27, Game.ClockHandSprite);
  Cut(0, 97, 4, 103, Game.SourceMarkSprite);
  Cut(0, 10, 4, 20, Game.BorderPatchSprite);
  // Plain border over the picture's sample source mark.
  PutBlock(0, 93, Game.BorderPatchSprite);
  Cut(303, 0, 319, 9, Game.CornerSprite);
  Cut(304, 0, 319, 8, Game.CornerFlashSprite);

  FillBoxTables();

  // Each sample box is cut before it is blanked.
  CutBox(10, 5, Game.OpenLakeSprite);
  BlankBox(10, 5);
  CutBox(11, 7, Game.EstateSprite[1]);
  BlankBox(11, 7);
  CutBox(12, 7, Game.EstateSprite[2]);
  BlankBox(12, 7);
  CutBox(11, 8, Game.EstateSprite[3]);
  BlankBox(11, 8);
  CutBox(12, 8, Game.EstateSprite[4]);
  BlankBox(12, 8);
  CutBox(11, 6, Game.SavedTileSprite);
  BlankBox(11, 6);
  CutBox(12, 6, Game.LostTileSprite);
  BlankBox(12, 6);
  CutBox(11, 5, Game.ObstacleSprite[1]);
  BlankBox(11, 5);
  CutBox(12, 5, Game.LakeSprite);
  BlankBox(12, 5);
  CutBox(10, 6, Game.ObstacleSprite[2]);
  BlankBox(10, 6);

  // The left border is cut only now that its sample mark is covered.
  Cut(0, 5, 5, 170, Game.LeftStripSprite);
  MouseHide();
}

void RedrawPlayField() {
  for (int column = 1; column <= 12; ++column) {
    for (int row = 1; row <= 8; ++row) BlankBox(column, row);
  }
  PutBlock(1, 174, Game.BarSprite);
  BlankBarSlots();
  OfferChoices();
  // The gauge wipes the last level's hand trail, the strip its source mark.
  PutBlock(308, 12, Game.ClockGaugeSprite);
  PutBlock(0, 5, Game.LeftStripSprite);
}

bool BoxHasOpening(int x, int y) {
  return AnySideProbe(x, y, ReadPixel, [](int colour) { return colour == ChannelColour; });
}

bool BoxIsFree(int x, int y) {
  return !BoxHasOpening(x, y) && ReadPixel(x, y) != OccupiedColour;
}
