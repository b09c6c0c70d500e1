// When the window shows a frame and how the program's waits pass: one frame per 70 Hz retrace
// at most, shown when the program waits or pauses or at the next retrace while it is busy, and
// the process asleep while the program waits for input.
#include <algorithm>

#include "platform/common/pc.h"
#include "platform/platform.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/window.h"

namespace sdl {

namespace {

using platform::pc;

// The longest sleep in one wait for input. The program's wait is only inferred from its
// polling; should it ever be taken for waiting while it still had something to draw, the
// picture is late by this much at most rather than until the next event.
constexpr int kLongestSleepMs = 100;

// The program is busy and asks for input without waiting: a frame it drew is shown at the next
// retrace, looked for once per retrace so that the busy requests stay cheap.
void ShowFrameWhileBusy() {
  if (machine.window == nullptr) return;
  const int64_t retrace = platform::RetraceAt(machine.clock, MonotonicNow());
  if (retrace == machine.checkedRetrace) return;
  machine.checkedRetrace = retrace;
  ShowFrame();
}

}  // namespace

WindowLayout Layout() {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_GetWindowSize(machine.window, &windowWidth, &windowHeight);
  if (SDL_GetRendererOutputSize(machine.renderer, &outputWidth, &outputHeight) != 0) {
    outputWidth = windowWidth;
    outputHeight = windowHeight;
  }
  const double scaleX = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1.0;
  const double scaleY = windowHeight > 0 ? static_cast<double>(outputHeight) / windowHeight : 1.0;
  return {windowWidth, windowHeight, scaleX, scaleY, FitPicture(outputWidth, outputHeight)};
}

FrameShown ShowFrame() {
  if (machine.window == nullptr) return FrameShown::kNothingNew;
  const bool changed = FrameChanged(machine.presenter, pc.display, pc.mouse, !machine.pointerAway);
  if (!changed && !machine.redrawNeeded) return FrameShown::kNothingNew;
  const int64_t retrace = platform::RetraceAt(machine.clock, MonotonicNow());
  if (retrace == machine.shownRetrace) return FrameShown::kTooSoon;
  DrawFrame(machine.presenter, Layout().picture);
  SDL_RenderPresent(machine.renderer);
  machine.shownRetrace = retrace;
  machine.redrawNeeded = false;
  if (machine.frameLog) {
    const bool first =
        !machine.firstPictureLogged && pc.display.videoMode == platform::kGraphicsMode;
    machine.firstPictureLogged = machine.firstPictureLogged || first;
    Log(first ? "first-picture" : "present");
  }
  return FrameShown::kShown;
}

}  // namespace sdl

namespace platform {

using sdl::machine;

// The program waits for input: what it drew is shown, and the process sleeps until the desktop
// has an event for it, or until a frame that was too soon for its retrace can be shown. After
// the text mode no window is left to type into.
bool MachineWaitForInput() {
  if (machine.window == nullptr) {
    sdl::SleepUntil(platform::NextRetrace(machine.clock, sdl::MonotonicNow()));
    sdl::CheckStopSignal();
    return false;
  }
  if (platform::InputWaiting()) return true;
  int timeout = sdl::kLongestSleepMs;
  if (sdl::ShowFrame() == sdl::FrameShown::kTooSoon) {
    const sdl::Nanoseconds wait =
        platform::NextRetrace(machine.clock, sdl::MonotonicNow()) - sdl::MonotonicNow();
    timeout = static_cast<int>(
        std::max<sdl::Nanoseconds>(1, (wait + sdl::kMillisecond - 1) / sdl::kMillisecond));
  } else {
    sdl::LogIdle();
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout) != 0) sdl::HandleEvent(event);
  sdl::Pump();
  sdl::ShowFrame();
  return true;
}

void MachineBusyPoll() {
  sdl::ShowFrameWhileBusy();
}

void WaitRetrace() {
  sdl::Pump();
  sdl::SleepUntil(platform::NextRetrace(machine.clock, sdl::MonotonicNow()));
  sdl::Log("retrace");
  sdl::Pump();
  sdl::ShowFrame();
  platform::ProgramPaused();
}

// Keys typed meanwhile are taken into the buffer and the window keeps answering the desktop;
// a frame drawn before the wait is shown at once.
void WaitMilliseconds(uint16_t milliseconds) {
  const sdl::Nanoseconds deadline =
      sdl::MonotonicNow() + static_cast<sdl::Nanoseconds>(milliseconds) * sdl::kMillisecond;
  for (;;) {
    sdl::Pump();
    const sdl::Nanoseconds now = sdl::MonotonicNow();
    if (now >= deadline) {
      platform::ProgramPaused();
      return;
    }
    sdl::Nanoseconds until = deadline;
    if (sdl::ShowFrame() == sdl::FrameShown::kTooSoon) {
      until = std::min(until, platform::NextRetrace(machine.clock, now));
    }
    const sdl::Nanoseconds left = until - sdl::MonotonicNow();
    if (machine.window != nullptr && left > sdl::kMillisecond) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(left / sdl::kMillisecond)) != 0) {
        sdl::HandleEvent(event);
      }
    } else {
      sdl::SleepUntil(until);
    }
  }
}

}  // namespace platform
