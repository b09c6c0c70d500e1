#include "vga/highlight.h"

#include "platform/platform.h"
#include "vga/frame_buffer.h"

namespace vga {

const Region HighlightRegions[3] = {
    {0, -1, 0, -1},      // unused
    {50, 150, 50, 270},  // title panel
    {10, 190, 10, 309},  // main panel
};

namespace {

constexpr int kFirstCopy = 125;
constexpr int kLastCopy = 251;

uint8_t Clamp63(unsigned value) {
  return static_cast<uint8_t>(value > 63 ? 63 : value);
}

}  // namespace

void BrightenHighlight(int16_t step) {
  const uint8_t amount = static_cast<uint8_t>(step);
  // Sources are read back from the palette as it is being rewritten, so the last three copy
  // entries (whose sources 125..127 are copies themselves) come out brightened twice.
  for (int i = kFirstCopy; i <= kLastCopy; ++i) {
    uint8_t r, g, b;
    platform::GetPaletteEntry(static_cast<uint8_t>(i - HighlightShift), r, g, b);
    r = Clamp63(static_cast<uint8_t>(r + amount));
    g = Clamp63(static_cast<uint8_t>(g + amount));
    b = Clamp63(static_cast<uint8_t>(b + amount));
    platform::SetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
  }
}

void FadeInHighlight() {
  for (int16_t step = 1; step <= 10; ++step) {
    BrightenHighlight(step);
    platform::WaitRetrace();
  }
}

void FadeOutHighlight(bool wait) {
  for (int pass = 0; pass < 64; ++pass) {
    if (wait) platform::WaitRetrace();
    for (int j = kFirstCopy; j <= kLastCopy; ++j) {
      uint8_t r, g, b, baseR, baseG, baseB;
      platform::GetPaletteEntry(static_cast<uint8_t>(j), r, g, b);
      platform::GetPaletteEntry(static_cast<uint8_t>(j - HighlightShift), baseR, baseG, baseB);
      if (r > baseR) --r;
      if (g > baseG) --g;
      if (b > baseB) --b;
      platform::SetPaletteEntry(static_cast<uint8_t>(j), r, g, b);
    }
  }
}

void FadeToBlack(bool wait) {
  for (int pass = 0; pass < 64; ++pass) {
    if (wait) platform::WaitRetrace();
    for (int j = 1; j <= 255; ++j) {
      uint8_t r, g, b;
      platform::GetPaletteEntry(static_cast<uint8_t>(j), r, g, b);
      if (r > 0) --r;
      if (g > 0) --g;
      if (b > 0) --b;
      platform::SetPaletteEntry(static_cast<uint8_t>(j), r, g, b);
    }
  }
}

namespace {

void ShiftRegion(int region, uint8_t shift) {
  const Region& area = HighlightRegions[region];
  for (int16_t y = area.top; y <= area.bottom; ++y) {
    for (int16_t x = area.left; x <= area.right; ++x) {
      PutPixel(x, y, static_cast<uint8_t>(GetScreenPixel(x, y) + shift));
    }
  }
}

}  // namespace

void HighlightRegion(int region) {
  ShiftRegion(region, HighlightShift);
}

void UnhighlightRegion(int region) {
  ShiftRegion(region, static_cast<uint8_t>(256 - HighlightShift));
}

void RestorePanel() {
  for (int16_t y = 25; y <= 190; ++y) {
    for (int16_t x = 10; x <= 309; ++x) {
      PutPixel(x, y, static_cast<uint8_t>(GetBackPixel(x, y) + HighlightShift));
    }
  }
}

}  // namespace vga
