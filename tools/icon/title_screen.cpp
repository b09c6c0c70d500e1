/*
 * Replays the program headlessly with one scripted check that captures the frame, then turns the
 * frame's palette indices into RGBA bytes.
 */
#include "icon/title_screen.h"

#include "app/driver.h"
#include "platform/headless/replay.h"

namespace icon {

bool ShootTitleScreen(std::vector<unsigned char>& rgba) {
  headless::Frame frame;
  bool shot = false;
  headless::Steps steps;
  steps.Check([&] {
    headless::CaptureFrame(frame);
    shot = true;
  });
  headless::ReplayOptions options;
  // The date and the text console play no part in the title screen.
  options.dateFixed = true;
  options.date = {2026, 1, 1};
  headless::Replay(steps, options, app::RunProgram, "title screen");
  // The check never ran, so there is no captured frame to convert, and rgba is left untouched.
  if (!shot) return false;
  rgba.resize(static_cast<std::size_t>(kTitleWidth * kTitleHeight) * 4);
  for (int i = 0; i < kTitleWidth * kTitleHeight; ++i) {
    const uint8_t* colour = frame.palette[frame.pixels[i]];
    // Pixel (2, 1) has i = 322, so its four bytes start at 1288.
    unsigned char* pixel = &rgba[static_cast<std::size_t>(i) * 4];
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
    pixel[3] = 255;
  }
  return true;
}

}  // namespace icon
