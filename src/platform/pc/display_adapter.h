// The VGA as the program drives it: display memory for the 320x200 256-colour mode, the DAC's
// 256 palette entries of 6-bit components and the BIOS data area's video mode byte. Both
// machines keep one of these; they differ only in how they show it.
#pragma once

#include <cstdint>

#include "platform/pc/mouse_driver.h"
#include "platform/platform.h"

namespace platform {

inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kGraphicsMode = 0x13;

// The 16 colours of the PC's text attribute, in the DAC's 6-bit components.
inline constexpr uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

struct DisplayAdapter {
  uint8_t screen[kScreenBytes];
  uint8_t palette[256][3];
  uint8_t videoMode;
};

// As at power-on: the text mode, display memory and palette zero.
void StartDisplayAdapter(DisplayAdapter& display);
// Mode 13h: display memory cleared, the 16 standard text colours in entries 0..15 and black in
// all the others.
void EnterGraphicsMode(DisplayAdapter& display);
void EnterTextMode(DisplayAdapter& display);
// The DAC keeps 6 bits of each component.
void WritePaletteEntry(DisplayAdapter& display, uint8_t index, uint8_t red, uint8_t green,
                       uint8_t blue);

// 6 bits to 8, so that 63 becomes 255 and 0 stays 0.
constexpr uint8_t WidenComponent(uint8_t c) {
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

// What the display shows at this moment: the Screen with the pointer composited where the
// driver shows it (unless pointerShown is false: the device's pointer is off the picture),
// and the palette widened to 8 bits.
void ComposeFrame(const DisplayAdapter& display, const MouseDriver& mouse,
                  uint8_t pixels[kScreenBytes], uint8_t palette[256][3], bool pointerShown = true);

// A device's frame beside the one it last showed, so that a frame is only converted and shown
// when it differs.
struct ShownFrame {
  uint8_t pixels[kScreenBytes];  // composed: what the display shows now
  uint8_t palette[256][3];
  uint8_t shownPixels[kScreenBytes];
  uint8_t shownPalette[256][3];
  bool shownValid;  // false: nothing shown yet, or the device lost it
};

// Composes the frame; true when it differs from the one last marked shown.
bool ComposeChangedFrame(ShownFrame& frame, const DisplayAdapter& display, const MouseDriver& mouse,
                         bool pointerShown = true);
void MarkFrameShown(ShownFrame& frame);

}  // namespace platform
