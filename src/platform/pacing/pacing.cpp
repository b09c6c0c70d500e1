#include "platform/pacing/pacing.h"

#include <algorithm>

#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/session/session.h"

namespace platform {

PacingState Pacing;

namespace {

// While a button is held down, a wait ends after this long even when nothing came: the PC's
// program, polling, saw the button still down on every pass (input_queue.h).
constexpr int64_t kHeldButtonMs = 100;

int64_t NextRetrace() {
  return NextRetrace(Pacing.grid, MachineNow());
}

}  // namespace

void StartPacing(int64_t origin, int64_t ticksPerSecond) {
  Pacing.grid = {origin, ticksPerSecond};
  Pacing.shownRetrace = -1;
  Pacing.checkedRetrace = -1;
}

FrameShown ShowFrame() {
  if (!MachineFrameChanged()) return FrameShown::kNothingNew;
  const int64_t retrace = RetraceAt(Pacing.grid, MachineNow());
  if (retrace == Pacing.shownRetrace) return FrameShown::kTooSoon;
  MachinePresent();
  Pacing.shownRetrace = retrace;
  return FrameShown::kShown;
}

// The program waits for input. Input queued for it, or that the device has for it now, is
// taken at once, one unit a wait (input_queue.h), without a sleep. Otherwise what it drew is
// shown, and the machine sleeps until an event comes, until a frame that was too soon for its
// retrace can be shown, or, while a button is held down, until the program should see it again.
// After the text mode no input can come: a retrace passes, so that a program that keeps asking
// does not spin.
bool MachineWaitForInput() {
  if (!MachineTakesInput()) {
    MachineSleep(NextRetrace(), false);
    return false;
  }
  if (InputWaiting()) return true;
  MachineTakeEvents();
  if (InputWaiting()) {
    ShowFrame();
    return true;
  }
  const bool tooSoon = ShowFrame() == FrameShown::kTooSoon;
  int64_t until = tooSoon ? NextRetrace() : kNoDeadline;
  if (Pc.mouse.buttons != 0) {
    until = std::min(until, MachineNow() + kHeldButtonMs * Pacing.grid.ticksPerSecond / 1000);
  }
  MachineWaitBegins(!tooSoon);
  MachineSleep(until, true);
  MachineWaitEnds();
  MachineTakeEvents();
  ShowFrame();
  return true;
}

// The program is busy and asks for input without waiting: a frame it drew is shown at the next
// retrace, looked for once per retrace so that the busy requests stay cheap.
void MachineBusyPoll() {
  if (!MachineTakesInput()) return;
  const int64_t retrace = RetraceAt(Pacing.grid, MachineNow());
  if (retrace == Pacing.checkedRetrace) return;
  Pacing.checkedRetrace = retrace;
  ShowFrame();
}

// Exactly on the grid, however late the last one was answered, so that a fade of 64 frames
// takes 64 / 70 s. What was drawn before the wait is shown at once when its retrace has shown
// no frame yet, as the PC's display showed the Screen all the time: the first picture of a run
// is up before the first sleep, which on the page lasts as long as the browser is busy with the
// page it has just loaded, and each step of a fade is shown in the retrace it was made in.
void WaitRetrace() {
  MachineTakeEvents();
  ShowFrame();
  const int64_t retrace = NextRetrace();
  while (MachineNow() < retrace) MachineSleep(retrace, false);
  MachineRetrace();
  MachineTakeEvents();
  ShowFrame();
  ProgramPaused();
}

// Keys typed meanwhile are kept in the buffer and the device keeps being answered; a frame drawn
// before the pause is shown at once.
void WaitMilliseconds(uint16_t milliseconds) {
  const int64_t deadline = MachineNow() + milliseconds * Pacing.grid.ticksPerSecond / 1000;
  for (;;) {
    MachineTakeEvents();
    const int64_t now = MachineNow();
    if (now >= deadline) {
      ProgramPaused();
      return;
    }
    int64_t until = deadline;
    if (ShowFrame() == FrameShown::kTooSoon) until = std::min(until, NextRetrace());
    MachineSleep(until, true);
  }
}

}  // namespace platform
