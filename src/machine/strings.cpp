// Text utilities and the numeric conventions of the game's formulas.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace {

// A blank here is any control character or space; codes 128..255 are not blanks.
bool IsBlank(char c) {
  return static_cast<uint8_t>(c) <= 32;
}

}  // namespace

void TrimText(std::string& text, int flags, int& newLength) {
  newLength = static_cast<int>(text.size());
  if (text.empty()) return;
  if (flags & 2) {
    while (newLength > 0 && IsBlank(text[static_cast<size_t>(newLength) - 1])) --newLength;
    if (newLength == 0) return;
  }
  if (flags & 1) {
    int count = 0;
    while (count < newLength && IsBlank(text[static_cast<size_t>(count)])) ++count;
    if (count > 0) {
      // The text keeps its length; what lies behind newLength is left over.
      text.replace(0, static_cast<size_t>(newLength - count),
                   text.substr(static_cast<size_t>(count), static_cast<size_t>(newLength - count)));
      newLength -= count;
    }
  }
}

void STRIP(std::string& text) {
  if (text.size() < 2) return;  // even a single blank stays
  int n = 0;
  TrimText(text, 3, n);
  text.resize(static_cast<size_t>(n));
}

void UpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

int INT(double x) {
  return static_cast<int>(std::floor(x));
}

int RoundHalfEven(double x) {
  return static_cast<int>(std::nearbyint(x));  // the default rounding mode sends halves to even
}

std::string NumberText(int n) {
  return (n < 0 ? "" : " ") + std::to_string(n);
}

int TextValue(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long long value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = std::min<long long>(value * 10 + (text[pos++] - '0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}
