// tarven in the browser: the page as a program. It takes no arguments; the
// page's own settings arrive through the page.
#include "host/host.h"
#include "host/web/web_host.h"

bool host::Start(int, char**, int&) {
  web::StartHost();
  web::StartRecording();
  return true;
}

int host::Finish(int status) {
  web::EndHost(status);
  return status;
}
