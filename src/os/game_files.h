// The game's own files, by their DOS names: written once for the game (by
// way of the machine), the choice of its folders, and every host.
#pragma once

inline constexpr const char* kTitleImageFile = "TARVEN1.OVL";
inline constexpr const char* kPlayScreenFile = "TARVEN2.OVL";
inline constexpr const char* kPaletteFile = "TARVEN.DAT";
inline constexpr const char* kScoreFile = "TARVROL.SCR";

// The three the game cannot start without, and every file of the game.
inline constexpr const char* kAssetFiles[] = {kTitleImageFile, kPlayScreenFile, kPaletteFile};
inline constexpr const char* kGameFiles[] = {kTitleImageFile, kPlayScreenFile, kPaletteFile,
                                             kScoreFile};
