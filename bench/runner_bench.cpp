// How fast the headless runner gets through the game: virtual seconds of
// play per real second, for scripted runs in-process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "host/headless/runner.h"
#include "host/host.h"
#include "support/harness.h"

namespace {

void RunScriptedGame(benchmark::State& state, const std::string& script) {
  const std::filesystem::path dir = harness::MakeGameDir();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ostream nowhere(nullptr);  // the log is not wanted here
  double virtualSeconds = 0;
  for (auto _ : state) {
    std::istringstream in(script);
    const int status = RunHeadless(in, nowhere);
    benchmark::DoNotOptimize(status);
    virtualSeconds += static_cast<double>(host::Now()) / 1e9;
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
  state.counters["virtual_s"] =
      benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
}

// The title sequence up to the question about instructions.
void BM_RunnerStartUp(benchmark::State& state) {
  RunScriptedGame(state, "idle\n");
}
BENCHMARK(BM_RunnerStartUp)->Unit(benchmark::kMillisecond);

// A whole first level: one canal placed, the level clock running out, the
// water run and the evaluation, up to the next key wait.
void BM_RunnerOneLevel(benchmark::State& state) {
  RunScriptedGame(state,
                  "idle\nkey n\nwait 3s\nclick 50 180\nwait 500ms\nclick 40 30\n"
                  "wait 30s\nidle\n");
}
BENCHMARK(BM_RunnerOneLevel)->Unit(benchmark::kMillisecond);

}  // namespace
