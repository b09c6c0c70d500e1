// The 80x25 colour text screen that the text mode shows: characters and attributes in display
// memory, written by the BIOS's teletype output at a cursor, and how the page shows it: as page
// text, one line of the screen to a line of text, in the 16 text colours and with blink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace web {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

struct TextScreen {
  uint8_t characters[kTextRows][kTextColumns];  // code page 437
  uint8_t attributes[kTextRows][kTextColumns];  // bits 0-3 foreground, 4-6 background, 7 blink
  int row, column;                              // the cursor
  uint8_t attribute;                            // what the next character is written with
};

// As the mode switch leaves it: blank, light grey on black, the cursor at the top left.
void ClearTextScreen(TextScreen& screen);
// Teletype output: bell makes no mark, backspace moves back, line feed goes down a row (the
// screen scrolls up at the bottom), carriage return to the first column; every other byte is a
// character at the cursor, which moves on and wraps at the end of the row.
void WriteTeletype(TextScreen& screen, const char* bytes, std::size_t count);
// Foreground 0..15 and the blink bit; the background stays.
void SetTextAttribute(TextScreen& screen, uint8_t foreground, bool blink);

// The screen as HTML for the inside of a <pre>: 25 lines, each a run of spans of one attribute,
// of the classes "fN" (foreground N), "bN" (background N) and, blinking, "blink".
std::string TextScreenHtml(const TextScreen& screen);
// The style rules of those classes, one a line: the colours as the VGA shows them.
std::string TextColourRules();
// The colour of text attribute colour 0..15 as "#RRGGBB".
std::string TextColourHex(uint8_t colour);

}  // namespace web
