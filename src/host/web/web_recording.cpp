// The sitting in the browser is always written down, so that the page can
// offer it for download at any moment ("download recording").
#include <emscripten.h>

#include <string>

#include "host/web/web_host.h"
#include "os/game_files.h"
#include "machine/machine.h"
#include "sitting/recording.h"

namespace web {

void StartRecording() {
  // A recording gives the time of day in hundredths; the game runs on that.
  M.timeOfDayAtStartNs -= M.timeOfDayAtStartNs % (kNsPerSecond / 100);
  recording::StartHere(kScoreFile, nullptr);
}

}  // namespace web

// The recording so far, as the text of a runner script (UTF8ToString on the
// page; valid until the game runs on).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarven_recording() {
  return recording::Text().c_str();
}
