// Program flow: start-up, the title animation and the sequence of levels
// and games.
#pragma once

#include "flow/step.h"

// Runs the game from its start-up to its end; returns the exit status.
// Every way out (closing screen, missing asset, closed window, fatal error)
// ends here.
int RunGame();
// The loop of hand-overs from `first` on. An exception other than the end of
// the program ends it with "tarven: internal error: ..." on standard error
// and kExitEscaped.
int RunSteps(Step first);

// Start-up and asset files.
Step RunStartUp();
Step AskForInstructions();

// Title animation.
void PlayTitleSequence();

// Game sequencing.
Step BetweenLevelsMenu();
Step EndOfGame();
Step GameOverScreen();
Step NewGame();
