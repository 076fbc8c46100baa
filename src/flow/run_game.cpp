#include <exception>

#include "flow/flow.h"
#include "machine/machine.h"

int RunSteps(Step first) {
  int status = 0;
  try {
    for (Step step = first; step.run != nullptr; step = step.run()) {
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& e) {
    // A fault of the port itself, never of the player's input: said plainly
    // and ended with a failure status instead of an abort.
    status = ReportEscapedError(e.what());
  } catch (...) {
    status = ReportEscapedError("an exception of unknown type");
  }
  // Framed windows turn the text cursor off; give the console its cursor back.
  SetCursorVisible(true);
  return status;
}

int RunGame() {
  return RunSteps(Step{RunStartUp});
}
