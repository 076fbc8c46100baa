// Direct text output: characters and attributes straight into the text
// screen's memory, without the cursor and without scrolling. Every page is
// real memory; only page 0 is shown.
#include <string>

#include "machine/machine.h"

namespace {

constexpr int kShownBytes = kTextRows * kTextColumns * 2;
constexpr long kTextMemoryBytes = long{kTextPages} * kTextPageBytes;

// Byte offset of the cell `index` cells from the top-left of `page`.
long CellOffset(int page, long index) {
  return long{page} * kTextPageBytes + index * 2;
}

// The first and the last cell a call touches must lie in the text memory.
void CheckSpan(const char* what, int page, long first, long last) {
  if (page < 0 || page >= kTextPages) Fatal(std::string(what) + " on page " + std::to_string(page));
  if (CellOffset(page, first) < 0 || CellOffset(page, last) + 1 >= kTextMemoryBytes) {
    Fatal(std::string(what) + " on page " + std::to_string(page) + " reaches past the text memory");
  }
}

// Writes through TextMemory; a change to the shown page is a change a player sees.
void Store(long offset, uint8_t value) {
  TextMemory(static_cast<int>(offset)) = value;
  if (offset < kShownBytes) ++M.screenVersion;
}

}  // namespace

uint8_t& TextMemory(int offset) {
  if (offset < 0 || offset >= kTextMemoryBytes) {
    Fatal("text memory offset " + std::to_string(offset) + " out of range");
  }
  if (offset < kShownBytes) return M.cells[static_cast<size_t>(offset)];
  return M.textBehind[static_cast<size_t>(offset - kShownBytes)];
}

int TextAttr(int foreground, int background) {
  return ((foreground & 16) * 8) | ((background & 15) * 16) | (foreground & 15);
}

void PutText(std::string_view text, int row, int col, int page, int /*fast*/) {
  if (text.empty()) return;
  const long first = long{row - 1} * kTextColumns + (col - 1);
  CheckSpan("PutText", page, first, first + static_cast<long>(text.size()) - 1);
  for (size_t i = 0; i < text.size(); ++i) {
    Store(CellOffset(page, first + static_cast<long>(i)), static_cast<uint8_t>(text[i]));
  }
}

void PutTextAttr(std::string_view text, int row, int col, int attribute, int page, int /*fast*/) {
  if (text.empty()) return;
  const long first = long{row - 1} * kTextColumns + (col - 1);
  CheckSpan("PutTextAttr", page, first, first + static_cast<long>(text.size()) - 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const long offset = CellOffset(page, first + static_cast<long>(i));
    Store(offset, static_cast<uint8_t>(text[i]));
    Store(offset + 1, static_cast<uint8_t>(attribute & 0xFF));
  }
}

void FillTextBox(int top, int left, int bottom, int right, int attribute, int page, int /*fast*/) {
  const int rows = bottom - top + 1;
  const int columns = right - left + 1;
  if (rows < 1 || rows > 255 || columns < 1 || columns > 255) {
    Fatal("FillTextBox (" + std::to_string(top) + ", " + std::to_string(left) + ") - (" +
          std::to_string(bottom) + ", " + std::to_string(right) + ") has no size");
  }
  // The stride stays 80 cells: columns past 80 are the next row's first ones.
  const long first = long{top - 1} * kTextColumns + (left - 1);
  CheckSpan("FillTextBox", page, first, first + long{rows - 1} * kTextColumns + columns - 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Store(CellOffset(page, first + long{r} * kTextColumns + c) + 1,
            static_cast<uint8_t>(attribute & 0xFF));
    }
  }
}
