/*
 * Writes palette indices to an open file through libpng, enlarging each pixel to a block.
 * WriteIndexedPng checks the sizes, prepares the colours and a row buffer, and lets Encode drive
 * libpng. A failure in a callback stores its reason in the caller's error string and jumps back
 * into Encode, which frees libpng's structures. WriteIndexedPng takes over the file and closes it
 * even when it refuses the sizes.
 */
#include "platform/formats/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// libpng reports its errors through this and then jumps back to the setjmp in Encode.
void KeepPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng does not allow an error handler to return, so it has to jump.
  png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

struct Output {
  std::FILE* file;
  std::string* error;
};

// libpng's own writer says only "Write Error"; the file system's reason is what the applicant
// can act on (a full disk, a device that fails).
void WriteToFile(png_structp png, png_bytep bytes, png_size_t count) {
  const auto* output = static_cast<const Output*>(png_get_io_ptr(png));
  if (std::fwrite(bytes, 1, count, output->file) != count) {
    *output->error = std::strerror(errno);
    // Jumps directly, because going through png_error would let KeepPngError replace the system's
    // reason.
    png_longjmp(png, 1);
  }
}

void FlushFile(png_structp png) {
  const auto* output = static_cast<const Output*>(png_get_io_ptr(png));
  if (std::fflush(output->file) != 0) {
    *output->error = std::strerror(errno);
    png_longjmp(png, 1);
  }
}

struct Picture {
  const uint8_t* pixels;
  int width, height, scaleX, scaleY;
};

// Everything that setjmp must not see changing lives outside this function.
bool Encode(Output& output, const Picture& picture, png_colorp palette, png_bytep row,
            std::string& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepPngError, IgnorePngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 at first and 1 after a jump from a callback, so this branch cleans up for both
  // kinds of failure.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    // A reason left by a callback is kept; without an info structure there is none yet.
    if (error.empty()) error = "out of memory";
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &output, WriteToFile, FlushFile);
  const int width = picture.width * picture.scaleX;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(picture.height * picture.scaleY), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* source = picture.pixels + y * picture.width;
    // With scaleX 2 the indices 5 7 become 5 5 7 7; the same row is then written scaleY times.
    for (int x = 0; x < width; ++x) row[x] = source[x / picture.scaleX];
    for (int copy = 0; copy < picture.scaleY; ++copy) png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteIndexedPng(std::FILE* file, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], int scaleX, int scaleY, std::string& error) {
  error.clear();
  if (width <= 0 || height <= 0 || scaleX <= 0 || scaleY <= 0) {
    error = "no picture";
    std::fclose(file);
    return false;
  }
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
  // The row lives here because a jump inside Encode would skip its destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(width * scaleX));
  Output output{file, &error};
  bool written =
      Encode(output, {pixels, width, height, scaleX, scaleY}, colours, row.data(), error);
  // The flush and the close run even after a failure, but testing written keeps the first reason
  // from being overwritten.
  if (std::fflush(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  if (std::fclose(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  return written;
}

}  // namespace platform
