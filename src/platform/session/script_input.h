// A recorded session read back as the units of input its waits brought, for a machine that
// brings a session back itself (the page, with the answers it kept). It reads what the session
// recorder writes, the replay tool's lines of input, and says only whether it could: the replay
// tool's own reader is the one that explains a script's faults to its author.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/session/input_queue.h"

namespace platform {

// A wait's input: a unit as InputQueue takes it, for kPaste with the text pasted, and for
// kNothing how many waits in a row bring it, so that what is read is no larger than the text.
struct ScriptInput {
  InputUnit unit;
  std::string paste;
  long waits = 1;
};

// The input lines of a script in the order their waits take them (a type line a unit for each
// character, a click a press and a release, idle N one unit for N waits); the date line,
// comments and shots are skipped. False for a line it cannot read, with `inputs` as far as it
// got.
bool ReadScriptInput(std::string_view script, std::vector<ScriptInput>& inputs);

}  // namespace platform
