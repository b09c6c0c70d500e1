// How the program's waits pass on a machine that runs against a real clock, the window and the
// page: at most one frame per 70 Hz retrace, shown when the program waits or pauses, or at the
// next retrace while it is busy; a retrace wait ends at the next retrace of a free-running
// grid; a pause ends on time while the device is still answered. A wait for input shows what
// the program drew and then sleeps until something can have changed for the program: an event
// from the device, or the moment that something put off falls due (a frame too soon for its
// retrace, a machine's own deadline). With nothing put off the sleep has no deadline at all, so
// a program left waiting all day costs nothing.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/pc/retrace_clock.h"

namespace platform {

// A sleep that only an event ends.
inline constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

enum class FrameShown { kNothingNew, kShown, kTooSoon };

struct PacingState {
  RetraceClock grid;       // on the machine's clock
  int64_t shownRetrace;    // the retrace of the last frame shown: one frame per retrace at most
  int64_t checkedRetrace;  // the retrace in which a busy input request last looked for changes
};
extern PacingState Pacing;

// As a run starts: retrace 0 at `origin` of the machine's clock, nothing shown yet.
void StartPacing(int64_t origin, int64_t ticksPerSecond);

// Shows the display's frame if it differs from the one the device shows, unless a frame was
// shown in this retrace already.
FrameShown ShowFrame();

// ---- Hooks each real-time machine implements ------------------------------------------------
// (beside those of pc.h; the waits of platform.h and the pc.h hooks for waiting and busy polls
// are this module's)

// The machine's clock, in the grid's ticks.
int64_t MachineNow();
// Composes what the display shows now; true when the device shows something else, or has lost
// its picture. False when there is nothing to show on (the text mode).
bool MachineFrameChanged();
// Puts the frame last composed on the device.
void MachinePresent();
// Sleeps until `until` on the machine's clock, or with kNoDeadline until an event ends it; with
// wakeOnInput an event from the device ends it early, otherwise it ends on time. The machine
// may end it sooner for a deadline of its own.
void MachineSleep(int64_t until, bool wakeOnInput);
// A wait for input begins its sleep, with everything the program drew shown or with a frame
// that is to follow at the next retrace; and it is over.
void MachineWaitBegins(bool everythingShown);
void MachineWaitEnds();
// False once no input can come any more: the window or the picture that took it is gone.
bool MachineTakesInput();
// A retrace wait has come to its retrace.
void MachineRetrace();

}  // namespace platform
