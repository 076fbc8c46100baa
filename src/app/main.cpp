// Every program of the game has this one shape, whichever host it is linked
// with (the window, the runner, the page): the host starts, the game runs,
// the host closes. RunGame ends every way the game can end (its own exit, a
// fatal error, an exception that escaped) with a status.
#include "flow/flow.h"
#include "host/host.h"

int main(int argc, char** argv) {
  int status = 0;
  if (!host::Start(argc, argv, status)) return status;
  return host::Finish(RunGame());
}
