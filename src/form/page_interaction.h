// The two page loops of the form and their edit dispatchers. A loop draws its page, moves the
// selection with Up, Down and the pointer, edits the selected row on Enter or a click, and
// returns on its page key or on Esc, leaving the key in form::Loop.LastKey.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace form {

// Values of form::Loop.LastKey when a loop returns.
inline constexpr uint8_t kEscKey = platform::kEscKey;
inline constexpr uint8_t kGeneralPageKey = platform::kPgUpKey;  // and also a typed "I"
inline constexpr uint8_t kRolePageKey = platform::kPgDnKey;     // and also a typed "Q"

// Page 1. Returns on Esc, or on its page key after adding 1 to CurrentPage.
void RunGeneralPage();
// Page 2. Returns on Esc, or on its page key after setting CurrentPage to 1.
void RunRolePage();

// Edits row 1..15 of page 1: the line editor in the row's place, a number round trip for the
// age, a toggle for the sysop row.
void EditGeneralRow(uint8_t row);
// Edits row 1..14 of page 2.
void EditRoleRow(uint8_t row);

}  // namespace form
