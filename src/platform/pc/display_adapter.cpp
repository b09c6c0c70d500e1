/*
 * Keeps the display's mode, memory and palette, and builds from them the frames a device shows. A
 * frame takes two steps: ComposeChangedFrame builds it and compares it with the shown copy, and
 * MarkFrameShown makes it the copy for the next comparison. A frame that is composed but never
 * marked goes on counting as changed.
 */
#include "platform/pc/display_adapter.h"

#include <cstring>

namespace platform {

void StartDisplayAdapter(DisplayAdapter& display) {
  std::memset(&display, 0, sizeof display);
  display.videoMode = kTextMode;
}

void EnterGraphicsMode(DisplayAdapter& display) {
  std::memset(display.screen, 0, sizeof display.screen);
  std::memset(display.palette, 0, sizeof display.palette);
  // The table's rows are three bytes like the palette's, so its 48 bytes fill entries 0 to 15
  // exactly. The clearing has to come before this copy, or it would wipe them.
  std::memcpy(display.palette, kTextColours, sizeof kTextColours);
  display.videoMode = kGraphicsMode;
}

void EnterTextMode(DisplayAdapter& display) {
  display.videoMode = kTextMode;
}

void WritePaletteEntry(DisplayAdapter& display, uint8_t index, uint8_t red, uint8_t green,
                       uint8_t blue) {
  // The mask drops the high bits and does not clamp: 64 is stored as 0.
  display.palette[index][0] = red & 63;
  display.palette[index][1] = green & 63;
  display.palette[index][2] = blue & 63;
}

void ComposeFrame(const DisplayAdapter& display, const MouseDriver& mouse,
                  uint8_t pixels[kScreenBytes], uint8_t palette[256][3], bool pointerShown) {
  std::memcpy(pixels, display.screen, kScreenBytes);
  if (pointerShown) CompositePointer(mouse, display.videoMode, pixels);
  for (int i = 0; i < 256; ++i) {
    // A component of 42 becomes 168 | 2 = 170.
    for (int c = 0; c < 3; ++c) palette[i][c] = WidenComponent(display.palette[i][c]);
  }
}

bool ComposeChangedFrame(ShownFrame& frame, const DisplayAdapter& display, const MouseDriver& mouse,
                         bool pointerShown) {
  ComposeFrame(display, mouse, frame.pixels, frame.palette, pointerShown);
  return !frame.shownValid ||
         std::memcmp(frame.pixels, frame.shownPixels, sizeof frame.pixels) != 0 ||
         std::memcmp(frame.palette, frame.shownPalette, sizeof frame.palette) != 0;
}

void MarkFrameShown(ShownFrame& frame) {
  std::memcpy(frame.shownPixels, frame.pixels, sizeof frame.pixels);
  std::memcpy(frame.shownPalette, frame.palette, sizeof frame.palette);
  frame.shownValid = true;
}

}  // namespace platform
