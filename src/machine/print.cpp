// PrintAt and Print: text at the cursor of the active screen.
#include <string>

#include "machine/font.h"
#include "machine/machine.h"

namespace {

// One character into the 8 x 8 cell of the graphics grid: glyph bits in
// TextColour, every other pixel of the cell 0.
void DrawGlyph(int row, int col, uint8_t code) {
  const uint8_t* glyph = &kFont8x8[code * 8];
  const uint8_t ink = static_cast<uint8_t>(M.textColour);
  for (int line = 0; line < 8; ++line) {
    uint8_t* out =
        &M.pixels[static_cast<size_t>((row - 1) * 8 + line) * kScreenWidth + (col - 1) * 8];
    for (int bit = 0; bit < 8; ++bit) out[bit] = (glyph[line] & (0x80 >> bit)) ? ink : 0;
  }
}

std::string Position(int row, int col) {
  return "(" + std::to_string(row) + ", " + std::to_string(col) + ")";
}

}  // namespace

void Print(std::string_view text, bool lineEnd) {
  const int row = M.cursorRow, col = M.cursorColumn;
  const int columns = M.graphicsActive ? kGraphicsColumns : kTextColumns;
  if (row < 1 || row > kTextRows) Fatal("print on row " + std::to_string(row));
  // The cursor may stand right behind the last column after a print without a line end.
  if (col < 1 || col > columns + 1) {
    Fatal("print at column " + std::to_string(col) + " of " + std::to_string(columns));
  }
  if (col - 1 + static_cast<int>(text.size()) > columns) {
    Fatal("print of " + std::to_string(text.size()) + " characters at " + Position(row, col) +
          " runs past column " + std::to_string(columns));
  }
  if (lineEnd && row == kTextRows) Fatal("line end on the last row would scroll the screen");
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    const uint8_t code = static_cast<uint8_t>(text[i]);
    if (M.graphicsActive) {
      DrawGlyph(row, c, code);
    } else {
      const size_t cell = static_cast<size_t>((row - 1) * kTextColumns + (c - 1)) * 2;
      M.cells[cell] = code;
      M.cells[cell + 1] = static_cast<uint8_t>(M.textColour);
    }
  }
  if (lineEnd) {
    M.cursorRow = row + 1;
    M.cursorColumn = 1;
  } else {
    M.cursorColumn = col + static_cast<int>(text.size());
  }
  if (!text.empty()) ++M.screenVersion;
}

void PrintAt(int row, int col, std::string_view text, bool lineEnd) {
  const int columns = M.graphicsActive ? kGraphicsColumns : kTextColumns;
  if (row < 1 || row > kTextRows || col < 1 || col > columns) {
    Fatal("PrintAt " + Position(row, col) + " off the " + std::to_string(columns) + " x 25 grid");
  }
  M.cursorRow = row;
  M.cursorColumn = col;
  Print(text, lineEnd);
}
