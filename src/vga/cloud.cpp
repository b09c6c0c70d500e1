#include "vga/cloud.h"

namespace vga {

CloudState Cloud;

void ResetCloudState() {
  Cloud = {};
}

uint16_t BackdropRandom(uint16_t n) {
  Cloud.seed = Cloud.seed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(Cloud.seed) * n) >> 32);
}

void FillCloud(uint16_t range) {
  // Drawn row by row although stored column by column: the order of the draws is the picture.
  for (int r = 0; r < kCloudRows; ++r) {
    for (int c = 0; c < kCloudColumns; ++c) {
      Cloud.CloudGrid[c * kCloudRows + r] = static_cast<uint8_t>(BackdropRandom(range));
    }
  }
}

namespace {

constexpr int kCells = kCloudColumns * kCloudRows;

// Neighbours beyond the grid (right of column 159, below its last cell) count as 0; they only
// reach column 159, which is overwritten from column 158 after each pass.
inline unsigned CellOrZero(int k) {
  return k < kCells ? Cloud.CloudGrid[k] : 0u;
}

}  // namespace

void BlurCloud() {
  uint8_t* grid = Cloud.CloudGrid;
  // In place and in this order: neighbours already visited this pass are read with their new
  // values, and the neighbours are taken in the linear layout, so row 0 and row 99 of adjacent
  // columns touch. Both are part of how the backdrop looks.
  for (int r = 0; r < kCloudRows; ++r) {
    for (int c = 1; c < kCloudColumns; ++c) {
      const int k = c * kCloudRows + r;
      const unsigned sum =
          grid[k - 1] + CellOrZero(k + kCloudRows) + grid[k - kCloudRows] + CellOrZero(k + 1);
      grid[k] = static_cast<uint8_t>(sum / 4);
    }
  }
  for (int r = 0; r < kCloudRows; ++r) grid[r] = grid[kCloudRows + r];
  for (int r = 0; r < kCloudRows; ++r) {
    grid[159 * kCloudRows + r] = grid[158 * kCloudRows + r];
  }
}

void PlotCloud(FrameBuffer buffer) {
  for (int r = 0; r < kCloudRows; ++r) {
    for (int c = 0; c < kCloudColumns; ++c) {
      const uint8_t value = Cloud.CloudGrid[c * kCloudRows + r];
      const int16_t x = static_cast<int16_t>(2 * c);
      const int16_t y = static_cast<int16_t>(2 * r);
      PutBufferPixel(x, y, value, buffer);
      PutBufferPixel(static_cast<int16_t>(x + 1), y, value, buffer);
      PutBufferPixel(x, static_cast<int16_t>(y + 1), value, buffer);
      PutBufferPixel(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), value, buffer);
    }
  }
}

}  // namespace vga
