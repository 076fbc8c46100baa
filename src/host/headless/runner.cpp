#include "host/headless/runner.h"

#include <exception>
#include <iostream>
#include <string>

#include "machine/machine.h"

namespace headless {

int RunScripted(int (*program)(), std::istream& script, std::ostream& log) {
  if (!BeginSession(script, log)) {
    EndSession();
    return kExitBadScript;
  }
  int status = 0;
  try {
    status = program();
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& e) {
    // A fault of the port itself; reported as the machine reports its own.
    std::cerr << "tarven: " << e.what() << '\n';
    LogEvent(std::string("fatal ") + e.what());
    status = kExitFatal;
  }
  switch (HowEnded()) {
    case SessionEnd::ScriptEnd:
      status = 0;
      break;
    case SessionEnd::ScriptError:
      status = kExitBadScript;
      break;
    case SessionEnd::Running:
      LogEvent("exit " + std::to_string(status));
      break;
  }
  if (status != kExitBadScript && Divergences() > 0) status = kExitDiverged;
  EndSession();
  return status;
}

}  // namespace headless
