// Where the 320x200 picture goes in a window of any size: as large as fits at 4:3, the shape
// the VGA gave it on a 4:3 monitor (each row 1.2 times as tall as a column is wide), centred
// between black bars.
#pragma once

namespace sdl {

struct PictureRect {
  int x, y, width, height;  // in the output's pixels
};

PictureRect FitPicture(int outputWidth, int outputHeight);

// The Screen pixel under a point of the output, held to the picture's edges for points on the
// bars. Returns whether the point lies on the picture itself.
bool PixelAt(const PictureRect& picture, double x, double y, int& column, int& row);

// The middle of a Screen pixel, in the output's pixels.
void PixelCentre(const PictureRect& picture, int column, int row, double& x, double& y);

}  // namespace sdl
