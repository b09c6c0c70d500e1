/*
 * Draws into two 320x200 buffers of one byte per pixel: the display's memory, fetched from the
 * platform at each use, and a heap block owned by Frames. The pixel calls find a row through
 * Frames.RowOffsets, so InitRowOffsets has to run before them, and again after
 * ResetFrameBufferState; DrawLine and CopyBuffer work without the table. RepaintFromBackdrop reads
 * the heap block and so also needs AllocBackBuffer first.
 */
#include "vga/frame_buffer.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/run_time_error.h"
#include "vga/palette.h"

namespace vga {

FrameBufferState Frames;

// Frees a block still held before clearing the pointer, which would otherwise leak it. The row
// table is zeroed too, so until it is filled again each y addresses row 0.
void ResetFrameBufferState() {
  if (Frames.BackBuffer != nullptr) platform::FreeMemory(Frames.BackBuffer);
  Frames = {};
}

FrameBuffer Screen() {
  return platform::Screen();
}
FrameBuffer BackBuffer() {
  return Frames.BackBuffer;
}

void InitRowOffsets() {
  // The largest offset, 199 * 320 = 63680, still fits the 16-bit entries.
  for (int y = 0; y < kHeight; ++y) Frames.RowOffsets[y] = static_cast<uint16_t>(y * kWidth);
}

void AllocBackBuffer() {
  Frames.BackBuffer = static_cast<FrameBuffer>(platform::AllocateMemory(kBufferBytes));
  if (Frames.BackBuffer == nullptr) runtime::StopWithRunTimeError(runtime::kHeapOverflow);
}

void FreeBackBuffer() {
  platform::FreeMemory(Frames.BackBuffer);
  // The null tells ResetFrameBufferState that there is nothing left to free.
  Frames.BackBuffer = nullptr;
}

namespace {

// One unsigned compare per axis; the callers never leave the buffer, so this only guards
// against a stray coordinate.
inline bool OnBuffer(int16_t x, int16_t y) {
  // A negative coordinate becomes a large unsigned one, -1 turning into 65535, and fails the same
  // upper-bound test.
  return static_cast<uint16_t>(x) < kWidth && static_cast<uint16_t>(y) < kHeight;
}

}  // namespace

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  if (OnBuffer(x, y)) Screen()[Frames.RowOffsets[y] + x] = colour;
}

void PutBufferPixel(int16_t x, int16_t y, uint8_t colour, FrameBuffer buffer) {
  if (OnBuffer(x, y)) buffer[Frames.RowOffsets[y] + x] = colour;
}

uint8_t GetScreenPixel(int16_t x, int16_t y) {
  return OnBuffer(x, y) ? Screen()[Frames.RowOffsets[y] + x] : 0;
}

uint8_t GetBackPixel(int16_t x, int16_t y) {
  return OnBuffer(x, y) ? Frames.BackBuffer[Frames.RowOffsets[y] + x] : 0;
}

void FillRectangle(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t colour) {
  for (int16_t y = top; y <= bottom; ++y) {
    for (int16_t x = left; x <= right; ++x) PutPixel(x, y, colour);
  }
}

void RepaintFromBackdrop(int16_t left, int16_t top, int16_t right, int16_t bottom, bool lit) {
  const uint8_t shift = lit ? kHighlightShift : 0;
  for (int16_t y = top; y <= bottom; ++y) {
    for (int16_t x = left; x <= right; ++x) {
      // When lit, a backdrop value of 10 is written as 134.
      PutPixel(x, y, static_cast<uint8_t>(GetBackPixel(x, y) + shift));
    }
  }
}

void CopyBuffer(const uint8_t* source, FrameBuffer destination) {
  std::memcpy(destination, source, kBufferBytes);
}

namespace {

void FillRun(FrameBuffer row, int xa, int xb, uint8_t colour) {
  std::memset(row + xa, colour, static_cast<std::size_t>(xb - xa + 1));
}

}  // namespace

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer buffer) {
  if (y1 == y2) {
    if (y1 < 0 || y1 >= kHeight) return;
    int xa = x1 < x2 ? x1 : x2;
    int xb = x1 < x2 ? x2 : x1;
    if (xa >= kWidth || xb < 0) return;
    if (xa < 0) xa = 0;
    if (xb >= kWidth) xb = kWidth - 1;
    FillRun(buffer + y1 * kWidth, xa, xb, colour);
    return;
  }
  if (x1 == x2) {
    if (x1 < 0 || x1 >= kWidth) return;
    int ya = y1 < y2 ? y1 : y2;
    int yb = y1 < y2 ? y2 : y1;
    if (ya >= kHeight || yb < 0) return;
    if (ya < 0) ya = 0;
    if (yb >= kHeight) yb = kHeight - 1;
    for (int y = ya; y <= yb; ++y) buffer[y * kWidth + x1] = colour;
    return;
  }

  // The minor coordinate is carried in 16.16 fixed point and rounded half up, so the walk
  // from either end point gives the same pixels and lands exactly on the far end.
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  // Equal x or equal y has returned above, so the longer axis spans at least one pixel and d is
  // never 0. A 45-degree line is a tie and walks along x.
  const bool alongY = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  int major1 = alongY ? y1 : x1;
  int major2 = alongY ? y2 : x2;
  int minor1 = alongY ? x1 : y1;
  int minor2 = alongY ? x2 : y2;
  if (major2 < major1) {
    int t = major1;
    major1 = major2;
    major2 = t;
    t = minor1;
    minor1 = minor2;
    minor2 = t;
  }
  const int majorLimit = alongY ? kHeight - 1 : kWidth - 1;
  const int minorLimit = alongY ? kWidth - 1 : kHeight - 1;
  const int32_t d = major2 - major1;
  // The product can exceed 32 bits before the division. From (0, 0) to (4, 2) the step is 32768,
  // and the rows come out as 0, 1, 1, 2, 2.
  const int32_t step = static_cast<int32_t>((static_cast<int64_t>(minor2 - minor1) * 65536) / d);
  int32_t m = static_cast<int32_t>(static_cast<uint32_t>(minor1) << 16);
  for (int32_t k = 0; k <= d; ++k) {
    const int major = major1 + k;
    // The major coordinate only grows, so nothing past the limit can be visible. Other misses are
    // merely skipped, because the line may still enter the buffer.
    if (major > majorLimit) break;
    const int minor = (m >> 16) + ((m >> 15) & 1);
    if (major >= 0 && minor >= 0 && minor <= minorLimit) {
      if (alongY) {
        buffer[major * kWidth + minor] = colour;
      } else {
        buffer[minor * kWidth + major] = colour;
      }
    }
    // Wraps like the original's 32-bit arithmetic; only far-off coordinates ever get there.
    m = static_cast<int32_t>(static_cast<uint32_t>(m) + static_cast<uint32_t>(step));
  }
}

}  // namespace vga
