// The program's whole top-level sequence: start-up, title, role menu, form, save prompt and
// farewell.
#pragma once

#include <string>
#include <vector>

namespace app {

// Every module's state back to zero, as at program start.
void ResetProgramState();
// Runs the program once from a zeroed state and returns its exit status: 0, or the number of a
// run-time error after its report on standard error.
int RunProgram();

// The names of the files the program writes itself, in whichever directory they go: the
// application of each role. A machine keeps its own files (a recording) from taking them.
std::vector<std::string> ApplicationFileNames();

}  // namespace app
