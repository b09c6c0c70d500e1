#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace sdl {

namespace {

// Byte by byte: (a * (256 - weight) + b * weight) / 256, two bytes at a time in 16-bit lanes.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t oddBytes =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const uint32_t evenBytes =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return oddBytes | evenBytes;
}

// Screen row y enlarged across, from the two kept or made now in the place of the other one of
// its parity.
const uint32_t* Line(SharpScaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                     int y) {
  const int slot = y & 1;
  uint32_t* line = scaler.lines.data() + static_cast<std::size_t>(slot) * scaler.width;
  if (scaler.lineRows[slot] == y) return line;
  const uint8_t* in = indices + y * platform::kScreenWidth;
  for (int x = 0; x < scaler.width; ++x) {
    const ScaleTap tap = scaler.columns[static_cast<std::size_t>(x)];
    const uint32_t colour = colours[in[tap.first]];
    line[x] = tap.weight == 0 ? colour : Blend(colour, colours[in[tap.first + 1]], tap.weight);
  }
  scaler.lineRows[slot] = y;
  return line;
}

}  // namespace

// The smallest that covers the output: with the largest that fits, the linear step would
// enlarge by up to twice, and an edge would then go soft over two output pixels.
int WholeFactor(int output, int screen) {
  return std::max(1, (output + screen - 1) / screen);
}

std::vector<ScaleTap> AxisTaps(int output, int screen) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(output, 0)));
  if (output <= 0) return taps;
  const int factor = WholeFactor(output, screen);
  const int64_t texels = static_cast<int64_t>(screen) * factor;
  // The middle of output pixel i lies at texel (2i + 1) * texels / (2 * output) - 1/2, texel t
  // being centred on t; counted in 1 / (2 * output) of a texel, so that a whole factor lands
  // exactly on the texels' middles.
  const int64_t unit = 2 * static_cast<int64_t>(output);
  for (int i = 0; i < output; ++i) {
    const int64_t at = (2 * static_cast<int64_t>(i) + 1) * texels - output;
    const int64_t texel = std::min(at / unit, texels - 1);
    const int64_t rest = texel == texels - 1 ? 0 : at - texel * unit;
    const auto first = static_cast<int>(texel / factor);
    const auto next = static_cast<int>((texel + 1) / factor);
    auto weight = static_cast<int>((256 * rest + unit / 2) / unit);
    if (next == first || weight == 0) {
      taps[static_cast<std::size_t>(i)] = {static_cast<uint16_t>(first), 0};
    } else if (weight == 256) {
      taps[static_cast<std::size_t>(i)] = {static_cast<uint16_t>(next), 0};
    } else {
      taps[static_cast<std::size_t>(i)] = {static_cast<uint16_t>(first),
                                           static_cast<uint16_t>(weight)};
    }
  }
  return taps;
}

void SizeSharpScaler(SharpScaler& scaler, int width, int height) {
  if (scaler.width == width && scaler.height == height && !scaler.lines.empty()) return;
  scaler.width = std::max(width, 0);
  scaler.height = std::max(height, 0);
  scaler.columns = AxisTaps(scaler.width, platform::kScreenWidth);
  scaler.rows = AxisTaps(scaler.height, platform::kScreenHeight);
  scaler.lines.assign(static_cast<std::size_t>(scaler.width) * 2, 0);
  scaler.lineRows[0] = scaler.lineRows[1] = -1;
}

void ScaleSharp(SharpScaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                uint32_t* pixels, int pitchBytes) {
  ScaleSharpRows(scaler, indices, colours, 0, scaler.height, pixels, pitchBytes);
}

void ScaleSharpRows(SharpScaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                    int firstRow, int rowCount, uint32_t* pixels, int pitchBytes) {
  const int width = scaler.width;
  const int end = std::min(scaler.height, firstRow + rowCount);
  if (width <= 0 || firstRow < 0 || firstRow >= end) return;
  if (firstRow == 0) scaler.lineRows[0] = scaler.lineRows[1] = -1;  // a new picture
  auto* row = reinterpret_cast<unsigned char*>(pixels);
  for (int y = firstRow; y < end; ++y, row += pitchBytes) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    const ScaleTap tap = scaler.rows[static_cast<std::size_t>(y)];
    const uint32_t* line = Line(scaler, indices, colours, tap.first);
    if (tap.weight == 0) {
      std::memcpy(out, line, static_cast<std::size_t>(width) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* below = Line(scaler, indices, colours, tap.first + 1);
    for (int x = 0; x < width; ++x) out[x] = Blend(line[x], below[x], tap.weight);
  }
}

}  // namespace sdl
