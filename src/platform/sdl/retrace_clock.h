// The clock that stands in for the VGA's vertical retrace: a free-running 70 Hz grid of
// absolute instants, so that a run of waits keeps exactly 70 frames a second however late
// each single wait is answered.
#pragma once

#include <cstdint>

namespace sdl {

using Nanoseconds = int64_t;

inline constexpr int kRetracesPerSecond = 70;

// The monotonic clock, which the X server and the tests' helpers read too.
Nanoseconds MonotonicNow();

struct RetraceClock {
  Nanoseconds origin;  // retrace 0
};

// The retrace whose frame is on the display at that instant: the last one at or before it.
int64_t RetraceAt(const RetraceClock& clock, Nanoseconds when);
Nanoseconds RetraceTime(const RetraceClock& clock, int64_t retrace);
// The start of the next retrace strictly after that instant, as the VGA's wait for the end of
// the current retrace and then the start of the next one gives it.
Nanoseconds NextRetrace(const RetraceClock& clock, Nanoseconds when);

// Sleeps to the deadline and spins only the last stretch, which the kernel's timers would
// overshoot.
void SleepUntil(Nanoseconds deadline);

}  // namespace sdl
