// The program's access to the pointing device, over the interrupt 33h driver functions.
#pragma once

#include <cstdint>

namespace input {

struct MouseState {
  uint8_t left;
  uint8_t right;
  uint8_t middle;
  uint16_t x;  // driver coordinates: twice the screen column in the 320x200 mode
  uint16_t y;
};

// The arrow: 16 words of screen mask, then 16 of cursor mask.
extern const uint16_t CursorMasks[32];

struct MouseLayerState {
  uint8_t CursorShift;  // never changed; the hot spot reaches the driver as given
};
extern MouseLayerState MouseLayer;
void ResetMouseLayerState();

bool MouseReset();
void MouseShow();
void MouseHide();
// Without a driver: all buttons released, x and y left as they were.
void MouseGetState(MouseState& state);
void MouseSetPosition(int16_t x, int16_t y);
void MouseSetXRange(int16_t min, int16_t max);
void MouseSetYRange(int16_t min, int16_t max);
void SetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]);
void SetDefaultCursor();
uint8_t BiosVideoMode();

}  // namespace input
