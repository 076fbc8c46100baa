#include "host/headless/runner.h"

#include <exception>
#include <iostream>
#include <string>

#include "machine/machine.h"
#include "os/game_files.h"
#include "sitting/play_folder.h"
#include "sitting/recording.h"

namespace headless {

namespace {
void (*recordSink)(std::string_view) = nullptr;

// In the current folder, the script's score file goes in place only where it
// replaces nothing: no score file yet, or the same bytes.
bool ScoreFileInPlace(const sitting::Preamble& preamble, std::string& error) {
  if (!preamble.scoreFileGiven) return true;
  const std::string path = FindFile(kScoreFile);
  const bool present = FileExists(path) != 0;
  std::string current;
  if (present && !ReadWholeFile(path, current)) {
    error = "cannot read " + path + " to compare it with the script's score-file";
    return false;
  }
  if (present == !preamble.scoreFileAbsent && (!present || current == preamble.scoreFile)) {
    return true;
  }
  if (present) {
    error = path + " differs from the script's score-file and is not replaced (without " +
            "--in-place the run plays in a copy of the folder)";
    return false;
  }
  return WriteWholeFile(kScoreFile, preamble.scoreFile, error);
}

}  // namespace

void RecordTo(void (*sink)(std::string_view line)) {
  recordSink = sink;
}

bool StartScripted(std::istream& script, std::ostream& log, Place place) {
  sitting::Preamble preamble;
  std::string error;
  bool ready = BeginSession(script, log, preamble, error);
  if (ready) {
    ready = place == Place::PrivateCopy ? sitting::EnterPlayFolder(preamble, error)
                                        : ScoreFileInPlace(preamble, error);
  }
  if (!ready) {
    std::cerr << "tarven-run: " << error << '\n';
    EndSession();
    return false;
  }
  // The score file as the script's set-up left it.
  if (recordSink != nullptr) recording::StartHere(kScoreFile, recordSink);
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
  sitting::LeavePlayFolder();
  return status;
}

int RunScripted(int (*program)(), std::istream& script, std::ostream& log, Place place) {
  if (!StartScripted(script, log, place)) return kExitBadScript;
  int status = 0;
  try {
    status = program();
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& e) {
    // A fault of the port itself: reported as the game reports one.
    status = ReportEscapedError(e.what());
  }
  return FinishScripted(status);
}

}  // namespace headless
