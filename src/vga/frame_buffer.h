// The two 320x200 frame buffers and the primitives every picture is drawn with. The Screen is
// the display's own memory; the BackBuffer holds the cloud backdrop, from which any part of the
// Screen is restored.
#pragma once

#include <cstdint>

namespace vga {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kBufferBytes = kWidth * kHeight;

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
// Rectangles on the Screen, both corners included, painted row by row. A repaint copies the
// BackBuffer's backdrop, with the highlight shift when lit, so that the part shows as the lit
// panel or the plain backdrop around it.
void FillRectangle(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t colour);
void RepaintFromBackdrop(int16_t left, int16_t top, int16_t right, int16_t bottom, bool lit);

// Both end points included, clipped to the buffer.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer buffer);

}  // namespace vga
