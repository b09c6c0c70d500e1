// One pass of the closing dissolve: the cloud grid blurred once more and plotted onto the
// Screen, the work done between two of its 25 retrace waits.
#include <benchmark/benchmark.h>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"
#include "vga/cloud.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace {

void BlurAndPlotPass(benchmark::State& state) {
  headless::StartMachine({});
  platform::SetGraphicsMode();
  vga::ResetFrameBufferState();
  vga::InitRowOffsets();
  vga::ResetCloudState();
  vga::FillCloud(vga::kRampLast);
  for (int pass = 0; pass < 3; ++pass) vga::BlurCloud();
  for (auto _ : state) {
    vga::BlurCloud();
    vga::PlotCloud(vga::Screen());
    benchmark::DoNotOptimize(platform::Screen()[32160]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BlurAndPlotPass)->Unit(benchmark::kMicrosecond);

}  // namespace
