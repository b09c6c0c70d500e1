// SIGINT and SIGTERM end the program at once, yet cleanly: they are taken by a thread of their
// own, which records them and wakes the program's thread out of any wait, and the program's
// thread then unwinds (the window machine closes its window and restores the terminal) before
// it dies of the same signal.
#pragma once

namespace posix {

// Blocks the two signals for every thread started from now on and starts the thread that
// waits for them. Call first of all, before a library (SDL) starts threads of its own.
void StartStopSignalWatch();

// The signal that asked the program to stop, or 0.
int StopSignal();

// Called by the watching thread after a signal has been recorded; it must be safe to call
// from another thread. nullptr: nothing to wake.
void SetStopWakeUp(void (*wakeUp)());

// Thrown out of the program's platform calls once a stop signal has come.
struct StopRequested {
  int signal;
};

// Throws StopRequested when a stop signal has come.
void CheckStopSignal();

// Ends the process by the signal's default action, so that the shell sees it died of it
// (status 128 + the signal's number: 130 for SIGINT, 143 for SIGTERM).
[[noreturn]] void DieOfSignal(int signal);

}  // namespace posix
