// Reads a PNG back exactly as stored, palette indices and all, to check the shots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct PngImage {
  std::string error;  // empty when the file was read
  unsigned width = 0, height = 0;
  int colourType = -1;
  int bitDepth = 0;
  std::vector<std::array<uint8_t, 3>> palette;  // the PLTE chunk, as many entries as it has
  std::vector<uint8_t> pixels;                  // one byte per pixel at bit depth 8
};

PngImage ReadPng(const std::string& path);

}  // namespace test_support
