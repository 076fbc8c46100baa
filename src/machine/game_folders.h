// Where the game's files live.
//
// Started in a folder that holds the three asset files (a game folder, such
// as the build's build/game), every file is in that folder, as on the PC.
// An installed program started anywhere else reads the assets from its data
// folder and keeps the score file in the player's data folder
// ($XDG_DATA_HOME/tarven-rolf, by default ~/.local/share/tarven-rolf).
// A program run from the build tree is never installed: a folder without the
// assets gets the missing-file screen.
#pragma once

#include <string>
#include <string_view>

struct GameFolders {
  std::string assets;  // folder of the three asset files, "" for the current folder
  std::string scores;  // folder of the score file, "" for the current folder
};

// The choice itself, from what the program found: whether the current folder
// holds the assets, the installed data folder ("" when not installed), and
// the environment's XDG_DATA_HOME and HOME (null when unset).
GameFolders ChooseGameFolders(bool currentHoldsAssets, const std::string& installedData,
                              const char* xdgDataHome, const char* home);

// The data folder of an installed program: the folder at a fixed place
// beside the running executable (from bin/ or games/ to share/tarven-rolf),
// when it exists; "" otherwise.
std::string InstalledDataFolder();

// The folders of this run, chosen at the first call and kept for the run.
const GameFolders& CurrentGameFolders();

// The path under which the file of this DOS name is looked up: an asset in
// the assets folder, the score file in the scores folder; any other name, or
// one that already names a folder, as it is.
std::string GameFilePath(std::string_view dosName);

// Creates the folder and its missing parents with mode 0700. False with a
// reason when one cannot be made (a file in the way, no right to write).
bool MakePrivateFolder(const std::string& folder, std::string& error);

// Before a write to `path`: when it goes into the player's data folder and
// that folder is missing, creates it (and its parents) with mode 0700. False
// with a reason when it cannot.
bool MakeFolderFor(const std::string& path, std::string& error);
