// The command line of quor-appgen-replay, apart from main() so that tests can run it with a
// program of their own and read what it writes.
#pragma once

#include <cstdio>

#include "platform/headless/replay.h"

namespace headless {

// Exit statuses besides the program's own.
inline constexpr int kUnreadable = 2;  // bad arguments or script, nothing ran; or the tool failed
// The run went well, but a shot or the screen text could not be written.
inline constexpr int kOutputFailed = 4;

// `out` gets the text console, `errors` the messages and the closing summary line.
int RunReplayTool(int argc, const char* const* argv, headless::Program program, std::FILE* out,
                  std::FILE* errors);

}  // namespace headless
