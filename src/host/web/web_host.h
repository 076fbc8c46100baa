// The browser host: the game in a web page, built with Emscripten. The page
// (web/tarven-page.js) hands the module an object `tarvenPage` holding the
// canvas, a queue of input events filled by its DOM handlers, the asset
// files it fetched, the speaker and a `state` record the page and the tests
// read. The game never runs inside an event handler: it takes the queued
// events when it polls or waits, and every wait yields to the browser
// (ASYNCIFY), so the page stays live while the game "blocks".
#pragma once

#include <cstdint>

namespace web {

// Starts machine time and the time of day from the browser's clock, puts the
// page's asset files and the files kept in the browser's storage into the
// current folder.
void StartHost();

// Starts writing down the sitting (the page may download it at any moment
// through tarven_recording()); after StartHost, before the game.
void StartRecording();

// Shows the last screen and tells the page that the program ended.
void EndHost(int status);

// The page's clock in machine time: where machine time would be now (it
// moves only while the game waits or polls). The speaker plays by it.
int64_t ClockNs();

}  // namespace web
