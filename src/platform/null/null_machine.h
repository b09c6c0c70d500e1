// The null machine: the smallest machine there is, the one to copy for a new one (HACKING.md,
// "Machines"). It has no display, no mouse and no keyboard, and no file system: the program
// runs on it to its end by itself. The Screen and the palette are the emulated PC's, drawn into
// and never shown; the waits for the retrace and the pauses pass at once; the first wait for
// input finds that none can ever come, which the role menu takes as Esc, so the program leaves
// at once; and the farewell banner goes to standard output as plain text.
#pragma once

namespace null {

// As at power-on, before a run.
void StartMachine();

}  // namespace null
