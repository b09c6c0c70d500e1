#include "platform/common/pacing.h"

#include <algorithm>

#include "platform/common/pc.h"
#include "platform/platform.h"

namespace platform {

Pacing pacing;

namespace {

// What the program could read now: anything that changes here is input for it.
struct InputSeen {
  int keys;
  bool scanCodePending;
  uint16_t buttons;
  int16_t x, y;
  bool operator==(const InputSeen&) const = default;
};

InputSeen Seen() {
  return {pc.keyboard.count, pc.keyboard.scanCodePending, pc.mouse.buttons, pc.mouse.x, pc.mouse.y};
}

int64_t NextRetrace() {
  return NextRetrace(pacing.grid, MachineNow());
}

}  // namespace

void StartPacing(int64_t origin, int64_t ticksPerSecond) {
  pacing.grid = {origin, ticksPerSecond};
  pacing.shownRetrace = -1;
  pacing.checkedRetrace = -1;
}

FrameShown ShowFrame() {
  if (!MachineFrameChanged()) return FrameShown::kNothingNew;
  const int64_t retrace = RetraceAt(pacing.grid, MachineNow());
  if (retrace == pacing.shownRetrace) return FrameShown::kTooSoon;
  MachinePresent();
  pacing.shownRetrace = retrace;
  return FrameShown::kShown;
}

// The program waits for input. Whatever the device had for it since its last request comes
// first: a click's release that the click keeper held back goes to the driver once the program
// has waited for it long enough, and that is input the program must see before anything
// sleeps on it. Then what it drew is shown, and the machine sleeps until an event comes, or
// until a frame that was too soon for its retrace can be shown. After the text mode no input
// can come: a retrace passes, so that a program that keeps asking does not spin.
bool MachineWaitForInput() {
  if (!MachineTakesInput()) {
    MachineSleep(NextRetrace(), false);
    return false;
  }
  const InputSeen before = Seen();
  MachineTakeEvents();
  if (!(Seen() == before)) {
    ShowFrame();
    return true;
  }
  const bool tooSoon = ShowFrame() == FrameShown::kTooSoon;
  MachineWaitBegins(!tooSoon);
  MachineSleep(tooSoon ? NextRetrace() : kNoDeadline, true);
  MachineWaitEnds();
  MachineTakeEvents();
  ShowFrame();
  return true;
}

// The program is busy and asks for input without waiting: a frame it drew is shown at the next
// retrace, looked for once per retrace so that the busy requests stay cheap.
void MachineBusyPoll() {
  if (!MachineTakesInput()) return;
  const int64_t retrace = RetraceAt(pacing.grid, MachineNow());
  if (retrace == pacing.checkedRetrace) return;
  pacing.checkedRetrace = retrace;
  ShowFrame();
}

// Exactly on the grid, however late the last one was answered, so that a fade of 64 frames
// takes 64 / 70 s.
void WaitRetrace() {
  RequestsInterrupted(pc.requests);
  MachineTakeEvents();
  const int64_t retrace = NextRetrace();
  while (MachineNow() < retrace) MachineSleep(retrace, false);
  MachineRetrace();
  MachineTakeEvents();
  ShowFrame();
}

// Keys typed meanwhile are kept in the buffer and the device keeps being answered; a frame drawn
// before the pause is shown at once.
void WaitMilliseconds(uint16_t milliseconds) {
  RequestsInterrupted(pc.requests);
  const int64_t deadline = MachineNow() + milliseconds * pacing.grid.ticksPerSecond / 1000;
  for (;;) {
    MachineTakeEvents();
    const int64_t now = MachineNow();
    if (now >= deadline) return;
    int64_t until = deadline;
    if (ShowFrame() == FrameShown::kTooSoon) until = std::min(until, NextRetrace());
    MachineSleep(until, true);
  }
}

}  // namespace platform
