// The program's icon for its window: the same picture as the desktop icons, cut from the title
// screen at build time (quor-make-icons writes the definitions).
#pragma once

namespace icon {

// Width and height in pixels.
extern const int kWindowIconSize;
// kWindowIconSize * kWindowIconSize pixels, row-major, four bytes each: red, green, blue, alpha.
extern const unsigned char kWindowIconRgba[];

}  // namespace icon
