// Reads back the indexed PNG shots of the replay tool, for checks on what the applicant saw,
// and any PNG as RGBA, for the icons.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>

#include <cstdio>
#include <string>
#include <vector>

struct IndexedImage {
  int width = 0;
  int height = 0;
  int colourType = -1;
  int bitDepth = 0;
  std::vector<uint8_t> pixels;                  // one palette index per pixel, row-major
  std::vector<std::array<uint8_t, 3>> palette;  // as stored in PLTE

  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Returns false when the file is missing or not a PNG.
inline bool ReadIndexedPng(const std::string& path, IndexedImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.colourType = png_get_color_type(png, info);
  image.bitDepth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
  }
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[y] = &image.pixels[static_cast<std::size_t>(y * image.width)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

// Any PNG as 8-bit RGBA, four bytes a pixel, row-major; storedFormat, when given, gets the
// format the file holds as libpng's PNG_FORMAT_FLAG_ bits. Returns false when the file is
// missing or not a PNG.
inline bool ReadRgbaPng(const std::string& path, int& width, int& height,
                        std::vector<uint8_t>& bytes, png_uint_32* storedFormat = nullptr) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  if (storedFormat != nullptr) *storedFormat = png.format;
  png.format = PNG_FORMAT_RGBA;
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  bytes.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) != 0;
}
