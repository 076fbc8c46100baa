// The play field: board geometry and sprites, level layouts, the play loop,
// the level clock and the water run.
#pragma once

#include <string>

#include "board/game_state.h"
#include "flow/step.h"

// Board geometry and sprite atlas.
void FillBoxTables();
void CutSprites();
void RedrawPlayField();
bool BoxIsFree(int x, int y);
bool BoxHasOpening(int x, int y);

// Level layouts.
Step StartLevel();
void PlaceEstates();
void PlaceObstaclesAndLakes();
void PlaceSource();

// Canal choice and placement.
Step PlayLoop();
void HandleBarClick(int driverX, int y);
void HandleBoardClick(int driverX, int y);
void OfferChoices();
void ClickTone();
void RejectTone();
void AcceptTone();

// Level clock. Returns true when the minute is over (the water has then been
// released and the caller goes on to EvaluateLevel).
bool UpdateClock(const std::string& elapsed);
// The clock step of a play pass: every sixth pass runs UpdateClock; true as
// UpdateClock.
bool ClockStep();

// Water run and estate check.
// Estates laid out on the current level: 1 on levels 1-2, 2 on 3, 3 on 4, 4 on 5-6.
int EstatesInUse();
void ReleaseWater();
Step EvaluateLevel();
void FlashCorner();
void CheckEstates();
void CoverEmptyBoxes(const SpriteBuffer& tile);
void RisingSweep();
