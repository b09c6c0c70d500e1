/*
 * Reads a PNG through libpng's row interface into a PngImage, asking for no transformation, so
 * stored indices, palette and format come through unchanged. ReadPng owns the FILE and Read owns
 * the libpng structs. An error that libpng raises inside Read goes through Throw, which puts the
 * message into the image and jumps back to Read's cleanup.
 */
#include "support/png_file.h"

#include <png.h>

#include <cstdio>

namespace test_support {

namespace {

void Throw(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  // libpng requires that an error handler does not return; the jump lands at the setjmp in Read.
  png_longjmp(png, 1);
}

bool Read(std::FILE* file, PngImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &image.error, Throw, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.colourType = png_get_color_type(png, info);
  image.bitDepth = png_get_bit_depth(png, info);
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      image.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
    }
  }
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  image.pixels.resize(rowBytes * image.height);
  for (unsigned y = 0; y < image.height; ++y)
    png_read_row(png, &image.pixels[y * rowBytes], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngImage ReadPng(const std::string& path) {
  PngImage image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    image.error = "cannot open " + path;
    return image;
  }
  // An empty error means success to the caller, so a failure without a message gets one here.
  if (!Read(file, image) && image.error.empty()) image.error = "unreadable";
  std::fclose(file);
  return image;
}

}  // namespace test_support
