// Runs the whole program on the headless machine from a script: the engine of
// quor-appgen-replay, also used by the tests.
//
// A script has one command a line; blank lines and lines starting with # are skipped:
//   key NAME            one key: a printable character, or Enter Esc Backspace Tab Space Up
//                       Down Left Right Home End PgUp PgDn Ins Del
//   type TEXT           one key per character of everything after "type ", each a key line
//   keys NAME NAME ...  several keys into the keyboard buffer at once, as if typed ahead
//   mouse X Y           the pointer to Screen pixel (X, Y), X 0..319, Y 0..199
//   press B, release B  B is left, right or middle
//   click B             press B, then release B as the next line
//   close               the window's close button (what it means at each state is the
//                       program's to say: platform::SetCloseMeaning)
//   shot FILE.png       what the applicant sees now, as an indexed PNG
// The script moves on only when the program waits for input (see headless_machine.h): then
// the lines up to and including the next input line (all but shot) take effect, and a shot
// among them is taken at that moment. When no line is left at a wait, the run is cut off.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

inline constexpr int kCutOffStatus = 3;

struct ReplayResult {
  int status;     // the program's own exit status, or 3 when the run was cut off
  long frames;    // retrace waits
  long waitedMs;  // milliseconds waited by the program
  int left;       // script commands never used (each key of a type line and each half of a
                  // click counts as its own line)
  // One "SCRIPT:LINE: cannot write shot FILE: reason" for each shot that could not be written.
  std::vector<std::string> failedShots;
};

// The program to run: the whole of quor-appgen is app::RunProgram; tests may pass another.
using Program = int (*)();

// Parses the whole script first (throwing ScriptError), then starts a fresh machine and runs
// the program with it. Shots are written relative to the current directory.
ReplayResult Replay(std::string_view scriptText, std::string_view scriptName,
                    const ReplayOptions& options, Program program);

}  // namespace headless
