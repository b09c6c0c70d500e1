/*
 * Exercises the mouse driver as a plain state object: calls change position, ranges, buttons,
 * visibility and masks, and CompositePointer draws the result over a pixel buffer. Horizontal
 * positions run from 0 to 639 over 320 pixels, so x is halved for drawing, while y maps one to
 * one. DriverReset succeeds only when StartMouseDriver was told a driver is present.
 */
#include "platform/pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pc/display_adapter.h"

namespace {

using platform::MouseDriver;

MouseDriver ResetDriver() {
  MouseDriver driver;
  platform::StartMouseDriver(driver, true);
  EXPECT_EQ(platform::DriverReset(driver), 0xFFFF);
  return driver;
}

struct Reading {
  uint16_t buttons, x, y;
};
// The starting values survive when no driver answers, which lets a test tell "not written" from a
// real zero.
Reading Read(const MouseDriver& driver) {
  Reading r{0xAAAA, 0xBBBB, 0xCCCC};
  platform::DriverGetState(driver, r.buttons, r.x, r.y);
  return r;
}

// Masks with the given first row, all else transparent.
void FirstRowMasks(MouseDriver& driver, uint16_t screen, uint16_t cursor, int16_t hotX = 0,
                   int16_t hotY = 0) {
  // The first 16 words are the screen mask and the last 16 the cursor mask, one word per row.
  // Screen bit 1 with cursor bit 0 leaves a pixel as it was.
  uint16_t masks[32];
  for (int i = 0; i < 16; ++i) masks[i] = 0xFFFF;
  for (int i = 16; i < 32; ++i) masks[i] = 0;
  masks[0] = screen;
  masks[16] = cursor;
  platform::DriverSetGraphicsCursor(driver, hotX, hotY, masks);
}

std::vector<uint8_t> Composite(const MouseDriver& driver, uint8_t background,
                               uint8_t mode = platform::kGraphicsMode) {
  std::vector<uint8_t> pixels(platform::kScreenBytes, background);
  platform::CompositePointer(driver, mode, pixels.data());
  return pixels;
}

int Pixel(const std::vector<uint8_t>& pixels, int x, int y) {
  // Rows lie one after another, 320 bytes each, so an x outside 0 to 319 would name a pixel of a
  // neighbouring row.
  return pixels[y * 320 + x];
}

TEST(MouseDriver, WithoutADriverNothingHasAnEffect) {
  MouseDriver driver;
  platform::StartMouseDriver(driver, false);
  // A copy taken before the calls is the reference, so the test does not depend on what the
  // starting values are.
  const MouseDriver before = driver;
  EXPECT_EQ(platform::DriverReset(driver), 0);
  platform::DriverShow(driver);
  platform::DriverShow(driver);
  platform::DriverSetXRange(driver, 10, 20);
  platform::DriverSetPosition(driver, 5, 5);
  platform::DriverMoveToPixel(driver, 100, 100);
  platform::DriverSetButton(driver, 0, true);
  EXPECT_EQ(driver.visibility, before.visibility);
  EXPECT_EQ(driver.x, before.x);
  EXPECT_EQ(driver.y, before.y);
  EXPECT_EQ(driver.minX, before.minX);
  EXPECT_EQ(driver.maxX, before.maxX);
  EXPECT_EQ(driver.buttons, before.buttons);
  EXPECT_EQ(std::memcmp(driver.masks, before.masks, sizeof driver.masks), 0);
  EXPECT_EQ(Composite(driver, 3), std::vector<uint8_t>(platform::kScreenBytes, 3));

  const Reading r = Read(driver);
  EXPECT_EQ(r.buttons, 0xAAAA);
  EXPECT_EQ(r.x, 0xBBBB);
  EXPECT_EQ(r.y, 0xCCCC);
}

TEST(MouseDriver, ResetCentresAndHidesAndKeepsHeldButtons) {
  MouseDriver driver;
  platform::StartMouseDriver(driver, true);
  // This range excludes the centre, so x can be 320 after the reset only if the reset also
  // restores the range.
  platform::DriverSetXRange(driver, 100, 110);
  platform::DriverSetButton(driver, 1, true);
  platform::DriverShow(driver);
  EXPECT_EQ(driver.visibility, 0);

  EXPECT_EQ(platform::DriverReset(driver), 0xFFFF);
  EXPECT_EQ(driver.visibility, -1);
  const Reading r = Read(driver);
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 100);
  // Button 1 is bit 1, value 2; the reset keeps it because the button is still held down.
  EXPECT_EQ(r.buttons, 2);
  // The ranges are the whole 640x200 driver area again.
  platform::DriverSetPosition(driver, -5, 500);
  EXPECT_EQ(Read(driver).x, 0);
  EXPECT_EQ(Read(driver).y, 199);
  platform::DriverSetPosition(driver, 900, -3);
  EXPECT_EQ(Read(driver).x, 639);
  EXPECT_EQ(Read(driver).y, 0);
}

TEST(MouseDriver, ShowIsCappedSoOneHideHidesAgain) {
  MouseDriver driver = ResetDriver();
  // Visibility starts at -1 and stops rising at 0, so extra shows are not saved up. Hides do add
  // up: after two of them one show reaches -1, which is still hidden.
  for (int i = 0; i < 4; ++i) platform::DriverShow(driver);
  EXPECT_EQ(driver.visibility, 0);
  platform::DriverHide(driver);
  platform::DriverHide(driver);
  EXPECT_EQ(driver.visibility, -2);
  platform::DriverShow(driver);
  EXPECT_EQ(driver.visibility, -1);
}

