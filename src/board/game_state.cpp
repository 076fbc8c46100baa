/*
 * Defines the one shared game state and resets it wholesale to its defaults.
 */
#include "board/game_state.h"

GameState Game;

void ClearGameState() {
  // Assigning a fresh struct also empties every sprite buffer and refills ChoiceOrder with twelve
  // zeros.
  Game = GameState{};
}
