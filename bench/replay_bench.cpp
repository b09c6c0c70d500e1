// Whole scripted runs on the headless machine: from start-up to the farewell banner, and a
// complete application filled in and saved. Nothing sleeps, so this is the program's own work.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "platform/headless/replay.h"

namespace {

void Run(benchmark::State& state, const std::string& script) {
  char directory[] = "/tmp/quor-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr || chdir(directory) != 0) {
    state.SkipWithError("no scratch directory");
    return;
  }
  headless::ReplayOptions options;
  options.dateFixed = true;
  options.date = {1996, 12, 2};
  for (auto _ : state) {
    const auto result = headless::Replay(script, "bench.script", options, app::RunProgram);
    benchmark::DoNotOptimize(result.frames);
  }
  std::system((std::string("rm -rf ") + directory).c_str());
}

void StartToFarewell(benchmark::State& state) {
  Run(state, "key Esc\n");
}
BENCHMARK(StartToFarewell)->Unit(benchmark::kMillisecond);

void FillInAndSave(benchmark::State& state) {
  std::ifstream file(QUOR_BENCH_DATA "/coder-keys.script");
  std::ostringstream script;
  script << file.rdbuf();
  Run(state, script.str());
}
BENCHMARK(FillInAndSave)->Unit(benchmark::kMillisecond);

}  // namespace
