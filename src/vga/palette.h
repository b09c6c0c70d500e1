// The palette entries the program draws with. The backdrop's values index the blue ramp; a lit
// panel's pixels index the highlight copy of it; four entries at the top hold the colours of
// text, bands and rules, set once at start-up.
#pragma once

#include <cstdint>

namespace vga {

// The blue ramp the cloud backdrop is drawn in: entry i is (0, 0, i / 4).
inline constexpr int kRampFirst = 1;
inline constexpr int kRampLast = 128;
// The ramp's first entry is black: the line editor's cursor.
inline constexpr uint8_t kCursorColour = 1;
// Inside the ramp, but no drawing uses it: it is the colour of the pointer's arrow.
inline constexpr uint8_t kPointerColour = 15;

// Entries 125..251 are a copy of 1..127 that is brightened and faded without touching a pixel.
// A pixel inside a lit panel holds its backdrop value plus the shift.
inline constexpr uint8_t kHighlightShift = 124;
inline constexpr int kHighlightFirst = kRampFirst + kHighlightShift;
inline constexpr int kHighlightLast = 251;
static_assert(kHighlightLast == kRampLast - 1 + kHighlightShift);

inline constexpr uint8_t kHeadingWhite = 252;  // the form's heading, footers, instructions
inline constexpr uint8_t kBandBlue = 253;      // selected row or role, fields, the title's lines
inline constexpr uint8_t kRuleBlue = 254;      // the dashed rules, the mouse line
inline constexpr uint8_t kTextWhite = 255;     // prompts, answers, role names, the save prompt

}  // namespace vga
