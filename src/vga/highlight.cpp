/*
 * Lights a panel by adding 124 to its Screen pixels, which moves backdrop values to the highlight
 * entries, and then changes only those entries to brighten or fade it. Once FadeOutHighlight has
 * undone a FadeInHighlight, a lit value and its plain one show the same colour, so
 * UnhighlightRegion then changes nothing visible. The shifts are relative: each HighlightRegion is
 * undone by exactly one UnhighlightRegion on the same region.
 */
#include "vga/highlight.h"

#include "platform/platform.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace vga {

const Region HighlightRegions[3] = {
    {0, -1, 0, -1},      // unused
    {50, 150, 50, 270},  // title panel
    {10, 190, 10, 309},  // main panel
};

namespace {

uint8_t Clamp63(unsigned value) {
  return static_cast<uint8_t>(value > 63 ? 63 : value);
}

}  // namespace

void BrightenHighlight(int16_t step) {
  const uint8_t amount = static_cast<uint8_t>(step);
  // Sources are read back from the palette as it is being rewritten, so the last three copy
  // entries (whose sources 125..127 are copies themselves) come out brightened twice.
  for (int i = kHighlightFirst; i <= kHighlightLast; ++i) {
    uint8_t r, g, b;
    platform::GetPaletteEntry(static_cast<uint8_t>(i - kHighlightShift), r, g, b);
    r = Clamp63(static_cast<uint8_t>(r + amount));
    g = Clamp63(static_cast<uint8_t>(g + amount));
    b = Clamp63(static_cast<uint8_t>(b + amount));
    platform::SetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
  }
}

void FadeInHighlight() {
  for (int16_t step = 1; step <= 10; ++step) {
    // Each step starts again from the ramp, so the steps do not add up: after step 10, entry 135
    // stands 10 above entry 11, not 55.
    BrightenHighlight(step);
    platform::WaitRetrace();
  }
}

void FadeOutHighlight(bool wait) {
  // Components reach at most 63, so 64 passes of one level are enough to bring each down to its
  // base, where it stays.
  for (int pass = 0; pass < 64; ++pass) {
    if (wait) platform::WaitRetrace();
    for (int j = kHighlightFirst; j <= kHighlightLast; ++j) {
      uint8_t r, g, b, baseR, baseG, baseB;
      platform::GetPaletteEntry(static_cast<uint8_t>(j), r, g, b);
      platform::GetPaletteEntry(static_cast<uint8_t>(j - kHighlightShift), baseR, baseG, baseB);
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
  ShiftRegion(region, kHighlightShift);
}

void UnhighlightRegion(int region) {
  // Adding 132 in a byte takes 124 away: 134 + 132 = 266 wraps to 10.
  ShiftRegion(region, static_cast<uint8_t>(256 - kHighlightShift));
}

void RestorePanel() {
  // The values come from the BackBuffer, not the Screen, so drawn text is wiped and repeated calls
  // do not shift twice.
  RepaintFromBackdrop(10, 25, 309, 190, true);
}

}  // namespace vga
