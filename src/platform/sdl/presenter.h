// How the VGA's picture reaches the window: the Screen's palette indices and the composited
// pointer go through the current palette into a streaming texture, enlarged to the letterboxed
// picture's size by the sharp scaler (sharp_scaler.h) and copied into the window as it is, a
// band of rows at a time; or,
// scaled nearest, a 320x200 texture that the renderer stretches. SDL has no palette textures,
// so every shown frame is converted; a frame is only converted and shown when it differs from
// the one on display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/pc/display_adapter.h"
#include "platform/pc/mouse_driver.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sharp_scaler.h"

namespace sdl {

struct Presenter {
  Scaling scaling;
  SDL_Renderer* renderer;
  SDL_Texture* texture;     // 320x200, for the nearest scaling
  SDL_Texture* sharp;       // a band of the picture, for the sharp scaling; made when needed
  SDL_PixelFormat* format;  // the textures'
  SharpScaler scaler;
  platform::ShownFrame frame;
  uint32_t colours[256];  // the palette as texture pixels
};

// The texture takes the format of the window's own pixels when the renderer can use it, so
// that the software renderer's stretch into the window is a plain copy without a conversion
// per pixel; otherwise the renderer's first 32-bit format.
bool StartPresenter(Presenter& presenter, SDL_Renderer* renderer, Uint32 windowFormat,
                    std::string& error);
void StopPresenter(Presenter& presenter);

// Composes what the display shows at this moment into `frame`, with the driver's pointer when
// it is shown; true when that or the palette differs from the last frame drawn.
bool FrameChanged(Presenter& presenter, const platform::DisplayAdapter& display,
                  const platform::MouseDriver& mouse, bool pointerShown = true);

// Converts the composed frame through its palette into a texture and draws it into the
// picture's place, black around it, scaled as the presenter's scaling says. The caller
// presents.
void DrawFrame(Presenter& presenter, const PictureRect& picture);

// The palette-to-pixel step alone: indices through a colour table into rows of 32-bit pixels.
void ConvertIndices(const uint8_t* indices, const uint32_t colours[256], uint32_t* pixels,
                    int pitchBytes);

}  // namespace sdl
