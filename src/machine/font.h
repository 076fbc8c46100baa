// The PC's code page 437 glyphs, compiled in from Debian's console fonts.
#pragma once

#include <cstdint>

// 8 x 8 glyphs of the graphics screen: 8 bytes a character, bit 7 at the left.
extern const uint8_t kFont8x8[256 * 8];
// 8 x 16 glyphs of the text screen (drawn in 9 x 16 cells).
extern const uint8_t kFont8x16[256 * 16];
