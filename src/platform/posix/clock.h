// The monotonic clock in nanoseconds, on which the window lays its retrace grid, and a sleep
// that ends on time.
#pragma once

#include <cstdint>

namespace posix {

using Nanoseconds = int64_t;
inline constexpr Nanoseconds kNanosecondsPerSecond = 1'000'000'000;
inline constexpr Nanoseconds kMillisecond = 1'000'000;

// The monotonic clock, which the X server and the tests' helpers read too.
Nanoseconds MonotonicNow();

// Sleeps to the deadline and spins only the last stretch, which the kernel's timers would
// overshoot.
void SleepUntil(Nanoseconds deadline);

}  // namespace posix
