/*
 * Checks the highlighted copy of the palette, where entry 124 + v belongs to base entry v, and the
 * fades and region shifts built on it. For v from 1 to 127 the copies fill 125 to 251, so entries
 * 125 to 127 are both copies and sources, and the order of rewriting shows in the results. Fades
 * are measured in retraces counted by the headless machine.
 */
#include "vga/highlight.h"

#include <gtest/gtest.h>

#include "support/graphics_fixture.h"

namespace {

class HighlightTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // A blue ramp in steps of four entries: 1 to 3 are black, 124 has blue 31 and 128 has 32.
    for (int i = 1; i <= 128; ++i) {
      platform::SetPaletteEntry(static_cast<uint8_t>(i), 0, 0, static_cast<uint8_t>(i / 4));
    }
  }
};

TEST_F(HighlightTest, BrightenZeroMakesAnExactCopy) {
  vga::BrightenHighlight(0);
  for (int v = 1; v <= 127; ++v) EXPECT_EQ(Entry(124 + v), Entry(v)) << v;
}

TEST_F(HighlightTest, FadeInEndsTenAboveTheBase) {
  vga::BrightenHighlight(0);
  const long frames = headless::RetraceCount();
  vga::FadeInHighlight();
  EXPECT_EQ(headless::RetraceCount() - frames, 10);
  EXPECT_EQ(Entry(248), (Rgb{10, 10, 41}));  // copy of entry 124 (0, 0, 31)
  // Entry 1 is black, so its copy shows the raise of 10 alone. Entry 127, the copy of black entry
  // 3, also reaches 10, and 251 adds another 10 to that.
  EXPECT_EQ(Entry(125), (Rgb{10, 10, 10}));
  // Its source 127 was already rewritten in the same pass.
  EXPECT_EQ(Entry(251), (Rgb{20, 20, 20}));
  EXPECT_EQ(Entry(124), (Rgb{0, 0, 31}));
}

TEST_F(HighlightTest, FadeOutReturnsToTheBaseWithoutRaisingAnything) {
  vga::FadeInHighlight();
  // Entry 130 is the copy of entry 6, whose blue is 6 / 4 = 1. The fade must not lift it back to
  // that, which is why the loop below leaves out v 6.
  platform::SetPaletteEntry(130, 0, 0, 0);  // below its base (0, 0, 1)
  const long frames = headless::RetraceCount();
  vga::FadeOutHighlight(true);
  EXPECT_EQ(headless::RetraceCount() - frames, 64);
  EXPECT_EQ(Entry(130), (Rgb{0, 0, 0}));
  for (int v = 1; v <= 127; ++v) {
    if (v != 6) {
      EXPECT_EQ(Entry(124 + v), Entry(v)) << v;
    }
  }
}

TEST_F(HighlightTest, FadeToBlackLeavesEntryZeroAlone) {
  platform::SetPaletteEntry(0, 1, 2, 3);
  // 63 is the highest value of a VGA palette channel, so this entry has the longest way to black.
  platform::SetPaletteEntry(255, 63, 63, 63);
  const long frames = headless::RetraceCount();
  vga::FadeToBlack(true);
  EXPECT_EQ(headless::RetraceCount() - frames, 64);
  EXPECT_EQ(Entry(0), (Rgb{1, 2, 3}));
  for (int i = 1; i <= 255; ++i) EXPECT_EQ(Entry(i), (Rgb{0, 0, 0})) << i;
}

TEST_F(HighlightTest, RegionsShiftAndShiftBack) {
  // Values stay below 128, so adding 124 gives at most 251 and still fits a byte.
  for (int i = 0; i < 64000; ++i) vga::Screen()[i] = static_cast<uint8_t>(i % 128);
  vga::HighlightRegion(1);
  // Offset 16050 holds 50 and becomes 174. The two highlighted points and their neighbours at
  // columns 49 and 271 fix the region's left and right edges.
  EXPECT_EQ(Pixel(50, 50), (50 * 320 + 50) % 128 + 124);
  EXPECT_EQ(Pixel(270, 150), static_cast<uint8_t>((150 * 320 + 270) % 128 + 124));
  EXPECT_EQ(Pixel(49, 50), (50 * 320 + 49) % 128);
  EXPECT_EQ(Pixel(271, 150), (150 * 320 + 271) % 128);
  vga::UnhighlightRegion(1);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(vga::Screen()[i], i % 128);
}

TEST_F(HighlightTest, RestorePanelRepaintsOnlyTheFormArea) {
  for (int i = 0; i < 64000; ++i) {
    vga::BackBuffer()[i] = static_cast<uint8_t>(i % 100);
    // Restored pixels lie between 124 and 223, so 250 can only be a pixel that was left alone.
    vga::Screen()[i] = 250;
  }
  vga::RestorePanel();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = y >= 25 && y <= 190 && x >= 10 && x <= 309;
      ASSERT_EQ(Pixel(x, y), inside ? (y * 320 + x) % 100 + 124 : 250) << x << "," << y;
    }
  }
}

}  // namespace
