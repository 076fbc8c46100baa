// Where a sitting's dumps and shots go. A script may come from anyone, so
// what it writes stays where the player said: plain file names in the output
// folder, never one of the game's own files, never onto a file that was
// there before the run (a link, a FIFO, a device, the player's notes), and
// within a bound on their number and their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sitting {

constexpr int kMostOutputs = 256;
constexpr size_t kMostOutputBytes = size_t{64} << 20;

// A name a script may write: no folder part, no "." or "..", no control
// bytes, not a game file's name in any case. False with the reason.
bool CheckOutputName(std::string_view name, std::string& error);

// The folder outputs go to from now on ("" for the current folder), kept as
// an absolute path so that the run may play elsewhere. Forgets what earlier
// runs wrote. False with the reason when it is not a folder.
bool SetOutputFolder(const std::string& folder, std::string& error);
const std::string& OutputFolder();

// True when `name` would be refused for being there already: it is in the
// output folder (whatever it is) and this run did not write it.
bool OutputInTheWay(std::string_view name);

// Writes an output: created new, or replacing a file this run wrote before.
// False with the reason (the bound passed, the name in the way, the disk).
bool WriteOutput(std::string_view name, std::string_view bytes, std::string& error);

}  // namespace sitting
