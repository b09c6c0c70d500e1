// The picture enlarged to a size that is not a whole multiple of 320x200 without uneven pixels:
// nearest neighbour would make some columns of the 3.2 output pixels a Screen pixel gets at
// 1024x768 three wide and some four, and a glyph's strokes uneven. The Screen is enlarged by a
// whole factor with nearest neighbour, the smallest that covers the output, and that brought
// to the output's size with linear filtering. Every Screen pixel then covers the same width
// within a fraction of an output pixel, the edge between two of them is soft over one output
// pixel at most, and the middle of every Screen pixel keeps its colour exactly wherever a
// Screen pixel is two output pixels or more. Both steps are done at once, through a table per
// axis worked out once per size; with the SDL renderer's own stretch the result would depend on
// the renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace sdl {

// How the picture is enlarged: sharp, as here, or nearest neighbour, the look of a plain
// stretch.
enum class Scaling : uint8_t { kSharp, kNearest };

// Along one axis, an output pixel: Screen pixel `first`, blended with the one after it by
// `weight` / 256.
struct ScaleTap {
  uint16_t first;
  uint16_t weight;  // 0..256
};

struct SharpScaler {
  int width, height;  // the output's
  std::vector<ScaleTap> columns, rows;
  // Two Screen rows enlarged across the output's width, an even one and an odd one: the output's
  // rows need each Screen row in turn, and at most two neighbours at once.
  std::vector<uint32_t> lines;
  int lineRows[2];  // which Screen rows they hold, or -1
};

// The whole factor an axis of `screen` pixels is enlarged by first for `output` pixels.
int WholeFactor(int output, int screen);

// The taps of an axis of `screen` pixels shown on `output` pixels.
std::vector<ScaleTap> AxisTaps(int output, int screen);

// Prepares the scaler for an output of this size; nothing is done when it already has it.
void SizeSharpScaler(SharpScaler& scaler, int width, int height);

// The Screen's 320x200 palette indices through the colour table into the output's rows of
// 32-bit pixels, each pitchBytes apart. Colours are blended byte by byte, so any 32-bit pixel
// format serves.
void ScaleSharp(SharpScaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                uint32_t* pixels, int pitchBytes);
// The output's rows firstRow to firstRow + rowCount - 1 alone, into rows from `pixels` on: a
// picture can be scaled a band at a time, the bands in order from row 0.
void ScaleSharpRows(SharpScaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                    int firstRow, int rowCount, uint32_t* pixels, int pitchBytes);

}  // namespace sdl
