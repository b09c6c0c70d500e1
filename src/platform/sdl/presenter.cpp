#include "platform/sdl/presenter.h"

#include <algorithm>

namespace sdl {

namespace {

bool IsPacked32(Uint32 format) {
  return !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
         SDL_BYTESPERPIXEL(format) == 4;
}

Uint32 TextureFormat(SDL_Renderer* renderer, Uint32 windowFormat) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_RGB888;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    if (info.texture_formats[i] == windowFormat && IsPacked32(windowFormat)) return windowFormat;
  }
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    if (IsPacked32(info.texture_formats[i])) return info.texture_formats[i];
  }
  return SDL_PIXELFORMAT_RGB888;
}

// The sharp picture goes into the window a band of rows at a time, through a texture of one
// band: one of the whole picture would be as large as the window's own frame buffer (4.9 MB at
// 1280x960) and double the memory the window takes for its pixels.
constexpr int kSharpBandRows = 64;

// A texture of the picture's width and a band's height, made again whenever the width changes.
// False when the renderer cannot make one: the frame is then stretched as with the nearest
// scaling.
bool SharpTexture(Presenter& presenter, const PictureRect& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  const int bandRows = std::min(picture.height, kSharpBandRows);
  int width = 0, height = 0;
  if (presenter.sharp != nullptr &&
      SDL_QueryTexture(presenter.sharp, nullptr, nullptr, &width, &height) == 0 &&
      width == picture.width && height == bandRows) {
    return true;
  }
  if (presenter.sharp != nullptr) SDL_DestroyTexture(presenter.sharp);
  presenter.sharp = SDL_CreateTexture(presenter.renderer, presenter.format->format,
                                      SDL_TEXTUREACCESS_STREAMING, picture.width, bandRows);
  if (presenter.sharp == nullptr) return false;
  SDL_SetTextureBlendMode(presenter.sharp, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(presenter.sharp, SDL_ScaleModeNearest);
  return true;
}

}  // namespace

bool StartPresenter(Presenter& presenter, SDL_Renderer* renderer, Uint32 windowFormat,
                    std::string& error) {
  const Scaling scaling = presenter.scaling;
  StopPresenter(presenter);
  presenter.scaling = scaling;
  presenter.renderer = renderer;
  const Uint32 format = TextureFormat(renderer, windowFormat);
  presenter.format = SDL_AllocFormat(format);
  presenter.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING,
                                        platform::kScreenWidth, platform::kScreenHeight);
  if (presenter.format == nullptr || presenter.texture == nullptr) {
    error = SDL_GetError();
    StopPresenter(presenter);
    return false;
  }
  // Each pixel is opaque; blending would only cost time.
  SDL_SetTextureBlendMode(presenter.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeNearest);
  return true;
}

void StopPresenter(Presenter& presenter) {
  if (presenter.texture != nullptr) SDL_DestroyTexture(presenter.texture);
  if (presenter.sharp != nullptr) SDL_DestroyTexture(presenter.sharp);
  if (presenter.format != nullptr) SDL_FreeFormat(presenter.format);
  presenter.texture = nullptr;
  presenter.sharp = nullptr;
  presenter.format = nullptr;
  presenter.renderer = nullptr;
  presenter.scaler = {};
  presenter.frame.shownValid = false;
}

bool FrameChanged(Presenter& presenter, const platform::DisplayAdapter& display,
                  const platform::MouseDriver& mouse, bool pointerShown) {
  return platform::ComposeChangedFrame(presenter.frame, display, mouse, pointerShown);
}

void ConvertIndices(const uint8_t* indices, const uint32_t colours[256], uint32_t* pixels,
                    int pitchBytes) {
  auto* row = reinterpret_cast<unsigned char*>(pixels);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    const uint8_t* in = indices + y * platform::kScreenWidth;
    for (int x = 0; x < platform::kScreenWidth; ++x) out[x] = colours[in[x]];
    row += pitchBytes;
  }
}

void DrawFrame(Presenter& presenter, const PictureRect& picture) {
  const uint8_t(*palette)[3] = presenter.frame.palette;
  for (int i = 0; i < 256; ++i) {
    presenter.colours[i] =
        SDL_MapRGB(presenter.format, palette[i][0], palette[i][1], palette[i][2]);
  }
  SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter.renderer);
  void* pixels = nullptr;
  int pitch = 0;
  bool drawn = false;
  if (presenter.scaling == Scaling::kSharp && SharpTexture(presenter, picture)) {
    SizeSharpScaler(presenter.scaler, picture.width, picture.height);
    drawn = true;
    // Locking the band's texture again waits until the renderer has taken the band before.
    for (int top = 0; top < picture.height && drawn; top += kSharpBandRows) {
      const int rows = std::min(kSharpBandRows, picture.height - top);
      drawn = SDL_LockTexture(presenter.sharp, nullptr, &pixels, &pitch) == 0;
      if (!drawn) break;
      ScaleSharpRows(presenter.scaler, presenter.frame.pixels, presenter.colours, top, rows,
                     static_cast<uint32_t*>(pixels), pitch);
      SDL_UnlockTexture(presenter.sharp);
      const SDL_Rect band{0, 0, picture.width, rows};
      const SDL_Rect place{picture.x, picture.y + top, picture.width, rows};
      SDL_RenderCopy(presenter.renderer, presenter.sharp, &band, &place);
    }
  }
  if (!drawn && SDL_LockTexture(presenter.texture, nullptr, &pixels, &pitch) == 0) {
    ConvertIndices(presenter.frame.pixels, presenter.colours, static_cast<uint32_t*>(pixels),
                   pitch);
    SDL_UnlockTexture(presenter.texture);
    const SDL_Rect place{picture.x, picture.y, picture.width, picture.height};
    SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, &place);
  }
  platform::MarkFrameShown(presenter.frame);
}

}  // namespace sdl
