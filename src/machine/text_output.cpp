// Direct text output: characters and attributes straight into the cells of
// the 80 x 25 text screen, without the cursor and without scrolling.
#include <string>

#include "machine/machine.h"

namespace {

constexpr int kCells = kTextRows * kTextColumns;

// The first cell of a text, checked so that the whole text lands on page 0.
int FirstCell(const char* what, size_t length, int row, int col, int page) {
  if (page != 0) Fatal(std::string(what) + " on page " + std::to_string(page));
  const long first = static_cast<long>(row - 1) * kTextColumns + (col - 1);
  if (first < 0 || first + static_cast<long>(length) > kCells) {
    Fatal(std::string(what) + " of " + std::to_string(length) + " characters at (" +
          std::to_string(row) + ", " + std::to_string(col) + ") runs past the screen");
  }
  return static_cast<int>(first);
}

}  // namespace

int TextAttr(int foreground, int background) {
  return ((foreground & 16) * 8) | ((background & 15) * 16) | (foreground & 15);
}

void PutText(std::string_view text, int row, int col, int page, int /*fast*/) {
  if (text.empty()) return;
  const int first = FirstCell("PutText", text.size(), row, col, page);
  for (size_t i = 0; i < text.size(); ++i) {
    M.cells[(static_cast<size_t>(first) + i) * 2] = static_cast<uint8_t>(text[i]);
  }
  ++M.screenVersion;
}

void PutTextAttr(std::string_view text, int row, int col, int attribute, int page, int /*fast*/) {
  if (text.empty()) return;
  const int first = FirstCell("PutTextAttr", text.size(), row, col, page);
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t cell = (static_cast<size_t>(first) + i) * 2;
    M.cells[cell] = static_cast<uint8_t>(text[i]);
    M.cells[cell + 1] = static_cast<uint8_t>(attribute & 0xFF);
  }
  ++M.screenVersion;
}

void FillTextBox(int top, int left, int bottom, int right, int attribute, int page, int /*fast*/) {
  if (page != 0) Fatal("FillTextBox on page " + std::to_string(page));
  if (top < 1 || bottom > kTextRows || top > bottom || left < 1 || right > kTextColumns ||
      left > right) {
    Fatal("FillTextBox (" + std::to_string(top) + ", " + std::to_string(left) + ") - (" +
          std::to_string(bottom) + ", " + std::to_string(right) + ") off the screen");
  }
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      M.cells[static_cast<size_t>((row - 1) * kTextColumns + col - 1) * 2 + 1] =
          static_cast<uint8_t>(attribute & 0xFF);
    }
  }
  ++M.screenVersion;
}
