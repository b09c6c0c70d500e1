// The headless machine's Screen as the tests look at it.
#pragma once

#include <cstdint>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"

// The palette index at Screen pixel (x, y), without the pointer.
inline uint8_t Pixel(int x, int y) {
  return headless::ScreenPixels()[y * platform::kScreenWidth + x];
}

// How many pixels of row y have the colour.
inline int CountOnRow(int y, uint8_t colour) {
  int count = 0;
  for (int x = 0; x < platform::kScreenWidth; ++x) count += Pixel(x, y) == colour;
  return count;
}
