#include "platform/posix/clock.h"

#include <cerrno>
#include <ctime>

namespace posix {

namespace {

constexpr Nanoseconds kSecond = kNanosecondsPerSecond;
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

}  // namespace posix
