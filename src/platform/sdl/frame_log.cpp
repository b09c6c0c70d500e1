/*
 * Writes timing and memory lines to standard error while Window.frameLog is set. Log stamps an
 * event with the monotonic clock and the process's CPU time, both in seconds. It also sets
 * Window.loggedSinceIdle, by which LogIdle writes one line per idle stretch.
 */
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/pc/terminal_write.h"
#include "platform/sdl/window.h"

namespace sdl {

namespace {

constexpr char kFrameLogVariable[] = "QUOR_APPGEN_FRAME_LOG";

// snprintf's length is the line's whole length, even when the buffer cut it short.
template <std::size_t N>
void Write(const char (&line)[N], int length) {
  // A negative length is snprintf's error and must not reach the cast, which would make it huge.
  if (length <= 0) return;
  platform::WriteToStream(stderr, line, std::min(static_cast<std::size_t>(length), N - 1));
}

}  // namespace

bool WantFrameLog() {
  const char* value = std::getenv(kFrameLogVariable);
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void Log(const char* event) {
  if (!Window.frameLog) return;
  Window.loggedSinceIdle = true;
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  char line[128];
  Write(line,
        std::snprintf(line, sizeof line, "frame-log %s t=%.6f cpu=%.6f\n", event,
                      static_cast<double>(posix::MonotonicNow()) / 1e9,
                      static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9));
}

void LogPeakMemory() {
  if (!Window.frameLog) return;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  char line[64];
  Write(line, std::snprintf(line, sizeof line, "frame-log peak-rss-kb=%ld\n", usage.ru_maxrss));
}

void LogIdle() {
  if (!Window.frameLog || !Window.loggedSinceIdle) return;
  Log("idle");
  // Cleared after Log, which sets it; the other way round every call would write another idle
  // line.
  Window.loggedSinceIdle = false;
}

}  // namespace sdl
