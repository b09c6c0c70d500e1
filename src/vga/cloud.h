// The generated cloud backdrop: 160x100 random values smoothed in place and drawn as 2x2
// blocks of palette indices into the blue ramp.
#pragma once

#include <cstdint>

#include "vga/frame_buffer.h"

namespace vga {

inline constexpr int kCloudColumns = 160;
inline constexpr int kCloudRows = 100;

struct CloudState {
  // Column by column: cell (c, r) is at c * 100 + r.
  uint8_t CloudGrid[kCloudColumns * kCloudRows];
  // Never seeded: the backdrop is the same on every run.
  uint32_t seed;
};
extern CloudState Cloud;
void ResetCloudState();

// A draw below n from the program's only random source.
uint16_t BackdropRandom(uint16_t n);
void FillCloud(uint16_t range);
void BlurCloud();
void PlotCloud(FrameBuffer buffer);

}  // namespace vga
