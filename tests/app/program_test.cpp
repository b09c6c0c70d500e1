// Whole runs of the program on the headless machine, driven by scripts as the replay tool
// runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/driver.h"
#include "form/loop_variables.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

headless::ReplayResult RunScript(std::string_view script, bool mouse = true, bool colour = false) {
  headless::ReplayOptions options;
  options.mouseInstalled = mouse;
  options.consoleColour = colour;
  options.dateFixed = true;
  options.date = kTestDate;
  return headless::Replay(headless::Lines(script), options, app::RunProgram, "test.script");
}

IndexedImage Shot(const std::string& name) {
  IndexedImage image;
  EXPECT_TRUE(ReadIndexedPng(name, image)) << name;
  return image;
}

std::array<uint8_t, 3> Widened(int r, int g, int b) {
  auto w = [](int c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); };
  return {w(r), w(g), w(b)};
}

constexpr std::string_view kBannerPlain =
    "\u2500\u2500\u2500 quor application generator 12/02/96 by kestrim/quor\n"
    "\u2500\u2500\u2500 send comments to kestrim@quor.example.net\n\n";

class ProgramTest : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
};

TEST_F(ProgramTest, EscInTheMenuFadesAwayToTheBanner) {
  const auto result = RunScript("key Esc\n");
  EXPECT_EQ(result.status, 0);
  // 10 frames of title fade-in, 25 dissolve passes, 64 steps to black.
  EXPECT_EQ(result.frames, 99);
  EXPECT_EQ(result.waitedMs, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(headless::ConsoleText(), kBannerPlain);
  EXPECT_FALSE(headless::InGraphicsMode());
  EXPECT_EQ(form::Loop.ChosenRole, 0);
  EXPECT_TRUE(std::filesystem::is_empty(directory_.path()));
  for (int i = 1; i < 256; ++i) {
    uint8_t r, g, b;
    headless::PaletteEntry(static_cast<uint8_t>(i), r, g, b);
    ASSERT_EQ(r + g + b, 0) << i;
  }
}

TEST_F(ProgramTest, BannerColours) {
  RunScript("key Esc\n", true, true);
  EXPECT_EQ(headless::ConsoleText(),
            "\x1b[94m\u2500\x1b[34m\u2500\x1b[90m\u2500 qu\x1b[34mo\x1b[90mr application generator "
            "12\x1b[34m/\x1b[90m02\x1b[34m/\x1b[90m96 by kestrim\x1b[34m/\x1b[90mqu\x1b[34mo"
            "\x1b[90mr\n"
            "\x1b[94m\u2500\x1b[34m\u2500\x1b[90m\u2500 send comments to kestrim\x1b[34m@"
            "\x1b[90mquor\x1b[34m.\x1b[90mexample\x1b[34m.\x1b[90mnet\n\n");
}

TEST_F(ProgramTest, TitleScreenWithTheMenu) {
  const auto result = RunScript("shot title.png\nkey Esc\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  const IndexedImage shot = Shot("title.png");
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  EXPECT_EQ(shot.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(shot.bitDepth, 8);
  ASSERT_EQ(shot.palette.size(), 256u);
  // The fixed colours, the pointer's light blue and the lit copy of the ramp.
  EXPECT_EQ(shot.palette[255], Widened(63, 63, 63));
  EXPECT_EQ(shot.palette[253], Widened(5, 29, 53));
  EXPECT_EQ(shot.palette[254], Widened(0, 35, 63));
  EXPECT_EQ(shot.palette[15], Widened(20, 43, 63));
  EXPECT_EQ(shot.palette[248], Widened(10, 10, 41));
  EXPECT_EQ(shot.palette[251], Widened(20, 20, 20));
  EXPECT_EQ(shot.palette[124], Widened(0, 0, 31));

  // The title panel is lit, the backdrop around it is not.
  const uint8_t corner = shot.At(50, 150);
  EXPECT_GE(corner, 124 + 38);
  EXPECT_LE(corner, 124 + 89);
  EXPECT_GE(shot.At(49, 150), 38);
  EXPECT_LE(shot.At(49, 150), 89);
  // ARTIST's bar, with its name on it.
  EXPECT_EQ(shot.At(100, 74), 253);
  EXPECT_EQ(shot.At(215, 82), 253);
  EXPECT_EQ(shot.At(146, 76), 255);  // the A's top centre
  EXPECT_NE(shot.At(100, 83), 253);
  // "QUOR APPLICATION GENERATOR": the Q's top centre.
  EXPECT_EQ(shot.At(56, 56), 253);
  // "MOUSE DETECTED" below the panel, in light blue.
  EXPECT_EQ(shot.At(265, 194), 254);
  // The pointer's tip at (10, 10).
  EXPECT_EQ(shot.At(10, 10), 0);
  EXPECT_EQ(shot.At(11, 11), 15);
}

TEST_F(ProgramTest, WithoutAMouseTheTitleSaysSo) {
  const auto result = RunScript("mouse 150 85\nshot title.png\nkey Esc\n", false);
  EXPECT_EQ(result.status, 0);
  const IndexedImage shot = Shot("title.png");
  // "NO MOUSE DETECTED" at (0, 190): the N's top left.
  EXPECT_EQ(shot.At(5, 191), 254);
  EXPECT_NE(shot.At(265, 194), 254);
  // No pointer, and the pointer line changed nothing: ARTIST stays selected.
  EXPECT_NE(shot.At(10, 10), 0);
  EXPECT_EQ(shot.At(100, 74), 253);
}

TEST_F(ProgramTest, ScriptRunningOutCutsTheRunOff) {
  const auto result = RunScript("key Down\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.frames, 10);
  EXPECT_EQ(form::Loop.Selection, 2);
}

}  // namespace
