// A sitting plays in a private copy of the game folder: the three asset
// files and the score file it starts from, in a new folder of the system's
// temporary folder. Whatever the game writes there (the top five) goes with
// the folder, so a replay never touches the player's own files.
#pragma once

#include <string>

#include "sitting/player.h"

namespace sitting {

// Copies the game's files as the program would find them from the current
// folder (the installed data folder and the player's score file for an
// installed program), with the preamble's score file in place of the
// player's when it gives one, and enters the copy. Copies left by programs
// that were killed are removed first. False with one line saying what and
// why (a TMPDIR that is no folder, a deleted current folder, a score file that
// is not a regular file).
bool EnterPlayFolder(const Preamble& preamble, std::string& error);
// Back to the folder the program started in; the copy is removed.
void LeavePlayFolder();
// The copy played in, "" when none.
const std::string& PlayFolder();

}  // namespace sitting
