// A host for the machine's unit tests: virtual time that only moves when the
// machine waits or polls, input scheduled at given moments, and a record of
// everything the machine told the host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace fake {

constexpr int64_t kMs = 1'000'000;

struct Input {
  int64_t at;
  bool isKey;
  uint8_t ascii, scan;  // a keystroke
  int button;           // or a mouse press
};

struct Sound {
  int64_t start;
  int frequency;
  int periods;
  bool operator==(const Sound&) const = default;
};

struct State {
  int64_t now = 0;
  int64_t lateBy = 0;           // a busy host: time waits end this much after their deadline
  std::deque<Input> scheduled;  // in order of time
  std::vector<Sound> sounds;
  std::vector<int64_t> silenced;
  int beeps = 0;
  std::vector<int64_t> beepTimes;
  std::vector<bool> modes;
  std::vector<std::string> fatals;
  std::vector<std::string> written;
  std::vector<std::string> fileChanges;  // "begin PATH", "written PATH", "end PATH", in order
};

extern State host;

// Thrown when the machine waits for input that will never come.
struct NoInputScheduled {};

void Reset();  // power-on machine, time 0, nothing scheduled or recorded
void KeyAt(int64_t at, uint8_t ascii, uint8_t scan = 0);
void PressAt(int64_t at, int button = 0);

// The character and the attribute of a text-screen cell (rows and columns from 1).
inline int CellChar(int row, int col) {
  return M.cells[((row - 1) * 80 + col - 1) * 2];
}
inline int CellAttr(int row, int col) {
  return M.cells[((row - 1) * 80 + col - 1) * 2 + 1];
}

// Every test starts from a machine just switched on.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
};

}  // namespace fake
