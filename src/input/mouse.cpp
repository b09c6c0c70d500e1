#include "input/mouse.h"

#include "platform/platform.h"

namespace input {

// A small arrow with its tip, the hot spot, at the top left; columns 8..15 are transparent.
const uint16_t CursorMasks[32] = {
    // screen mask
    0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x07FF, 0x03FF, 0xE7FF, 0xFFFF,  //
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  //
    // cursor mask
    0x0000, 0x4000, 0x6000, 0x7000, 0x6000, 0x1000, 0x0000, 0x0000,  //
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  //
};

MouseLayerState MouseLayer;

void ResetMouseLayerState() {
  MouseLayer = {};
}

bool MouseReset() {
  return platform::MouseDriverReset() == 0xFFFF;
}

void MouseShow() {
  platform::MouseDriverShow();
}

void MouseHide() {
  platform::MouseDriverHide();
}

void MouseGetState(MouseState& state) {
  // Without a driver the call leaves its registers alone: no button is reported and the
  // position stays where it was.
  uint16_t buttons = 0;
  uint16_t x = state.x;
  uint16_t y = state.y;
  platform::MouseDriverGetState(buttons, x, y);
  state.left = (buttons & 1) ? 1 : 0;
  state.right = (buttons & 2) ? 1 : 0;
  state.middle = (buttons & 4) ? 1 : 0;
  state.x = x;
  state.y = y;
}

void MouseSetPosition(int16_t x, int16_t y) {
  platform::MouseDriverSetPosition(x, y);
}

void MouseSetXRange(int16_t min, int16_t max) {
  platform::MouseDriverSetXRange(min, max);
}

void MouseSetYRange(int16_t min, int16_t max) {
  platform::MouseDriverSetYRange(min, max);
}

void SetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  if (BiosVideoMode() == 0x13) hotY = static_cast<int16_t>(hotY << MouseLayer.CursorShift);
  platform::MouseDriverSetGraphicsCursor(hotX, hotY, masks);
}

void SetDefaultCursor() {
  SetGraphicsCursor(0, 0, CursorMasks);
}

uint8_t BiosVideoMode() {
  return platform::BiosVideoMode();
}

}  // namespace input
