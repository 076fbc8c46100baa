// The runner reads scripts written by hand and by test programs. Any line is
// either read or refused with a reason; a line that was read reads the same
// again from its own echo (the echo is what the log shows), except a `text`
// line, whose keys include blanks at its end that the trimmed echo drops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/keyboard.h"
#include "sitting/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  ScriptCommand command;
  std::string error;
  if (!ParseScriptLine(line, command, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (command.kind == CommandKind::None) return 0;
  if (command.durationNs < 0) std::abort();
  if ((command.kind == CommandKind::Key || command.kind == CommandKind::Text) &&
      command.keys.empty()) {
    std::abort();
  }

  if (command.kind == CommandKind::Text) return 0;
  ScriptCommand again;
  if (!ParseScriptLine(command.echo, again, error)) std::abort();
  if (again.kind != command.kind || again.echo != command.echo ||
      again.durationNs != command.durationNs || again.hasPosition != command.hasPosition ||
      again.x != command.x || again.y != command.y || again.file != command.file) {
    std::abort();
  }
  if (again.keys.size() != command.keys.size()) std::abort();

  int64_t ns = 0;
  if (ParseDuration(line, ns) && ns < 0) std::abort();
  Keystroke key{};
  (void)KeystrokeForName(line, key);
  return 0;
}
