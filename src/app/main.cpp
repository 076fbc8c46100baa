// Every program of the game has this one shape, whichever host it is linked
// with (the window, the runner, the page): the host starts, the game runs,
// the host closes. RunGame ends every way the game can end (its own exit, a
// fatal error, an exception that escaped) with a status.
#include "flow/flow.h"
#include "host/host.h"
#include "os/process.h"

int main(int argc, char** argv) {
  // A window game started from the Windows desktop has nowhere to write its
  // failures and warnings: they are shown in a message box when it ends.
  os::KeepErrorsWithoutConsole();
  int status = 0;
  if (host::Start(argc, argv, status)) status = host::Finish(RunGame());
  os::ShowKeptErrors();
  return status;
}
