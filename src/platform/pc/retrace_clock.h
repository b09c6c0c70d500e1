// The clock that stands in for the VGA's vertical retrace: a free-running 70 Hz grid of
// absolute instants, so that a run of waits keeps exactly 70 frames a second however late
// each single wait is answered. Each machine counts it in the ticks of its own clock.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kRetracesPerSecond = 70;

struct RetraceClock {
  int64_t origin;          // the instant of retrace 0
  int64_t ticksPerSecond;  // of the machine's clock: 1'000'000'000 for nanoseconds
};

// The retrace whose frame is on the display at that instant: the last one at or before it.
int64_t RetraceAt(const RetraceClock& clock, int64_t when);
// Rounded up to a whole tick, so that RetraceAt of a retrace's own time gives that retrace.
int64_t RetraceTime(const RetraceClock& clock, int64_t retrace);
// The start of the next retrace strictly after that instant, as the VGA's wait for the end of
// the current retrace and then the start of the next one gives it.
int64_t NextRetrace(const RetraceClock& clock, int64_t when);

// For a clock that counts milliseconds in a double, as a browser's does: the instant in whole
// microseconds since the origin, to lay the grid on. The nearest one, not the one below: an
// instant handed back as origin plus a retrace's time comes back from the subtraction a hair
// short of it as often as not.
int64_t MicrosecondsSince(double originMs, double whenMs);

}  // namespace platform
