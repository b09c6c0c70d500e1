// quor-make-icons: the desktop icons and the window icon, cut from the program's own title
// screen, which it draws by running the program, so that the icons never drift from what the
// program shows.
//
//   quor-make-icons NAME ICON_DIR WINDOW_ICON.cpp SIZE...
//
// writes ICON_DIR/SIZExSIZE/apps/NAME.png for every SIZE (the hicolor theme's layout), each cut
// as icon_cuts.h says, as RGBA PNGs, and WINDOW_ICON.cpp, a C++ source holding the 64x64 icon as
// RGBA bytes for the window (platform/sdl/window_icon.h declares them).
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon/icon_cuts.h"
#include "icon/title_screen.h"

namespace {

// What window managers ask for first: large enough for a task switcher, small enough to send.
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

// Every Screen pixel of the square becomes a block of factor x factor icon pixels.
Image Cut(const Image& title, const icon::IconCut& cut) {
  const int factor = cut.size / cut.side;
  Image icon;
  icon.width = cut.size;
  icon.height = cut.size;
  icon.rgba.resize(static_cast<std::size_t>(cut.size) * static_cast<std::size_t>(cut.size) * 4);
  for (int y = 0; y < cut.size; ++y) {
    for (int x = 0; x < cut.size; ++x) {
      std::memcpy(icon.At(x, y), title.At(cut.left + x / factor, cut.top + y / factor), 4);
    }
  }
  return icon;
}

// A cut that does not fit the Screen or does not enlarge by a whole factor is a mistake in
// icon_cuts.h, said before anything is written.
bool CutFits(const icon::IconCut& cut) {
  return cut.side > 0 && cut.size % cut.side == 0 && cut.left >= 0 && cut.top >= 0 &&
         cut.left + cut.side <= icon::kTitleWidth && cut.top + cut.side <= icon::kTitleHeight;
}

bool WriteSource(const std::string& path, const Image& icon, std::string& error) {
  std::string text =
      "// Made by quor-make-icons from the title screen at build time; not to be edited.\n"
      "#include \"platform/sdl/window_icon.h\"\n"
      "\n"
      "namespace sdl {\n"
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
  text += "};\n\n}  // namespace sdl\n";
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
  if (argc < 5) {
    return Fail("usage: quor-make-icons NAME ICON_DIR WINDOW_ICON.cpp SIZE...");
  }
  const std::string name = argv[1];
  const std::filesystem::path iconDir = argv[2];
  const std::string sourcePath = argv[3];

  std::vector<const icon::IconCut*> cuts;
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    const icon::IconCut* cut = *argv[i] != '\0' && *end == '\0' && size > 0 && size <= 1024
                                   ? icon::FindIconCut(static_cast<int>(size))
                                   : nullptr;
    if (cut == nullptr) return Fail(std::string("no cut for an icon of size '") + argv[i] + "'");
    if (!CutFits(*cut)) return Fail("the cut for size " + std::to_string(size) + " is wrong");
    cuts.push_back(cut);
  }
  const icon::IconCut* windowCut = icon::FindIconCut(kWindowIconSize);
  if (windowCut == nullptr || !CutFits(*windowCut)) return Fail("no cut for the window icon");

  Image title;
  title.width = icon::kTitleWidth;
  title.height = icon::kTitleHeight;
  if (!icon::ShootTitleScreen(title.rgba)) return Fail("the program never showed its title");

  std::string error;
  for (const icon::IconCut* cut : cuts) {
    const std::string sizeName = std::to_string(cut->size) + "x" + std::to_string(cut->size);
    const std::filesystem::path directory = iconDir / sizeName / "apps";
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    if (made) return Fail(directory.string() + ": " + made.message());
    const std::string path = (directory / (name + ".png")).string();
    if (!WritePng(path, Cut(title, *cut), error)) return Fail(path + ": " + error);
  }
  if (!WriteSource(sourcePath, Cut(title, *windowCut), error)) {
    return Fail(sourcePath + ": " + error);
  }
  return 0;
}
