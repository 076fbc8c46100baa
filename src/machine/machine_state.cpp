// Program end and machine time.
#include <cstdio>

#include "host/host.h"
#include "machine/machine.h"

// Unwinds by throwing ProgramEnd with the status, so callers never see it return.
void EndProgram(int status) {
  throw ProgramEnd{status};
}

// Never returns: reports on stderr and to the host, then throws with kExitFatal.
void Fatal(const std::string& message) {
  std::fprintf(stderr, "tarven: %s\n", message.c_str());
  std::fflush(stderr);
  host::FatalError(message);
  throw ProgramEnd{kExitFatal};
}

// Reports like Fatal but returns kExitEscaped instead of throwing.
int ReportEscapedError(std::string_view what) {
  const std::string message = "internal error: " + std::string(what);
  std::fprintf(stderr, "tarven: %s\n", message.c_str());
  std::fflush(stderr);
  host::FatalError(message);
  return kExitEscaped;
}

int64_t Now() {
  return host::Now();
}
