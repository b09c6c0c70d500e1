#include "platform/headless/shot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace headless {

namespace {

// libpng reports its errors through this and then jumps back to the setjmp in WriteShot.
void KeepPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// Everything that setjmp must not see changing lives outside this function.
bool Encode(std::FILE* file, png_bytep* rows, png_colorp palette, std::string& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepPngError, IgnorePngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (error.empty()) error = "out of memory";
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, platform::kScreenWidth, platform::kScreenHeight, 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteShot(const std::string& path, const Frame& frame, std::string& error) {
  error.clear();
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};
  }
  png_bytep rows[platform::kScreenHeight];
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    rows[y] = const_cast<png_bytep>(frame.pixels + y * platform::kScreenWidth);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool written = Encode(file, rows, palette, error);
  if (std::fflush(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  if (std::fclose(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace headless
