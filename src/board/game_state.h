// The game's whole state: one set of globals, cleared all at once (every
// number 0, every text empty, every table emptied) at program start, after
// the title animation and by a new game. The screen, the palette, the score
// file, the random generator and the mouse belong to the machine and survive.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "machine/machine.h"

// Colour roles of the board's pictures.
constexpr int ChannelColour = 1;     // dry canal channel
constexpr int BankColour = 153;      // canal banks: where the water stops
constexpr int OccupiedColour = 152;  // corner of a box that is not free
constexpr int WaterColour = 90;

constexpr int LastLevel = 6;

struct GameState {
  // Shared across the game.
  int Level = 0;
  int GrandTotal = 0;
  int SoundOff = 0;
  int SpritesLoaded = 0;

  // Board tables, index 1..13 and 1..9 (room for 0..15).
  std::array<int, 16> BoxX{};
  std::array<int, 16> BoxY{};

  // Level layout (index 1..4 and 1..2).
  std::array<int, 5> EstateX{};
  std::array<int, 5> EstateY{};
  int SourceRow = 0;
  std::array<int, 3> LakeColumn{};
  std::array<int, 3> LakeRow{};

  // Play.
  int SelectedKind = 0;
  // Index 1..11; all 0 at the first level of a game until the first placement.
  std::vector<int> ChoiceOrder = std::vector<int>(12, 0);
  int TargetX = 0;
  int TargetY = 0;
  int PiecePlaced = 0;
  int LastLeftPresses = 0;

  // Level clock.
  std::string LevelStartTime;
  std::string ClockSeconds;
  int ClockArmed = 0;
  int PassCount = 0;
  std::string TickStartTime;
  int TickPending = 0;

  // Results.
  std::array<int, 5> EstateReached{};
  int HomesSaved = 0;
  int AllHomesSaved = 0;
  int MissedPaths = 0;
  int SecondsCharged = 0;
  int LevelScore = 0;

  // Sprites, cut from the play-screen picture at the first level of a game.
  SpriteBuffer BarSprite;
  SpriteBuffer ClockGaugeSprite;
  std::array<SpriteBuffer, 12> CanalSprite;  // 1..11
  SpriteBuffer BlankBoxSprite;
  SpriteBuffer ClockHandSprite;
  SpriteBuffer SourceMarkSprite;
  SpriteBuffer BorderPatchSprite;
  SpriteBuffer CornerSprite;
  SpriteBuffer CornerFlashSprite;
  SpriteBuffer OpenLakeSprite;
  std::array<SpriteBuffer, 5> EstateSprite;  // 1..4
  SpriteBuffer SavedTileSprite;
  SpriteBuffer LostTileSprite;
  std::array<SpriteBuffer, 3> ObstacleSprite;  // 1..2
  SpriteBuffer LakeSprite;
  SpriteBuffer LeftStripSprite;

  // Title animation.
  SpriteBuffer TitleBlock;

  // Palette buffer (the data of TARVEN.DAT; the first 768 bytes are used).
  std::array<uint8_t, 1538> PaletteTable{};

  // In-game dialogs.
  SpriteBuffer DialogBuffer;
  std::string SavedTime;

  // Top five (index 0..7; 1..5 are the table, 6 the new total).
  std::array<std::string, 8> TopInitials;
  std::array<int, 8> TopScore{};
  std::string Initials;
  int InTopFive = 0;
  // The score file's update under way: whether a warning about it was given
  // already (one line is enough for the player), the bytes it read (the
  // default table when there was no file), and whether the file must be left
  // alone because it could not be read.
  bool scoreFileWarned = false;
  std::string scoreTableAsRead;
  bool leaveScoreFileAlone = false;
};

extern GameState Game;

void ClearGameState();
