// The icons cut from the title screen at build time: each size is its own square of the title
// screen the program draws, enlarged by a whole factor, with no letter cut at its edge; the
// window's own icon is the desktop's 64x64 one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "icon/icon_cuts.h"
#include "icon/title_screen.h"
#include "platform/sdl/window_icon.h"
#include "support/png_image.h"

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  bool storedAsRgba = false;
};

bool ReadRgba(const std::string& path, Rgba& image) {
  png_uint_32 stored = 0;
  if (!ReadRgbaPng(path, image.width, image.height, image.bytes, &stored)) return false;
  image.storedAsRgba = (stored & PNG_FORMAT_FLAG_COLOR) && (stored & PNG_FORMAT_FLAG_ALPHA) &&
                       !(stored & PNG_FORMAT_FLAG_COLORMAP);
  return true;
}

std::string IconPath(int size) {
  const std::string name = std::to_string(size) + "x" + std::to_string(size);
  return std::string(QUOR_ICON_DIR) + "/" + name + "/apps/" + QUOR_APP_ID + ".png";
}

class Icons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shot_ = icon::ShootTitleScreen(title_); }

  static const unsigned char* TitlePixel(int x, int y) {
    return &title_[static_cast<std::size_t>((y * icon::kTitleWidth + x) * 4)];
  }
  // The colours the title screen's texts are drawn in: the title's blue and the names' white.
  static bool IsText(int x, int y) {
    const unsigned char* p = TitlePixel(x, y);
    const bool blue = p[0] == 20 && p[1] == 117 && p[2] == 215;
    const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
    // The selection bar is of the title's blue too, and may be cut: it is no letter.
    const bool onBar = x >= 100 && x <= 215 && y >= 74 && y <= 82;
    return (blue && !onBar) || white;
  }

  static inline std::vector<unsigned char> title_;
  static inline bool shot_ = false;
};

TEST_F(Icons, EverySizeIsItsOwnSquareOfTheTitleScreenEnlargedByAWholeFactor) {
  ASSERT_TRUE(shot_);
  for (int size : {QUOR_ICON_SIZES}) {
    SCOPED_TRACE(size);
    const icon::IconCut* cut = icon::FindIconCut(size);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(size % cut->side, 0);
    const int factor = size / cut->side;
    Rgba icon;
    ASSERT_TRUE(ReadRgba(IconPath(size), icon));
    EXPECT_TRUE(icon.storedAsRgba);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const unsigned char* got = &icon.bytes[static_cast<std::size_t>((y * size + x) * 4)];
        if (std::memcmp(got, TitlePixel(cut->left + x / factor, cut->top + y / factor), 4) != 0) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Icons, NoSquareCutsALetterAndTheSmallestHoldsTheWholeWord) {
  ASSERT_TRUE(shot_);
  // A letter is cut where one of its pixels on the square's edge touches another one outside.
  const auto inside = [](const icon::IconCut& cut, int x, int y) {
    return x >= cut.left && x < cut.left + cut.side && y >= cut.top && y < cut.top + cut.side;
  };
  for (const icon::IconCut& cut : icon::kIconCuts) {
    SCOPED_TRACE(cut.size);
    int cutPixels = 0;
    for (int y = cut.top; y < cut.top + cut.side; ++y) {
      for (int x = cut.left; x < cut.left + cut.side; ++x) {
        if (!IsText(x, y)) continue;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < icon::kTitleWidth && ny < icon::kTitleHeight &&
                !inside(cut, nx, ny) && IsText(nx, ny)) {
              ++cutPixels;
            }
          }
        }
      }
    }
    EXPECT_EQ(cutPixels, 0) << "a letter goes on beyond the square's edge";
  }
  // Every pixel of the title's QUOR lies in the 16.
  const icon::IconCut* smallest = icon::FindIconCut(16);
  ASSERT_NE(smallest, nullptr);
  int word = 0, inSmallest = 0;
  for (int y = 50; y < 66; ++y) {
    for (int x = 50; x < 71; ++x) {
      if (!IsText(x, y)) continue;
      ++word;
      inSmallest += x >= smallest->left && x < smallest->left + smallest->side &&
                    y >= smallest->top && y < smallest->top + smallest->side;
    }
  }
  EXPECT_GT(word, 20);
  EXPECT_EQ(inSmallest, word);
}

TEST(WindowIcon, IsTheDesktopIconOfSixtyFourPixels) {
  Rgba desktop;
  ASSERT_TRUE(ReadRgba(IconPath(64), desktop));
  ASSERT_EQ(sdl::kWindowIconSize, 64);
  ASSERT_EQ(desktop.width, 64);
  ASSERT_EQ(desktop.height, 64);
  EXPECT_EQ(std::memcmp(desktop.bytes.data(), sdl::kWindowIconRgba, desktop.bytes.size()), 0);
}

}  // namespace
