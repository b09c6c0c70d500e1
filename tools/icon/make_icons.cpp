// quor-make-icons: the desktop icons and the window icon, cut from the program's own title
// screen as the replay tool shot it, so that the icon never drifts from what the program draws.
//
//   quor-make-icons SHOT.png NAME ICON_DIR WINDOW_ICON.cpp SIZE...
//
// writes ICON_DIR/SIZExSIZE/apps/NAME.png for every SIZE (the hicolor theme's layout), as
// RGBA PNGs, and WINDOW_ICON.cpp, a C++ source holding the 64x64 icon as RGBA bytes for the
// window (window_icon.h declares them).
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The title's word QUOR in the 3x5 font on the lit title panel: its four glyphs fill columns
// 55 to 69 and rows 56 to 60; the square keeps a column of panel to the left and the panel's
// own colour above and below, so the word stands centred on a tile of the panel.
constexpr int kSquareX = 54;
constexpr int kSquareY = 51;
constexpr int kSquareSize = 16;
constexpr int kWindowIconSize = 64;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // row-major, four bytes a pixel

  unsigned char* At(int x, int y) {
    return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                 4];
  }
  const unsigned char* At(int x, int y) const { return const_cast<Image*>(this)->At(x, y); }
};

Image Blank(int size) {
  Image image;
  image.width = size;
  image.height = size;
  image.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  return image;
}

// Any PNG as 8-bit RGBA; the replay tool's shots are indexed.
bool ReadPng(const std::string& path, Image& image, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  bool read = png_image_begin_read_from_stdio(&png, file) != 0;
  if (read) {
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    read = png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
  }
  std::fclose(file);
  if (!read) error = "not a PNG that can be read";
  return read;
}

// No time stamp or other chunk that would differ between two builds of the same picture.
bool WritePng(const std::string& path, const Image& image, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "libpng could not write it";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.At(0, y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

Image Crop(const Image& shot, int left, int top, int size) {
  Image square = Blank(size);
  for (int y = 0; y < size; ++y) {
    std::memcpy(square.At(0, y), shot.At(left, top + y), static_cast<std::size_t>(size) * 4);
  }
  return square;
}

// Pixel art stays sharp only at whole multiples: a size that is one is scaled by nearest
// neighbour; any other (22, 24) gets the tile unscaled in the middle of a transparent square,
// as small hand-drawn icons are made, rather than a blurred or uneven enlargement.
Image Resize(const Image& tile, int size) {
  Image icon = Blank(size);
  if (size % tile.width == 0) {
    const int factor = size / tile.width;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) std::memcpy(icon.At(x, y), tile.At(x / factor, y / factor), 4);
    }
    return icon;
  }
  const int margin = (size - tile.width) / 2;
  for (int y = 0; y < tile.height; ++y) {
    std::memcpy(icon.At(margin, margin + y), tile.At(0, y),
                static_cast<std::size_t>(tile.width) * 4);
  }
  return icon;
}

bool WriteSource(const std::string& path, const Image& icon, std::string& error) {
  std::string text =
      "// Made by quor-make-icons from the title screen at build time; not to be edited.\n"
      "#include \"icon/window_icon.h\"\n"
      "\n"
      "namespace icon {\n"
      "\n"
      "const int kWindowIconSize = " +
      std::to_string(icon.width) +
      ";\n"
      "const unsigned char kWindowIconRgba[] = {\n";
  for (std::size_t i = 0; i < icon.rgba.size(); ++i) {
    if (i % 16 == 0) text += "   ";
    text += " " + std::to_string(icon.rgba[i]) + ",";
    if (i % 16 == 15) text += "\n";
  }
  text += "};\n\n}  // namespace icon\n";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "quor-make-icons: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    return Fail("usage: quor-make-icons SHOT.png NAME ICON_DIR WINDOW_ICON.cpp SIZE...");
  }
  const std::string shotPath = argv[1];
  const std::string name = argv[2];
  const std::filesystem::path iconDir = argv[3];
  const std::string sourcePath = argv[4];

  Image shot;
  std::string error;
  if (!ReadPng(shotPath, shot, error)) return Fail(shotPath + ": " + error);
  if (shot.width < kSquareX + kSquareSize || shot.height < kSquareY + kSquareSize) {
    return Fail(shotPath + ": too small for the title's square");
  }
  const Image tile = Crop(shot, kSquareX, kSquareY, kSquareSize);

  for (int i = 5; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*argv[i] == '\0' || *end != '\0' || size < kSquareSize || size > 1024) {
      return Fail(std::string("'") + argv[i] + "' is not an icon size from 16 to 1024");
    }
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path directory = iconDir / sizeName / "apps";
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    if (made) return Fail(directory.string() + ": " + made.message());
    const std::string path = (directory / (name + ".png")).string();
    if (!WritePng(path, Resize(tile, static_cast<int>(size)), error)) {
      return Fail(path + ": " + error);
    }
  }
  if (!WriteSource(sourcePath, Resize(tile, kWindowIconSize), error)) {
    return Fail(sourcePath + ": " + error);
  }
  return 0;
}
