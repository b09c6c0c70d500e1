// The one-line editor of the form: edits an answer in place on the Screen, in the pixel font,
// with an underline cursor, until Enter or Esc.
#pragma once

#include <cstdint>
#include <string_view>

#include "form/bounded_text.h"

namespace form {

// Edits text in a field of maxLength cells whose first cell starts at column x + 5, glyph rows
// y + 1 .. y + 5. Only characters in allowed are taken, letters upper-cased first. Enter
// stores the result without its trailing spaces; Esc leaves text as it was and redraws it.
// The pointer is hidden while the editor runs and the mouse is not read.
// words: what the screen says before the answer (SayScreen); after every key the editor says
// it followed by the answer as it stands and how many of the field's places it fills, with a
// remark on what the key did (the letter typed, the character the cursor came to, why a
// character was refused, the answer kept).
void EditLine(BoundedText<255>& text, std::string_view allowed, uint8_t maxLength, uint8_t y,
              uint8_t x, std::string_view words = {});

}  // namespace form
