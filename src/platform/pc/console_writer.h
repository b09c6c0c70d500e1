// The text console on a terminal: code page 437 text as UTF-8 and the PC's text attribute as
// ANSI SGR sequences. Each write goes out at once and reports whether it got there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// The attribute the text mode starts with: light grey, no blink.
inline constexpr uint8_t kInitialForeground = 7;

struct ConsoleWriter {
  std::FILE* terminal;  // nullptr: the bytes only go to `sent`
  bool colour;          // false: plain text, no escape sequences at all
  bool utf8;            // false: the terminal gets the nearest ASCII instead
  uint8_t foreground;   // the attribute the terminal has now
  bool blink;
};

void StartConsoleWriter(ConsoleWriter& writer, std::FILE* terminal, bool colour, bool utf8 = true);

// Each sends its bytes to the terminal and, when they all got there, appends them to `sent`
// (if not nullptr). A failed setting leaves the attribute as the terminal last had it.
bool WriteConsoleText(ConsoleWriter& writer, const char* bytes, std::size_t count,
                      std::string* sent);
bool WriteConsoleLineEnd(ConsoleWriter& writer, std::string* sent);
// One SGR sequence with just the parameters that change; nothing when nothing changes.
bool SetConsoleAttribute(ConsoleWriter& writer, uint8_t foreground, bool blink, std::string* sent);
// Back to the terminal's own attribute ("\x1b[0m") if the program changed it, so the shell's
// prompt after the program is not left coloured.
bool FinishConsole(ConsoleWriter& writer, std::string* sent);

// The SGR parameter of a text colour 0..15: the PC orders red and blue the other way round.
int ColourParameter(uint8_t colour);

}  // namespace platform
