// Proves that the game's pictures keep the conventions the game relies on:
// the geometry of the play screen, the colour roles its probes read, and the
// banks that keep the water fill inside the channels. It works on the
// machine's own screen (M) with the machine's own GrabBlock, PutBlock,
// FloodFill and ReadPixel, cutting the sprites exactly as the game does.
//
// Each check returns a list of problems; each problem names the picture, the
// box and the pixel. An empty list means the pictures are sound.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace artcheck {

using Screen = std::array<uint8_t, 64000>;
using PaletteTable = std::array<uint8_t, 768>;

struct Assets {
  Screen title{};
  Screen play{};
  PaletteTable palette{};
};

// Loads "TARVEN1.OVL", "TARVEN2.OVL" and "TARVEN.DAT" from `folder` as the
// game does (LoadScreenImage; the palette into a 1538-byte table). The
// machine stops the program if a file is short, as it would the game.
Assets LoadAssets(const std::string& folder);

std::vector<std::string> CheckPalette(const PaletteTable& palette);
std::vector<std::string> CheckPlayScreen(const Screen& play);
std::vector<std::string> CheckTitle(const Screen& title);
std::vector<std::string> CheckAll(const Assets& assets);

}  // namespace artcheck
