// The window's present path for one frame, without a display: the frame composed with the
// pointer and compared with the last one shown, the palette turned into texture pixels, the
// indices enlarged into a streaming texture of the picture's size and copied into a 4:3
// picture (sharp), or converted into a 320x200 texture that SDL's software renderer stretches
// (nearest), into a surface standing for the window. What is left out is only the copy of that
// surface to the X server.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/pc/display_adapter.h"
#include "platform/pc/mouse_driver.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/presenter.h"

namespace {

platform::DisplayAdapter Display;
platform::MouseDriver Mouse;
sdl::Presenter Presenter;

// A picture like the program's: backdrop values with a lit panel, the palette ramp, the arrow
// shown in the middle.
void MakePicture() {
  platform::StartDisplayAdapter(Display);
  platform::EnterGraphicsMode(Display);
  uint32_t seed = 1;
  for (int i = 0; i < platform::kScreenBytes; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = i % platform::kScreenWidth, y = i / platform::kScreenWidth;
    const uint8_t value = static_cast<uint8_t>((seed >> 16) & 127);
    const bool lit = x >= 10 && x <= 309 && y >= 10 && y <= 190;
    Display.screen[i] = lit ? static_cast<uint8_t>(value + 124) : value;
  }
  for (int i = 1; i <= 251; ++i) {
    platform::WritePaletteEntry(Display, static_cast<uint8_t>(i), static_cast<uint8_t>(i / 8),
                                static_cast<uint8_t>(i / 6), static_cast<uint8_t>(i / 4));
  }
  platform::StartMouseDriver(Mouse, true);
  platform::DriverReset(Mouse);
  platform::DriverShow(Mouse);
}

void PresentPath(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  Presenter.scaling = state.range(2) != 0 ? sdl::Scaling::kNearest : sdl::Scaling::kSharp;
  SDL_Surface* window =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateSoftwareRenderer(window) : nullptr;
  std::string error;
  if (renderer == nullptr ||
      !sdl::StartPresenter(Presenter, renderer, window->format->format, error)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  MakePicture();
  const sdl::PictureRect picture = sdl::FitPicture(width, height);
  uint8_t step = 0;
  for (auto _ : state) {
    // A fade step: one palette entry changes, so the frame must be shown again.
    platform::WritePaletteEntry(Display, 200, step, step, step);
    step = static_cast<uint8_t>((step + 1) & 63);
    if (sdl::FrameChanged(Presenter, Display, Mouse)) sdl::DrawFrame(Presenter, picture);
    benchmark::DoNotOptimize(
        static_cast<uint32_t*>(window->pixels)[width * (height / 2) + width / 2]);
  }
  sdl::StopPresenter(Presenter);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(window);
}
// The last argument: 0 sharp, 1 nearest.
BENCHMARK(PresentPath)
    ->Args({960, 720, 0})
    ->Args({1024, 768, 0})
    ->Args({1920, 1080, 0})
    ->Args({960, 720, 1})
    ->Args({1024, 768, 1})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

// The test that decides that nothing needs showing, as it runs while the program polls.
void UnchangedFrameCheck(benchmark::State& state) {
  MakePicture();
  Presenter.scaling = sdl::Scaling::kSharp;
  SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 960, 720, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window);
  std::string error;
  if (renderer == nullptr ||
      !sdl::StartPresenter(Presenter, renderer, window->format->format, error)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  sdl::FrameChanged(Presenter, Display, Mouse);
  sdl::DrawFrame(Presenter, sdl::FitPicture(960, 720));
  for (auto _ : state) benchmark::DoNotOptimize(sdl::FrameChanged(Presenter, Display, Mouse));
  sdl::StopPresenter(Presenter);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(window);
}
BENCHMARK(UnchangedFrameCheck)->Unit(benchmark::kMicrosecond);

// The palette-to-pixel step alone.
void ConvertIndices(benchmark::State& state) {
  MakePicture();
  static uint32_t colours[256];
  static uint32_t pixels[platform::kScreenBytes];
  for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint32_t>(i) * 0x010203u;
  for (auto _ : state) {
    sdl::ConvertIndices(Display.screen, colours, pixels, platform::kScreenWidth * 4);
    benchmark::DoNotOptimize(pixels[32160]);
  }
}
BENCHMARK(ConvertIndices)->Unit(benchmark::kMicrosecond);

}  // namespace
