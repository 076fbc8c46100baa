// Standard streams, signals and the local time on POSIX systems.
#include <signal.h>

#include <initializer_list>

#include "os/process.h"

namespace os {

void MakeStandardStreamsBinary() {}

void CatchEndSignals(void (*note)(int signal)) {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool LocalTime(std::time_t when, std::tm& local) {
  return localtime_r(&when, &local) != nullptr;
}

// Standard error goes to a terminal, a log or a pipe.
void KeepErrorsWithoutConsole() {}
void ShowKeptErrors() {}

}  // namespace os
