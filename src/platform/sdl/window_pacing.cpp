// The window's side of the program's waits (platform/pacing/pacing.h): the monotonic clock,
// the frame into the window, and the sleep, in which the process waits on the desktop's
// connection for an event, or for a deadline.
#include <algorithm>

#include "platform/pacing/pacing.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/posix/stop_signals.h"
#include "platform/sdl/window.h"

namespace sdl {

WindowLayout Layout() {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_GetWindowSize(Window.window, &windowWidth, &windowHeight);
  if (SDL_GetRendererOutputSize(Window.renderer, &outputWidth, &outputHeight) != 0) {
    outputWidth = windowWidth;
    outputHeight = windowHeight;
  }
  const double scaleX = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1.0;
  const double scaleY = windowHeight > 0 ? static_cast<double>(outputHeight) / windowHeight : 1.0;
  return {windowWidth, windowHeight, scaleX, scaleY, FitPicture(outputWidth, outputHeight)};
}

}  // namespace sdl

namespace platform {

using sdl::Window;

int64_t MachineNow() {
  return posix::MonotonicNow();
}

bool MachineFrameChanged() {
  if (Window.window == nullptr) return false;
  const bool changed =
      sdl::FrameChanged(Window.presenter, Pc.display, Pc.mouse, !Window.pointerAway);
  return changed || Window.redrawNeeded;
}

void MachinePresent() {
  sdl::DrawFrame(Window.presenter, sdl::Layout().picture);
  SDL_RenderPresent(Window.renderer);
  Window.redrawNeeded = false;
  if (Window.frameLog) {
    const bool first =
        !Window.firstPictureLogged && Pc.display.videoMode == platform::kGraphicsMode;
    Window.firstPictureLogged = Window.firstPictureLogged || first;
    sdl::Log(first ? "first-picture" : "present");
  }
}

// SDL's wait takes whole milliseconds and may end a little late: it sleeps the whole
// milliseconds before the deadline, and the last one is slept to the deadline exactly, so that
// pauses and retraces keep their length. Without a window, or where no event is to end it, the
// sleep ignores the desktop; its events are taken right after. A stop signal's thread wakes
// the window's wait with an event of its own.
void MachineSleep(int64_t until, bool wakeOnInput) {
  until = std::min(until, sdl::KeepPointerDeadline());
  if (Window.window == nullptr || !wakeOnInput) {
    if (until != kNoDeadline) posix::SleepUntil(until);
    posix::CheckStopSignal();
    return;
  }
  SDL_Event event;
  if (until == kNoDeadline) {
    if (SDL_WaitEvent(&event) != 0) sdl::HandleEvent(event);
    posix::CheckStopSignal();
    return;
  }
  const posix::Nanoseconds left = until - posix::MonotonicNow();
  if (left > posix::kMillisecond) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / posix::kMillisecond)) != 0) {
      sdl::HandleEvent(event);
      posix::CheckStopSignal();
      return;
    }
  }
  posix::SleepUntil(until);
  posix::CheckStopSignal();
}

void MachineWaitBegins(bool everythingShown) {
  if (everythingShown) sdl::LogIdle();
}

void MachineWaitEnds() {}

bool MachineTakesInput() {
  return Window.window != nullptr;
}

void MachineRetrace() {
  sdl::Log("retrace");
}

}  // namespace platform
