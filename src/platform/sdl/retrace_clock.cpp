#include "platform/sdl/retrace_clock.h"

#include <cerrno>
#include <ctime>

namespace sdl {

namespace {

constexpr Nanoseconds kSecond = 1'000'000'000;
// A sleep on Linux ends up to about 60 microseconds late with the default timer slack; the
// rest is spun so that the wait ends on time without burning a whole millisecond per frame.
constexpr Nanoseconds kSpin = 200'000;

timespec ToTimespec(Nanoseconds when) {
  return {static_cast<time_t>(when / kSecond), static_cast<long>(when % kSecond)};
}

}  // namespace

Nanoseconds MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanoseconds>(now.tv_sec) * kSecond + now.tv_nsec;
}

int64_t RetraceAt(const RetraceClock& clock, Nanoseconds when) {
  const Nanoseconds elapsed = when - clock.origin;
  if (elapsed < 0) return -1 - (-elapsed - 1) * kRetracesPerSecond / kSecond;
  return elapsed * kRetracesPerSecond / kSecond;
}

// Rounded up, so that RetraceAt of a retrace's own time gives that retrace.
Nanoseconds RetraceTime(const RetraceClock& clock, int64_t retrace) {
  const Nanoseconds scaled = retrace * kSecond;
  const Nanoseconds offset = scaled >= 0 ? (scaled + kRetracesPerSecond - 1) / kRetracesPerSecond
                                         : -((-scaled) / kRetracesPerSecond);
  return clock.origin + offset;
}

Nanoseconds NextRetrace(const RetraceClock& clock, Nanoseconds when) {
  return RetraceTime(clock, RetraceAt(clock, when) + 1);
}

void SleepUntil(Nanoseconds deadline) {
  const Nanoseconds wake = deadline - kSpin;
  if (MonotonicNow() < wake) {
    const timespec until = ToTimespec(wake);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
  while (MonotonicNow() < deadline) {
  }
}

}  // namespace sdl
