// The variables of the program's input loops. The driver owns them: it sets them before the
// role menu and the form, and reads what the loops left in them; the role menu and both page
// loops work on them as they run.
#pragma once

#include <cstdint>

#include "input/mouse.h"

namespace form {

struct LoopVariables {
  int16_t Selection;      // highlighted role in the menu, highlighted row on a form page
  int16_t PrevSelection;  // the entry currently drawn as selected
  int16_t CurrentPage;    // 1 general details, 2 role questions
  int16_t ChosenRole;     // 0 when the menu was left with Esc
  uint8_t LastKey;        // last key byte read; the second byte of an extended key
  uint16_t LastMouseX;    // pointer position at the previous pass of a loop
  uint16_t LastMouseY;
  input::MouseState Mouse;
};
inline LoopVariables Loop;

}  // namespace form
