/*
 * Pins the cloud backdrop to known values, from the first random draws through filling and
 * blurring to plotting into the back buffer. The grid holds 160 columns of 100 cells, one column
 * after the other, and each cell covers a 2 by 2 block of the 320 by 200 buffer. The expected
 * numbers hold only for a random sequence that starts from its reset state.
 */
#include "vga/cloud.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/graphics_fixture.h"

namespace {

class CloudTest : public GraphicsTest {};

int Cell(int c, int r) {
  return vga::Cloud.CloudGrid[c * 100 + r];
}

TEST_F(CloudTest, FirstDrawsAfterStart) {
  const int expected[] = {0, 4, 110, 25, 34, 85};
  for (int e : expected) EXPECT_EQ(vga::BackdropRandom(128), e);
}

TEST_F(CloudTest, StartUpBackdropCheckValues) {
  vga::FillCloud(128);
  EXPECT_EQ(Cell(0, 0), 0);
  // 110 is the third draw, so the fill runs along c first, although c is the slow index in memory.
  EXPECT_EQ(Cell(2, 0), 110);  // drawn row by row
  for (int pass = 0; pass < 3; ++pass) vga::BlurCloud();
  long sum = 0;
  int low = 255, high = 0;
  for (uint8_t v : vga::Cloud.CloudGrid) {
    sum += v;
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  EXPECT_EQ(sum, 972035);
  EXPECT_EQ(low, 38);
  EXPECT_EQ(high, 89);
  EXPECT_EQ(Cell(0, 0), 59);
  EXPECT_EQ(Cell(80, 50), 75);
  EXPECT_EQ(Cell(158, 99), 58);
}

TEST_F(CloudTest, EdgeColumnsCopyTheirNeighbours) {
  vga::FillCloud(128);
  for (int pass = 0; pass < 5; ++pass) {
    vga::BlurCloud();
    for (int r = 0; r < 100; ++r) {
      ASSERT_EQ(Cell(0, r), Cell(1, r));
      ASSERT_EQ(Cell(159, r), Cell(158, r));
    }
  }
}

TEST_F(CloudTest, SameBackdropOnEveryRunAndPlottedAsBlocks) {
  vga::FillCloud(128);
  vga::BlurCloud();
  uint8_t first[16000];
  std::memcpy(first, vga::Cloud.CloudGrid, sizeof first);
  // Puts the random sequence back at its start, so that the second fill draws the same values.
  vga::ResetCloudState();
  vga::FillCloud(128);
  vga::BlurCloud();
  EXPECT_EQ(std::memcmp(first, vga::Cloud.CloudGrid, sizeof first), 0);

  vga::PlotCloud(vga::BackBuffer());
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(vga::GetBackPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                Cell(x / 2, y / 2));
    }
  }
}

}  // namespace
