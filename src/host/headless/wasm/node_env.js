// The runner under Node sees the process's environment, as the native
// runner does (Emscripten otherwise gives programs a made-up one).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