TEST(MouseDriver, PositionStaysInTheRangesOnSetAndOnEveryMove) {
  MouseDriver driver = ResetDriver();
  platform::DriverSetXRange(driver, 1, 637);
  platform::DriverSetYRange(driver, 197, 1);  // given the wrong way round
  platform::DriverSetPosition(driver, 0, 0);
  EXPECT_EQ(Read(driver).x, 1);
  EXPECT_EQ(Read(driver).y, 1);

  // Pixel 319 doubles to 638 and is held at 637, and row 199 is held at 197.
  platform::DriverMoveToPixel(driver, 319, 199);
  EXPECT_EQ(Read(driver).x, 637);
  EXPECT_EQ(Read(driver).y, 197);
  platform::DriverMoveToPixel(driver, 100, 50);
  EXPECT_EQ(Read(driver).x, 200);
  EXPECT_EQ(Read(driver).y, 50);

  // A narrower range pulls the pointer in at once.
  platform::DriverSetXRange(driver, 300, 400);
  platform::DriverSetYRange(driver, 60, 70);
  EXPECT_EQ(Read(driver).x, 300);
  EXPECT_EQ(Read(driver).y, 60);
}

TEST(MouseDriver, ButtonBitsCombine) {
  MouseDriver driver = ResetDriver();
  platform::DriverSetButton(driver, 0, true);
  platform::DriverSetButton(driver, 2, true);
  EXPECT_EQ(Read(driver).buttons, 5);
  platform::DriverSetButton(driver, 0, false);
  // An unknown button number leaves the bits alone: 1 + 4 = 5, less button 0, stays 4.
  platform::DriverSetButton(driver, 7, true);  // no such button
  EXPECT_EQ(Read(driver).buttons, 4);
}

TEST(MouseDriver, MaskBitsGiveBlackLightPixelOrInvertedPixel) {
  MouseDriver driver = ResetDriver();
  platform::DriverShow(driver);
  platform::DriverSetPosition(driver, 20, 10);  // Screen pixel (10, 10)
  // Columns 0..3: screen/cursor bits 0/0, 0/1, 1/0, 1/1.
  FirstRowMasks(driver, 0x3FFF, 0x5000);
  const std::vector<uint8_t> pixels = Composite(driver, 0x2A);
  EXPECT_EQ(Pixel(pixels, 10, 10), 0);
  EXPECT_EQ(Pixel(pixels, 11, 10), 15);
  EXPECT_EQ(Pixel(pixels, 12, 10), 0x2A);
  EXPECT_EQ(Pixel(pixels, 13, 10), 0x2A ^ 15);
  EXPECT_EQ(Pixel(pixels, 9, 10), 0x2A);
  EXPECT_EQ(Pixel(pixels, 10, 11), 0x2A);
}

TEST(MouseDriver, HotSpotShiftsThePointerAndEdgesClipIt) {
  MouseDriver driver = ResetDriver();
  platform::DriverShow(driver);
  // A solid light row of 16 pixels.
  FirstRowMasks(driver, 0x0000, 0xFFFF, 3, 0);
  platform::DriverSetPosition(driver, 0, 5);
  std::vector<uint8_t> pixels = Composite(driver, 7);
  // Columns -3..12 of row 5: the three off the left edge do not wrap onto row 4.
  for (int x = 0; x <= 12; ++x) EXPECT_EQ(Pixel(pixels, x, 5), 15) << x;
  EXPECT_EQ(Pixel(pixels, 13, 5), 7);
  // Without clipping, column -3 of row 5 would land at 5 * 320 - 3 = 1597, which is this pixel,
  // (317, 4).
  EXPECT_EQ(Pixel(pixels, 317, 4), 7);
  EXPECT_EQ(Pixel(pixels, 319, 4), 7);

  FirstRowMasks(driver, 0x0000, 0xFFFF, 0, 0);
  // The row would reach column 330, so eleven pixels are cut off. Row 199 is the last, and drawing
  // them would write beyond the buffer.
  platform::DriverSetPosition(driver, 630, 199);  // Screen (315, 199)
  pixels = Composite(driver, 7);
  for (int x = 315; x < 320; ++x) EXPECT_EQ(Pixel(pixels, x, 199), 15);
  EXPECT_EQ(Pixel(pixels, 314, 199), 7);
  EXPECT_EQ(Pixel(pixels, 0, 0), 7);  // nothing wrapped onto the next row, or past the end
}

TEST(MouseDriver, PointerIsDrawnOnlyWhenShownInTheGraphicsMode) {
  MouseDriver driver = ResetDriver();
  FirstRowMasks(driver, 0x0000, 0xFFFF);
  const std::vector<uint8_t> untouched(platform::kScreenBytes, 3);
  EXPECT_EQ(Composite(driver, 3), untouched);  // hidden after the reset
  platform::DriverShow(driver);
  // The pointer is shown by now, so the mode alone keeps it from being drawn.
  EXPECT_EQ(Composite(driver, 3, platform::kTextMode), untouched);
  EXPECT_NE(Composite(driver, 3), untouched);
}

}  // namespace
