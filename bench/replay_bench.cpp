// Whole scripted runs on the headless machine: from start-up to the farewell banner, and a
// complete application filled in and saved. Nothing sleeps, so this is the program's own work.
#include <benchmark/benchmark.h>

#include <string>

#include "app/driver.h"
#include "platform/headless/replay.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

void Run(benchmark::State& state, const std::string& script) {
  const ScratchDirectory scratch;
  headless::ReplayOptions options;
  options.dateFixed = true;
  options.date = kTestDate;
  for (auto _ : state) {
    const auto result =
        headless::Replay(headless::Lines(script), options, app::RunProgram, "bench.script");
    benchmark::DoNotOptimize(result.frames);
  }
}

void StartToFarewell(benchmark::State& state) {
  Run(state, "key Esc\n");
}
BENCHMARK(StartToFarewell)->Unit(benchmark::kMillisecond);

void FillInAndSave(benchmark::State& state) {
  Run(state, TestData("coder-keys.script"));
}
BENCHMARK(FillInAndSave)->Unit(benchmark::kMillisecond);

}  // namespace
