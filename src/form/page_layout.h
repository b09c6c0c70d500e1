// The drawing of both form pages inside the main panel: each row as its prompt and its answer
// in brackets, selected (on a dark blue band) or normal (on the lit backdrop), and the footer.
// Everything goes straight onto the Screen; nothing here reads input or changes the answers.
#pragma once

#include <cstdint>
#include <string_view>

#include "form/bounded_text.h"

namespace form {

// "[" + answer + dots up to maxLength + "]"; an answer of maxLength characters gets no dots.
BoundedText<255> AnswerDisplayText(std::string_view answer, uint8_t maxLength);
// The text a page-1 row shows between its brackets: the age only when above 0, the sysop
// flag as one character, otherwise the row's answer field.
BoundedText<255> GeneralAnswerText(uint8_t row);

// Page 1, rows 1..15.
void DrawGeneralRowSelected(uint8_t row);
void DrawGeneralRowNormal(uint8_t row);
// Page 2, rows 1..14. Selecting rows 9..14 marks only their answer line; the prompt line of
// rows 9..11 stays as it is.
void DrawRoleRowSelected(uint8_t row);
void DrawRoleRowNormal(uint8_t row);
// Dashed rule, page number and key hint of page 1 or 2.
void DrawPageFooter(int16_t page);

}  // namespace form
