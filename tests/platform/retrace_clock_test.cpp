// The 70 Hz grid both the window and the page lay on their own clocks, counted here in
// nanoseconds as the window counts it.
#include "platform/pc/retrace_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t kNanoseconds = 1'000'000'000;

TEST(RetraceClock, RetracesFallOnAFixedSeventyHertzGrid) {
  const platform::RetraceClock clock{1'000'000'000, kNanoseconds};
  EXPECT_EQ(platform::RetraceAt(clock, clock.origin), 0);
  EXPECT_EQ(platform::RetraceAt(clock, clock.origin - 1), -1);
  for (int64_t n : {1, 2, 69, 70, 71, 64 * 1000 + 3}) {
    const int64_t at = platform::RetraceTime(clock, n);
    EXPECT_EQ(platform::RetraceAt(clock, at), n);
    EXPECT_EQ(platform::RetraceAt(clock, at - 1), n - 1);
    // A wait made at the very start of a retrace returns at the next one, not at once.
    EXPECT_EQ(platform::NextRetrace(clock, at), platform::RetraceTime(clock, n + 1));
  }
  EXPECT_EQ(platform::RetraceTime(clock, 70), clock.origin + 1'000'000'000);
  // No drift over an hour of frames.
  EXPECT_EQ(platform::RetraceTime(clock, 70 * 3600), clock.origin + 3600LL * 1'000'000'000);
}

// The pacing of a real fade is measured by scripts/measure-window; here the grid arithmetic
// that gives it, with the work and lateness of a busy fade made up, so nothing depends on how
// loaded the machine is.
TEST(RetraceClock, WaitsKeepTheGridHoweverLateEachIsAnswered) {
  const platform::RetraceClock clock{5'000'000'000, kNanoseconds};
  const int64_t period = platform::RetraceTime(clock, 1) - clock.origin;
  int64_t now = clock.origin;
  for (int64_t frame = 1; frame <= 64; ++frame) {
    // Work between the waits, and a wake-up that comes a little late.
    now += 3'000'000 + (frame * 1'234'567) % (period - 4'000'000);
    const int64_t deadline = platform::NextRetrace(clock, now);
    ASSERT_EQ(deadline, platform::RetraceTime(clock, frame)) << frame;
    now = deadline + (frame * 7'919) % 900'000;
  }
  // 64 frames end on the 64th retrace: 914 ms, whatever the single waits cost.
  EXPECT_NEAR(static_cast<double>(platform::RetraceTime(clock, 64) - clock.origin), 914'285'714, 1);
  // A wait called after a whole frame was missed ends on the next retrace after the call.
  EXPECT_EQ(platform::NextRetrace(clock, platform::RetraceTime(clock, 10) + period + 1),
            platform::RetraceTime(clock, 12));
}

// The page's clock: milliseconds in a double from performance.now(), on a coarse grid.
TEST(RetraceClock, ARetracesOwnInstantOnAMillisecondClockIsThatRetrace) {
  const platform::RetraceClock grid{0, 1'000'000};
  int wrong = 0;
  for (int step = 0; step < 2000; ++step) {
    for (const double base : {0.0, 1000.0, 65536.0, 123456.7}) {
      const double origin = base + step * 0.1;
      for (int64_t n = 1; n <= 70; ++n) {
        const double at = origin + static_cast<double>(platform::RetraceTime(grid, n)) / 1000.0;
        if (platform::RetraceAt(grid, platform::MicrosecondsSince(origin, at)) != n) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
