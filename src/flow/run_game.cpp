#include "flow/flow.h"
#include "machine/machine.h"

int RunGame() {
  int status = 0;
  try {
    for (Step step{RunStartUp}; step.run != nullptr; step = step.run()) {
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  // Framed windows turn the text cursor off; give the console its cursor back.
  SetCursorVisible(true);
  return status;
}
