/*
 * Checks line drawing and clipping, single pixels, buffer copies, the palette and a failing back
 * buffer allocation, on buffers of 320 by 200 bytes with one byte per pixel. The line tests go
 * through Line, which gathers the drawn pixels in a set, so that results compare equal whatever
 * the order of plotting.
 */
#include "vga/frame_buffer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "runtime/run_time_error.h"
#include "support/graphics_fixture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Draws into a cleared Screen and returns every pixel that changed.
Points Line(int x1, int y1, int x2, int y2) {
  uint8_t* screen = vga::Screen();
  for (int i = 0; i < vga::kBufferBytes; ++i) screen[i] = 0;
  vga::DrawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                static_cast<int16_t>(y2), 7, screen);
  Points set;
  for (int i = 0; i < vga::kBufferBytes; ++i) {
    // Offset i is y * 320 + x, so offset 1601 becomes the point (1, 5).
    if (screen[i] == 7) set.insert({i % 320, i / 320});
  }
  return set;
}

class FrameBufferTest : public GraphicsTest {};

TEST_F(FrameBufferTest, LinesSetExactlyTheirPixels) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  };
  // The minor coordinate is rounded to the nearest pixel, with halves going up: (0,0)-(4,2) has y
  // 0.5 at x 1, which gives 1, and 1.5 at x 3, which gives 2.
  const std::vector<Case> cases = {
      {3, 4, 3, 4, {{3, 4}}},
      {400, 4, 400, 4, {}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {5, 0, 0, 2, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}},
      {-10, 5, 5, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {7, 198, 7, 260, {{7, 198}, {7, 199}}},
      {0, 200, 50, 200, {}},
      {0, -1, 50, -1, {}},
      {-30, -30, -1, -5, {}},
      // Exactly 45 degrees steps along x.
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      // Steep: the major axis is y.
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Line(c.x1, c.y1, c.x2, c.y2), c.expected)
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
  }
  // Of the columns 300 to 400 only 300 to 319 are on the buffer, which makes 20. The set sorts by
  // x first, so its first and last points are the ends of the line.
  Points right = Line(300, 50, 400, 50);
  EXPECT_EQ(right.size(), 20u);
  EXPECT_EQ(*right.begin(), std::make_pair(300, 50));
  EXPECT_EQ(*right.rbegin(), std::make_pair(319, 50));
}

TEST_F(FrameBufferTest, ExchangedEndPointsGiveTheSameLine) {
  // Shallow lines going down and up, a steep one and one that starts left of the buffer. Rounding
  // that depended on the direction of drawing would show where a line passes halfway between two
  // pixels.
  const int lines[][4] = {{0, 0, 37, 11}, {5, 190, 300, 3}, {10, 10, 13, 150}, {-40, 7, 330, 180}};
  for (const auto& l : lines) {
    EXPECT_EQ(Line(l[0], l[1], l[2], l[3]), Line(l[2], l[3], l[0], l[1]));
  }
}

// A line that runs partly off the buffer keeps exactly the pixels the whole line has on it:
// the same line moved fully onto the buffer shows them all.
TEST_F(FrameBufferTest, ClippedLinesKeepTheirPixelsOnTheBuffer) {
  // Each line with a shift that moves it wholly onto the buffer.
  const int lines[][6] = {
      {-50, -20, 100, 60, 50, 20}, {-7, 150, 40, 230, 7, -31}, {250, -90, 340, 30, -21, 90}};
  for (const auto& l : lines) {
    const Points clipped = Line(l[0], l[1], l[2], l[3]);
    // Two empty sets would compare equal and prove nothing.
    ASSERT_FALSE(clipped.empty());
    Points onBuffer;
    for (auto p : Line(l[0] + l[4], l[1] + l[5], l[2] + l[4], l[3] + l[5])) {
      // Undoes the shift before the bounds test: the first line's end is drawn at (150, 80) and
      // goes back to (100, 60).
      const int x = p.first - l[4], y = p.second - l[5];
      if (x >= 0 && x < 320 && y >= 0 && y < 200) onBuffer.insert({x, y});
    }
    EXPECT_EQ(clipped, onBuffer) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
  }
}

TEST_F(FrameBufferTest, PixelsAndCopies) {
  vga::PutPixel(319, 199, 201);
  EXPECT_EQ(vga::GetScreenPixel(319, 199), 201);
  EXPECT_EQ(Pixel(319, 199), 201);
  // Off the buffer nothing is written and reads give 0.
  vga::PutPixel(320, 0, 9);
  vga::PutPixel(-1, 5, 9);
  // Without a check on x, the write to (320, 0) would land at offset 320, which is this pixel.
  EXPECT_EQ(Pixel(0, 1), 0);
  EXPECT_EQ(vga::GetScreenPixel(0, 200), 0);

  // The bytes step by 7 modulo 256 and repeat only after 256 pixels, so a copy displaced by one
  // pixel or one row would not match.
  for (int i = 0; i < vga::kBufferBytes; ++i) vga::BackBuffer()[i] = static_cast<uint8_t>(i * 7);
  vga::PutBufferPixel(10, 20, 99, vga::BackBuffer());
  EXPECT_EQ(vga::GetBackPixel(10, 20), 99);
  vga::CopyBuffer(vga::BackBuffer(), vga::Screen());
  for (int16_t y = 0; y < 200; y += 7) {
    for (int16_t x = 0; x < 320; x += 3)
      ASSERT_EQ(vga::GetScreenPixel(x, y), vga::GetBackPixel(x, y));
  }
  EXPECT_EQ(vga::Frames.RowOffsets[199], 199 * 320);
}

TEST_F(FrameBufferTest, PaletteReadsBackWhatWasWritten) {
  platform::SetPaletteEntry(77, 1, 2, 63);
  EXPECT_EQ(Entry(77), (Rgb{1, 2, 63}));
  EXPECT_EQ(Entry(0), (Rgb{0, 0, 0}));
}

TEST_F(FrameBufferTest, BackBufferThatCannotBeObtainedStopsTheProgram) {
  // The fixture has already allocated the back buffer, so it is given back before the next
  // allocation is made to fail.
  vga::FreeBackBuffer();
  headless::FailNextAllocation();
  try {
    vga::AllocBackBuffer();
    FAIL() << "no run-time error";
  } catch (const runtime::RunTimeError& error) {
    EXPECT_EQ(error.code, 203);
  }
}

}  // namespace
