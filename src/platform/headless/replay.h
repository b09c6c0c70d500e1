// Runs the whole program on the headless machine from a script: the engine of
// quor-appgen-replay, also used by the tests.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace headless {

// A script that cannot be read; line is 0 for a problem with the arguments.
struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

struct ReplayOptions {
  bool mouseInstalled = true;
  bool dateFixed = false;
  platform::Date date{};
  std::FILE* console = nullptr;  // nullptr: the console is only kept in memory
  bool consoleColour = true;
};

struct ReplayResult {
  int status;      // the program's own exit status, or 3 when the run was cut off
  long frames;     // retrace waits
  long waitedMs;   // milliseconds waited by the program
  int left;        // script commands never used
};

// The program to run: the whole of quor-appgen is app::RunProgram; tests may pass another.
using Program = int (*)();

// Parses the whole script first (throwing ScriptError), then starts a fresh machine and runs
// the program with it. Shots are written relative to the current directory.
ReplayResult Replay(std::string_view scriptText, std::string_view scriptName,
                    const ReplayOptions& options, Program program);

}  // namespace headless
