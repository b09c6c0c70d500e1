// The two 320x200 frame buffers and the primitives every picture is drawn with. The Screen is
// the display's own memory; the BackBuffer holds the cloud backdrop, from which any part of the
// Screen is restored.
#pragma once

#include <cstdint>

namespace vga {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kBufferBytes = kWidth * kHeight;

// A pixel inside a lit panel holds its backdrop value plus this, so it shows through the
// highlight copy of the palette.
inline constexpr uint8_t HighlightShift = 124;

using FrameBuffer = uint8_t*;

struct FrameBufferState {
  uint16_t RowOffsets[kHeight];
  FrameBuffer BackBuffer;
};
extern FrameBufferState Frames;
void ResetFrameBufferState();

FrameBuffer Screen();
FrameBuffer BackBuffer();

void InitRowOffsets();
// Stops the program with run-time error 203 when the heap cannot supply the block.
void AllocBackBuffer();
void FreeBackBuffer();

// The pixel calls address RowOffsets[y] + x. Callers stay on the buffer; a pixel off it is not
// written and reads as 0, so a stray coordinate can never reach memory beyond the buffer.
void PutPixel(int16_t x, int16_t y, uint8_t colour);
void PutBufferPixel(int16_t x, int16_t y, uint8_t colour, FrameBuffer buffer);
uint8_t GetScreenPixel(int16_t x, int16_t y);
uint8_t GetBackPixel(int16_t x, int16_t y);

void CopyBuffer(const uint8_t* source, FrameBuffer destination);
// Both end points included, clipped to the buffer.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer buffer);

}  // namespace vga
