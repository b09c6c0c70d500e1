// The window's own icon: the same picture as the desktop's 64x64 icon, cut from the program's
// title screen when the program is built. The build supplies the definitions (quor-make-icons
// writes them, a tool the build runs on the machine it builds on); a build that cannot run it,
// for another machine, has none, and the window then shows the desktop's default icon.
#pragma once

namespace sdl {

// Width and height in pixels.
extern const int kWindowIconSize;
// kWindowIconSize * kWindowIconSize pixels, row-major, four bytes each: red, green, blue, alpha.
extern const unsigned char kWindowIconRgba[];

}  // namespace sdl
