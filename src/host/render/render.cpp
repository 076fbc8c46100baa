/*
 * Turns the machine's screen state into an opaque 0xAARRGGBB Picture, with graphicsActive choosing
 * the path. Graphics maps each pixel's palette index through the 6-bit DAC palette and may draw
 * the arrow pointer on top. Text draws each character cell from the 8x16 font into a 9x16 block,
 * taking colours from the attribute byte and the blink phase.
 */
#include "host/render/render.h"

#include "machine/font.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return kOpaque | (r << 16) | (g << 8) | b;
}

// The DAC's six bits spread over eight, rounded.
uint32_t Scale6(uint8_t v) {
  // The top two bits are masked off; 63 gives 255, and 32 gives (8160 + 31) / 63 = 130.
  return ((v & 63u) * 255u + 31u) / 63u;
}

// The 16 colours of the VGA text mode.
constexpr uint32_t kTextColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// The mouse driver's arrow: 'X' black outline, 'o' white, hot spot at the tip.
constexpr int kArrowWidth = 8;
constexpr int kArrowHeight = 11;
// '.' marks transparent pixels that leave the picture as it is.
constexpr const char* kArrow[kArrowHeight] = {
    "X.......",  //
    "XX......",  //
    "XoX.....",  //
    "XooX....",  //
    "XoooX...",  //
    "XooooX..",  //
    "XoooooX.",  //
    "XooooXXX",  //
    "XoXXooX.",  //
    "XX..XooX",  //
    ".....XX.",  //
};

void RenderGraphics(const Machine& m, bool withPointer, Picture& out) {
  out.width = kScreenWidth;
  out.height = kScreenHeight;
  out.argb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  // The palette is converted once per frame, so each pixel is a single table lookup.
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] =
        Rgb(Scale6(m.palette[i * 3]), Scale6(m.palette[i * 3 + 1]), Scale6(m.palette[i * 3 + 2]));
  }
  for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = colours[m.pixels[i]];

  if (!withPointer || m.pointerVisibility != 0) return;
  // The mouse x is halved to screen pixels: 200 puts the tip at column 100.
  const int left = m.mouseX / 2;
  const int top = m.mouseY;
  for (int dy = 0; dy < kArrowHeight; ++dy) {
    for (int dx = 0; dx < kArrowWidth; ++dx) {
      const int x = left + dx, y = top + dy;
      const char c = kArrow[dy][dx];
      // Pixels of the arrow that fall outside the screen are clipped, so a pointer near an edge
      // shows only in part.
      if (c == '.' || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
      out.argb[static_cast<size_t>(y) * kScreenWidth + x] =
          c == 'X' ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
    }
  }
}

void RenderText(const Machine& m, bool blinkOn, Picture& out) {
  out.width = kTextPictureWidth;
  out.height = kTextPictureHeight;
  out.argb.resize(static_cast<size_t>(kTextPictureWidth) * kTextPictureHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const size_t cell = (static_cast<size_t>(row) * kTextColumns + col) * 2;
      const uint8_t code = m.cells[cell];
      const uint8_t attr = m.cells[cell + 1];
      // Only three bits give the background, since bit 7 is the blink flag: backgrounds are
      // colours 0 to 7.
      const uint32_t background = kTextColours[(attr >> 4) & 7];
      const bool hidden = (attr & 0x80) != 0 && !blinkOn;
      // A blinking cell in its off phase draws its glyph in the background colour, so it
      // disappears.
      const uint32_t foreground = hidden ? background : kTextColours[attr & 15];
      // Line-drawing characters run on into the ninth column.
      const bool extend = code >= 192 && code <= 223;
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = kFont8x16[code * 16 + y];
        // Cell (row, col) starts at pixel row row * 16 and column col * 9; column 8 of each block
        // is the ninth, gap column.
        uint32_t* line = &out.argb[static_cast<size_t>(row * 16 + y) * kTextPictureWidth + col * 9];
        for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? foreground : background;
        // For codes 192 to 223 the ninth column repeats the glyph's rightmost bit, so horizontal
        // lines join; other codes leave it background.
        line[8] = extend && (bits & 1) ? foreground : background;
      }
    }
  }
}

}  // namespace

void RenderScreen(const Machine& machine, bool blinkOn, bool withPointer, Picture& out) {
  if (machine.graphicsActive) {
    RenderGraphics(machine, withPointer, out);
  } else {
    RenderText(machine, blinkOn, out);
  }
}
