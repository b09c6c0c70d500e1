/*
 * Fits the 4:3 picture into the output and converts between output points and Screen pixels, both
 * ways through the same PictureRect.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>

#include "platform/pc/screen_point.h"
#include "platform/platform.h"

namespace sdl {

PictureRect FitPicture(int outputWidth, int outputHeight) {
  outputWidth = std::max(outputWidth, 0);
  outputHeight = std::max(outputHeight, 0);
  PictureRect picture{};
  // Compared in integers so that an exact 4:3 output is filled without a one-pixel bar.
  if (static_cast<long>(outputWidth) * 3 > static_cast<long>(outputHeight) * 4) {
    picture.height = outputHeight;
    // Rounds to the nearest pixel: a height of 200 gives 801 / 3 = 267, for 266.67.
    picture.width = static_cast<int>((static_cast<long>(outputHeight) * 4 + 1) / 3);
  } else {
    picture.width = outputWidth;
    // Rounds likewise: a width of 641 gives 1925 / 4 = 481, for 480.75.
    picture.height = static_cast<int>((static_cast<long>(outputWidth) * 3 + 2) / 4);
  }
  picture.width = std::min(picture.width, outputWidth);
  picture.height = std::min(picture.height, outputHeight);
  picture.x = (outputWidth - picture.width) / 2;
  picture.y = (outputHeight - picture.height) / 2;
  return picture;
}

bool PixelAt(const PictureRect& picture, double x, double y, int& column, int& row) {
  return platform::ScreenPixelAt(picture.x, picture.y, picture.width, picture.height, x, y, column,
                                 row);
}

void PixelCentre(const PictureRect& picture, int column, int row, double& x, double& y) {
  // The half makes it the middle: in a picture 640 wide at x 0, column 0 gives 1.0.
  x = picture.x + (column + 0.5) * picture.width / platform::kScreenWidth;
  y = picture.y + (row + 0.5) * picture.height / platform::kScreenHeight;
}

}  // namespace sdl
