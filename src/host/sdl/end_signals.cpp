/*
 * Records the first end signal caught in a sig_atomic_t flag, which the host later reads through
 * CaughtEndSignal.
 */
#include "host/sdl/end_signals.h"

#include <SDL.h>
#include <signal.h>

#include "os/process.h"

namespace sdl_host {
namespace {

volatile sig_atomic_t caught = 0;

extern "C" void NoteEndSignal(int signal) {
  // Only the first signal is kept; later ones leave it unchanged.
  if (caught == 0) caught = signal;
}

}  // namespace

void CatchEndSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  os::CatchEndSignals(NoteEndSignal);
}

int CaughtEndSignal() {
  return caught;
}

}  // namespace sdl_host
