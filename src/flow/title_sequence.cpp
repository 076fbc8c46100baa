// The title animation: a region of the title picture flashes through ten
// random colours while a small block of it jolts three times. Silent.
#include "board/game_state.h"
#include "flow/flow.h"
#include "machine/machine.h"

void PlayTitleSequence() {
  Game.TitleBlock = SpriteBuffer::WithRoom(BlockRoom(60, 44));
  GrabBlock(238, 4, 297, 47, Game.TitleBlock);
  WaitSeconds(2);

  for (int pass = 1; pass <= 10; ++pass) {
    // The generator is not seeded here: the colours are the same at every start.
    const int colour = INT(Random() * 100) + 16;
    FloodFill(173, 108, colour, 0);
    // The jolted copy is not erased: its strip left and below the home stays.
    if (pass == 2 || pass == 5 || pass == 8) PutBlock(234, 7, Game.TitleBlock);
    WaitTicks(10);
    PutBlock(238, 4, Game.TitleBlock);
  }

  // Nothing of the animation survives; the screen keeps the picture.
  ClearGameState();
  WaitSeconds(2);
}
