// The program's entry: the asset checks, the graphics screen and palette,
// the title picture and its animation, and the question about instructions.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "board/board.h"
#include "board/game_state.h"
#include "flow/flow.h"
#include "machine/machine.h"
#include "screens/screens.h"

namespace {

// The screen is still in the text mode the program was started in. A missing
// asset is a failure: besides the message on screen it goes to standard
// error, and the program ends with a non-zero status. A file that is there
// but cannot be read shows the same screen; standard error says why, and
// where the game looked.
[[noreturn]] void MissingFileExit(const std::string& file) {
  const std::string message = "MISSING " + file + " FILE";
  const std::string why = FileProblem(file);
  Beep();
  ClearScreen();
  PrintAt(1, 1, message);
  WaitSeconds(5);
  ClearScreen();
  std::cerr << "tarven: " << message;
  if (why != std::strerror(ENOENT)) std::cerr << " (" << file << ": " << why << ")";
  std::cerr << " (looked in " << AssetFoldersLookedIn() << ")\n";
  EndProgram(kExitMissingAsset);
}

}  // namespace

Step RunStartUp() {
  ClearGameState();

  // One file at a time, so only the first missing one is reported.
  if (FileExists(kTitleImageFile) == 0) MissingFileExit(kTitleImageFile);
  if (FileExists(kPlayScreenFile) == 0) MissingFileExit(kPlayScreenFile);
  if (FileExists(kPaletteFile) == 0) MissingFileExit(kPaletteFile);

  SetGraphicsMode();
  // The palette goes in before any picture, so the title shows in its own colours.
  LoadScreenImage(kPaletteFile, Game.PaletteTable.data(), Game.PaletteTable.size());
  LoadPalette(Game.PaletteTable.data());
  LoadScreenImage(kTitleImageFile);

  PlayTitleSequence();
  return Step{AskForInstructions};
}

Step AskForInstructions() {
  PrintAt(23, 5, "DO YOU NEED INSTRUCTIONS (Y/N) ?");
  if (WaitKeyIn("YynN") == "Y") {
    SetTextMode();
    SetTextColour(7, 1);
    ClearScreen();
    return Step{ShowInstructions};
  }
  // The title picture stays until the level's set-up loads the play screen over it.
  return Step{StartLevel};
}
