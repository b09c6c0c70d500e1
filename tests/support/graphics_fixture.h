// A fresh headless machine in the graphics mode, with the program's state zeroed and the
// frame buffers ready, as start-up leaves them before anything is drawn.
#pragma once

#include <gtest/gtest.h>

#include "app/driver.h"
#include "platform/headless/headless_machine.h"
#include "platform/platform.h"
#include "support/screen.h"
#include "vga/frame_buffer.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::StartMachine(Options());
    app::ResetProgramState();
    platform::SetGraphicsMode();
    vga::InitRowOffsets();
    vga::AllocBackBuffer();
  }
  void TearDown() override { app::ResetProgramState(); }

  virtual headless::MachineOptions Options() { return {}; }

  struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
  };
  static Rgb Entry(int index) {
    Rgb c{};
    platform::GetPaletteEntry(static_cast<uint8_t>(index), c.r, c.g, c.b);
    return c;
  }
};
