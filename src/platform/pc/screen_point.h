// Where a point of a device's picture lands on the Screen, for a picture shown at any size.
#pragma once

namespace platform {

// The Screen pixel under point (x, y) of a picture whose box starts at (left, top) and is
// width by height large, all in the device's units; held to the picture's edges for points
// outside it. Returns whether the point lies on the picture itself.
bool ScreenPixelAt(double left, double top, double width, double height, double x, double y,
                   int& column, int& row);

}  // namespace platform
