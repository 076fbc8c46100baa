// LeaveGame run in-process: the closing panel, then any key leaves a blank
// grey-on-black text screen and ends the program with status 0.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/headless/runner.h"
#include "machine/machine.h"
#include "screens/screens.h"

namespace {

struct Ending {
  int status = -1;
  headless::SessionEnd end = headless::SessionEnd::Running;
};

// Runs LeaveGame from the graphics screen under the script.
Ending RunLeaveGame(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream log;
  headless::BeginSession(in, log);
  SetGraphicsMode();
  FillBox(0, 0, 319, 199, 9);
  Ending ending;
  try {
    LeaveGame();
  } catch (const ProgramEnd& end) {
    ending.status = end.status;
  }
  ending.end = headless::HowEnded();
  headless::EndSession();
  return ending;
}

int CellChar(int row, int col) {
  return M.cells[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2)];
}
int CellAttr(int row, int col) {
  return M.cells[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2 + 1)];
}

TEST(LeaveGameTest, ShowsThePanelAndWaitsForAKey) {
  // The script runs out while the closing screen waits for its key.
  const Ending ending = RunLeaveGame("idle\n");
  EXPECT_EQ(ending.end, headless::SessionEnd::ScriptEnd);
  EXPECT_FALSE(M.graphicsActive);
  EXPECT_FALSE(M.cursorVisible);
  EXPECT_EQ(CellChar(2, 2), 201);
  EXPECT_EQ(CellChar(24, 78), 188);
  std::string prompt;
  for (int col = 13; col <= 37; ++col) prompt += static_cast<char>(CellChar(24, col));
  EXPECT_EQ(prompt, "< PRESS ANY KEY FOR DOS >");
  EXPECT_EQ(CellAttr(24, 13), 0x70);
  EXPECT_EQ(CellAttr(1, 1), 0x17);
}

TEST(LeaveGameTest, AnyKeyEndsWithABlankGreyOnBlackScreen) {
  for (const char* key : {"esc", "enter", "5", "a", "f1"}) {
    SCOPED_TRACE(key);
    const Ending ending = RunLeaveGame(std::string("idle\nkey ") + key + "\nwait 1s\n");
    EXPECT_EQ(ending.end, headless::SessionEnd::Running);
    EXPECT_EQ(ending.status, 0);
    EXPECT_FALSE(M.graphicsActive);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(CellChar(row, col), ' ') << row << "," << col;
        ASSERT_EQ(CellAttr(row, col), 0x07) << row << "," << col;
      }
    }
  }
}

}  // namespace
