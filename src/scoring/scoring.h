// Scoring and records: the level's evaluation and score, the top-five table
// and its score file.
#pragma once

#include <cstddef>
#include <string>

#include "flow/step.h"

// The evaluation after the estate check; hands over to the game sequencing.
Step ScoreLevel();
void MarkMissedPaths();
void ComputeLevelScore();

// Top five.
inline constexpr const char* ScoreFile = kScoreFile;
// The table is five short lines; a file far larger is not one the game wrote.
inline constexpr size_t kScoreFileLimit = 65536;
void UpdateTopFive();
void ReadScoreFile();
void WriteScoreFile();
void EnterInitials();
void SortTopEntries();
// The table as the score file holds it, entries 1..5 (exposed for tests).
std::string ScoreFileText();
// Reads a score file's bytes into Game.TopInitials / Game.TopScore (1..7).
void ParseScoreFile(const std::string& bytes);
