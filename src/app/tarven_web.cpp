// Tarven Rolf in the browser: the game with the web host (src/host/web).
#include "flow/flow.h"
#include "host/web/web_host.h"

int main() {
  web::StartHost();
  web::StartRecording();
  const int status = RunGame();
  web::EndHost(status);
  return status;
}
