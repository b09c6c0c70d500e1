// Prints a text on the text console, with "|nn" colour codes, "|LN" line ends and "|16nn"
// runs of spaces.
#pragma once

#include <string>
#include <string_view>

namespace console {

// A console write that fails stops the program with run-time error 101.
void PipeCodeWriter(std::string_view text);
// The characters the writer puts on the console for the text, without the colours, its line
// ends as '\n'.
std::string PipeCodeText(std::string_view text);

}  // namespace console
