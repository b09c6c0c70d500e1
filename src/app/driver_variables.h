// The loop variables that the driver owns and the role menu and both page loops share.
#pragma once

#include <cstdint>

#include "input/mouse.h"

namespace app {

struct DriverVariables {
  int16_t Selection;      // highlighted role in the menu, highlighted row on a form page
  int16_t PrevSelection;  // the entry currently drawn as selected
  int16_t CurrentPage;    // 1 general details, 2 role questions
  int16_t ChosenRole;     // 0 when the menu was left with Esc
  uint8_t LastKey;        // last key byte read; the second byte of an extended key
  uint16_t LastMouseX;    // pointer position at the previous pass of a loop
  uint16_t LastMouseY;
  input::MouseState Mouse;
};
extern DriverVariables Driver;

}  // namespace app
