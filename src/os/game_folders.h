// Where the game's files live.
//
// Started in a folder that holds the three asset files (a game folder, such
// as the build's build/game), every file is in that folder, as on the PC.
// Started anywhere else, a program that has its assets in a folder of its
// own reads them there: an installed program on Linux
// (../share/tarven-rolf beside the executable), the unpacked zip on Windows
// (the executable's own folder). The score file is kept beside those assets
// when the player may write there (the zip unpacked anywhere but Program
// Files), else in the player's data folder ($XDG_DATA_HOME/tarven-rolf, by
// default ~/.local/share/tarven-rolf; %APPDATA%\tarven-rolf). A program run
// from the Linux build tree has no folder of its own: a folder without the
// assets gets the missing-file screen.
#pragma once

#include <string>
#include <string_view>

struct GameFolders {
  std::string assets;  // folder of the three asset files, "" for the current folder
  std::string scores;  // folder of the score file, "" for the current folder
};

// What the choice is made from.
struct FolderFacts {
  bool currentHoldsAssets = false;
  std::string ownData;              // the program's own folder of assets, "" when none
  bool ownDataTakesScores = false;  // the player may keep the score file there
  std::string playerData;           // the player's data folder, "" when there is none
};

GameFolders ChooseGameFolders(const FolderFacts& facts);

// The facts of this run, as the system gives them (game_folders_posix.cpp,
// game_folders_win32.cpp).
FolderFacts FindFolderFacts();

// The program's own folder of assets: on Linux the installed data folder at
// a fixed place beside the executable (from bin/ or games/ to
// share/tarven-rolf) when it exists; on Windows the executable's folder when
// it holds the assets. "" otherwise.
std::string OwnDataFolder();

// The player's data folder for this game: $XDG_DATA_HOME/tarven-rolf (an
// absolute XDG_DATA_HOME only), else $HOME/.local/share/tarven-rolf;
// %APPDATA%\tarven-rolf on Windows. "" when there is no such place.
std::string PlayerDataFolder();

// Whether the folder holds the three asset files, in any case.
bool HoldsAssets(const std::string& folder);

// The folders of this run, chosen at the first call and kept for the run.
const GameFolders& CurrentGameFolders();

// The path under which the file of this DOS name is looked up: an asset in
// the assets folder, the score file in the scores folder; any other name, or
// one that already names a folder, as it is.
std::string GameFilePath(std::string_view dosName);

// Before a write to `path`: when it goes into the player's data folder and
// that folder is missing, creates it (and its parents), private to the
// player. False with a reason when it cannot.
bool MakeFolderFor(const std::string& path, std::string& error);
