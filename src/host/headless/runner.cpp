#include "host/headless/runner.h"

#include <exception>
#include <iostream>
#include <string>

#include "host/headless/script.h"
#include "machine/machine.h"
#include "machine/recording.h"
#include "scoring/scoring.h"

namespace headless {

namespace {
void (*recordSink)(std::string_view) = nullptr;
}  // namespace

void RecordTo(void (*sink)(std::string_view line)) {
  recordSink = sink;
}

bool StartScripted(std::istream& script, std::ostream& log) {
  if (!BeginSession(script, log)) {
    EndSession();
    return false;
  }
  // The score file as the script's set-up left it.
  if (recordSink != nullptr) recording::StartHere(ScoreFile, recordSink);
  return true;
}

int FinishScripted(int status) {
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
  // The log's last line may have failed to be written.
  if (HowEnded() == SessionEnd::ScriptError) status = kExitBadScript;
  if (status != kExitBadScript && Divergences() > 0) status = kExitDiverged;
  if (recordSink != nullptr) {
    if (HowEnded() == SessionEnd::Running) {
      recording::Finish("the program ended with status " + std::to_string(status), true);
    } else {
      recording::Finish("the script ended", false);
    }
  }
  EndSession();
  return status;
}

int RunScripted(int (*program)(), std::istream& script, std::ostream& log) {
  if (!StartScripted(script, log)) return kExitBadScript;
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
  return FinishScripted(status);
}

}  // namespace headless
