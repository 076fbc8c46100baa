// The game's own files, by their DOS names: written once for the game (by
// way of the machine), the choice of its folders, and every host.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr const char* kTitleImageFile = "TARVEN1.OVL";
inline constexpr const char* kPlayScreenFile = "TARVEN2.OVL";
inline constexpr const char* kPaletteFile = "TARVEN.DAT";
inline constexpr const char* kScoreFile = "TARVROL.SCR";

// The three the game cannot start without, and every file of the game.
inline constexpr const char* kAssetFiles[] = {kTitleImageFile, kPlayScreenFile, kPaletteFile};
inline constexpr const char* kGameFiles[] = {kTitleImageFile, kPlayScreenFile, kPaletteFile,
                                             kScoreFile};

// DOS names are ASCII and case-blind: "tarvrol.scr" is the score file.
constexpr bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
