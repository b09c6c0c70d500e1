// The window machine: the program's VGA shown in an SDL2 window, the desktop's keyboard and
// pointer feeding the BIOS keyboard buffer and the mouse driver, a 70 Hz clock against real
// time, and the text console on the terminal that started the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/sharp_scaler.h"

namespace sdl {

// The window's icon: size x size pixels, 4 bytes each (red, green, blue, alpha), row by row.
struct WindowIcon {
  int size;
  const unsigned char* rgba;
};

// Opens the window, black until the program shows its first picture, with the icon unless it
// is nullptr. False, with the reason as one line, when no real display can be had: SDL cannot
// start its video, or it would only run invisibly (its offscreen or dummy driver).
bool OpenWindowMachine(std::string& error, const WindowIcon* icon);

// How the picture is enlarged to the window's size; sharp unless this says otherwise.
void SetScaling(Scaling scaling);

// A recording that stopped: from now on the window's title says so, with the reason, until the
// program ends.
void ShowRecordingStopped(const std::string& reason);

// Whether F12 may write a picture under this name (quor-appgen-N.png), in whichever directory
// it goes to.
bool IsScreenshotName(std::string_view name);

// Closes the window if the program has not, and gives the terminal back with its own
// attribute. False when that last write to standard output failed.
bool CloseWindowMachine();

}  // namespace sdl
