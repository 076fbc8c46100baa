// Text screens and dialogs: instructions, in-game dialogs, leaving the game
// and framed text windows.
#pragma once

#include <string>

#include "flow/step.h"

Step ShowInstructions();

// In-game dialogs. QuitDialog returns true when the player chose to quit
// (the caller then hands over to LeaveGame).
void SoundToggleDialog();
void PauseDialog();
bool QuitDialog();

Step LeaveGame();

void WINDOW(int& TopRow, int& LeftColumn, int& BottomRow, int& RightColumn, int& FrameStyle,
            int& Foreground, int& Background, int& Explode, int& ShadowCode, int& TitleColour,
            std::string& Title, int& Page, int& Fast);
