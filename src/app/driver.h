// The program's whole top-level sequence: start-up, title, role menu, form, save prompt and
// farewell.
#pragma once

namespace app {

// Every module's state back to zero, as at program start.
void ResetProgramState();
// Runs the program once from a zeroed state and returns its exit status: 0, or the number of a
// run-time error after its report on standard error.
int RunProgram();

}  // namespace app
