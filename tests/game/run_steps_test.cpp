// Whatever escapes the game ends the program with a message and status 1;
// the program's own end keeps its status.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "flow/flow.h"
#include "machine/machine.h"

namespace {

// Each of the first three throws a different kind of exception so RunSteps' message can be checked
// for a standard exception's text, for std::bad_alloc, and for a thrown value that is no exception
// class at all.
Step ThrowsRuntimeError() {
  throw std::runtime_error("the board ran out of boxes");
}
Step ThrowsBadAlloc() {
  throw std::bad_alloc();
}
Step ThrowsAnInt() {
  throw 7;
}
// EndProgram does not return here; RunSteps must report its status 3 as the program's own end, not
// as an escaped exception.
Step EndsWithStatus3() {
  EndProgram(3);
}
// A Step holding nullptr has no next step, so RunSteps stops and reports status 0.
Step Stops() {
  return Step{nullptr};
}

TEST(RunSteps, AnEscapedExceptionEndsWithAMessageAndStatusOne) {
  const struct {
    Step (*first)();
    const char* message;
  } cases[] = {
      {ThrowsRuntimeError, "tarven: internal error: the board ran out of boxes\n"},
      {ThrowsBadAlloc, "tarven: internal error: std::bad_alloc\n"},
      {ThrowsAnInt, "tarven: internal error: an exception of unknown type\n"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh machine, so the cursor check below reflects only this run.
    ResetMachine();
    ::testing::internal::CaptureStderr();
    const int status = RunSteps(Step{c.first});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_EQ(err, c.message);
    EXPECT_TRUE(M.cursorVisible) << "the console gets its cursor back";
  }
}

TEST(RunSteps, TheProgramsOwnEndKeepsItsStatus) {
  ResetMachine();
  EXPECT_EQ(RunSteps(Step{EndsWithStatus3}), 3);
  EXPECT_EQ(RunSteps(Step{Stops}), 0);
}

}  // namespace
