/*
 * Scales a device point to Screen pixels, deciding whether it is inside before clamping hides
 * that.
 */
#include "platform/pc/screen_point.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace platform {

bool ScreenPixelAt(double left, double top, double width, double height, double x, double y,
                   int& column, int& row) {
  // Keeps the divisions below from a zero divisor.
  if (width <= 0 || height <= 0) {
    column = 0;
    row = 0;
    return false;
  }
  const double u = (x - left) * kScreenWidth / width;
  const double v = (y - top) * kScreenHeight / height;
  // The far edges are exclusive: u = 320 is outside, yet gives column 319.
  const bool inside = u >= 0 && v >= 0 && u < kScreenWidth && v < kScreenHeight;
  column = std::clamp(static_cast<int>(std::floor(u)), 0, kScreenWidth - 1);
  row = std::clamp(static_cast<int>(std::floor(v)), 0, kScreenHeight - 1);
  return inside;
}

}  // namespace platform
