// The icons cut from the title screen at build time: the window's own icon is the desktop's
// 64x64 icon, and every size shows the same sharp picture of the title's word.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "icon/window_icon.h"
#include "support/png_image.h"

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  std::string format;  // as stored in the file
};

bool ReadRgba(const std::string& path, Rgba& image) {
  png_uint_32 stored = 0;
  if (!ReadRgbaPng(path, image.width, image.height, image.bytes, &stored)) return false;
  image.format = (stored & PNG_FORMAT_FLAG_COLOR) && (stored & PNG_FORMAT_FLAG_ALPHA) &&
                         !(stored & PNG_FORMAT_FLAG_COLORMAP)
                     ? "rgba"
                     : "other";
  return true;
}

std::string IconPath(int size) {
  const std::string name = std::to_string(size) + "x" + std::to_string(size);
  return std::string(QUOR_ICON_DIR) + "/" + name + "/apps/" + QUOR_APP_ID + ".png";
}

TEST(WindowIcon, IsTheDesktopIconOfSixtyFourPixels) {
  Rgba desktop;
  ASSERT_TRUE(ReadRgba(IconPath(64), desktop));
  ASSERT_EQ(icon::kWindowIconSize, 64);
  ASSERT_EQ(desktop.width, 64);
  ASSERT_EQ(desktop.height, 64);
  EXPECT_EQ(std::memcmp(desktop.bytes.data(), icon::kWindowIconRgba, desktop.bytes.size()), 0);
}

TEST(DesktopIcons, EverySizeShowsTheSameSharpPicture) {
  Rgba tile;
  ASSERT_TRUE(ReadRgba(IconPath(16), tile));
  ASSERT_EQ(tile.width, 16);
  // The word on the panel: more than one colour, and opaque.
  std::set<std::vector<unsigned char>> colours;
  for (std::size_t i = 0; i < tile.bytes.size(); i += 4) {
    colours.insert(
        {tile.bytes.begin() + static_cast<long>(i), tile.bytes.begin() + static_cast<long>(i) + 4});
    EXPECT_EQ(tile.bytes[i + 3], 255) << "pixel " << i / 4;
  }
  EXPECT_GE(colours.size(), 2u);

  for (int size : {QUOR_ICON_SIZES}) {
    SCOPED_TRACE(size);
    Rgba icon;
    ASSERT_TRUE(ReadRgba(IconPath(size), icon));
    EXPECT_EQ(icon.format, "rgba");
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    // Whole multiples are blocks of one tile pixel each; the others hold the tile unscaled in
    // the middle of a transparent square.
    const int factor = size % 16 == 0 ? size / 16 : 1;
    const int margin = size % 16 == 0 ? 0 : (size - 16) / 2;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const unsigned char* got = &icon.bytes[static_cast<std::size_t>((y * size + x) * 4)];
        const int tx = (x - margin) / factor, ty = (y - margin) / factor;
        const bool onTile = x >= margin && y >= margin && tx < 16 && ty < 16;
        if (!onTile) {
          if (got[3] != 0) ++wrong;
        } else if (std::memcmp(got, &tile.bytes[static_cast<std::size_t>((ty * 16 + tx) * 4)], 4) !=
                   0) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
