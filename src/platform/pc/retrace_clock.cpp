/*
 * Converts between instants and retrace numbers, each time from the origin, so rounding errors
 * never add up.
 */
#include "platform/pc/retrace_clock.h"

#include <cmath>

namespace platform {

int64_t MicrosecondsSince(double originMs, double whenMs) {
  return std::llround((whenMs - originMs) * 1000.0);
}

int64_t RetraceAt(const RetraceClock& clock, int64_t when) {
  const int64_t elapsed = when - clock.origin;
  // Division truncates toward zero; this floors instead, so elapsed -1 gives retrace -1, not 0.
  if (elapsed < 0) return -1 - (-elapsed - 1) * kRetracesPerSecond / clock.ticksPerSecond;
  return elapsed * kRetracesPerSecond / clock.ticksPerSecond;
}

int64_t RetraceTime(const RetraceClock& clock, int64_t retrace) {
  const int64_t scaled = retrace * clock.ticksPerSecond;
  // At 1000 ticks a second, retrace 1 starts at 15; tick 14 still gives 0.
  const int64_t offset = scaled >= 0 ? (scaled + kRetracesPerSecond - 1) / kRetracesPerSecond
                                     : -((-scaled) / kRetracesPerSecond);
  return clock.origin + offset;
}

int64_t NextRetrace(const RetraceClock& clock, int64_t when) {
  return RetraceTime(clock, RetraceAt(clock, when) + 1);
}

}  // namespace platform
