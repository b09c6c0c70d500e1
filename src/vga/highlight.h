// Lit panels and fades, done through the palette's highlight copy of the backdrop's ramp
// (vga/palette.h), so that a panel is brightened and faded without touching a pixel.
#pragma once

#include <cstdint>

namespace vga {

struct Region {
  int16_t top, bottom, left, right;  // inclusive
};
// Region 1 is the title panel, region 2 the main panel; index 0 is unused.
extern const Region HighlightRegions[3];

void BrightenHighlight(int16_t step);
void FadeInHighlight();
void FadeOutHighlight(bool wait);
void FadeToBlack(bool wait);
void HighlightRegion(int region);
void UnhighlightRegion(int region);
// Rows 25..190, columns 10..309: the main panel below its heading, repainted lit.
void RestorePanel();

}  // namespace vga
