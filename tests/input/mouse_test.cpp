/*
 * Drives the mouse calls against the headless machine and checks what comes back through
 * MouseState, the pointer's visibility count and a captured frame. Each test starts from a reset,
 * then injects button changes or pointer moves on the machine's side and reads them through the
 * input calls. A second fixture starts the machine without a mouse, to pin down what the same
 * calls do then.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include "support/graphics_fixture.h"
#include "support/steps.h"

namespace {

class MouseTest : public GraphicsTest {};

TEST_F(MouseTest, ShowIsCappedSoOneHideHides) {
  ASSERT_TRUE(input::MouseReset());
  EXPECT_EQ(headless::Pointer().visibility, -1);
  input::MouseShow();
  input::MouseShow();
  input::MouseShow();
  EXPECT_EQ(headless::Pointer().visibility, 0);
  input::MouseHide();
  EXPECT_EQ(headless::Pointer().visibility, -1);
}

// Both routes into the range are tried: a pointer move to (0, 199) reads back as (1, 197), and a
// set position of 900 stops at 637. Machine button 2 is the middle one, so left and middle are
// down while right stays 0.
TEST_F(MouseTest, ButtonsAndPositionWithinTheRanges) {
  ASSERT_TRUE(input::MouseReset());
  input::MouseSetXRange(1, 637);
  input::MouseSetYRange(1, 197);
  input::MouseState state{};
  headless::SetButton(0, true);
  headless::SetButton(2, true);
  headless::MovePointer(0, 199);
  input::MouseGetState(state);
  EXPECT_EQ(state.left, 1);
  EXPECT_EQ(state.right, 0);
  EXPECT_EQ(state.middle, 1);
  EXPECT_EQ(state.x, 1);
  EXPECT_EQ(state.y, 197);
  headless::MovePointer(319, 0);
  input::MouseSetPosition(900, 10);
  input::MouseGetState(state);
  EXPECT_EQ(state.x, 637);
  EXPECT_EQ(state.y, 10);
}

class NoMouseTest : public GraphicsTest {
 protected:
  headless::MachineOptions Options() override {
    headless::MachineOptions options;
    options.mouseInstalled = false;
    return options;
  }
};

TEST_F(NoMouseTest, WithoutADriverNothingMovesAndNoButtonIsReported) {
  EXPECT_FALSE(input::MouseReset());
  input::MouseSetPosition(20, 10);
  input::MouseShow();
  input::MouseState state{1, 1, 1, 0, 0};
  // The second read finds nothing new either, so there the program waits: the pointer moves
  // meanwhile, which without a driver changes nothing.
  const bool ended = RunStepsToTheirEnd(
      "the reads", headless::Steps().Add(headless::MouseStep(150, 100)), [&state] {
        input::MouseGetState(state);
        EXPECT_EQ(state.left + state.right + state.middle, 0);
        EXPECT_EQ(state.x, 0);
        EXPECT_EQ(state.y, 0);
        // Marks x so the second read shows that the position is left untouched, not written as 0.
        state.x = 44;
        input::MouseGetState(state);
        return 0;
      });
  EXPECT_TRUE(ended);
  EXPECT_EQ(state.x, 44);
  EXPECT_EQ(state.y, 0);
}

TEST_F(MouseTest, DefaultCursorIsTheArrow) {
  input::MouseReset();
  input::SetDefaultCursor();
  // Mouse x counts two units to a screen pixel here, y one: (20, 10) puts the tip at pixel (10,
  // 10).
  input::MouseSetPosition(20, 10);
  input::MouseShow();
  for (int i = 0; i < 64000; ++i) vga::Screen()[i] = 0x21;
  headless::Frame frame;
  headless::CaptureFrame(frame);
  auto at = [&](int x, int y) { return frame.pixels[y * 320 + x]; };
  // The tip is at screen (10, 10): row 1 is B W B B, row 5 is B B B W B B.
  EXPECT_EQ(at(10, 10), 0);
  EXPECT_EQ(at(11, 11), 15);
  EXPECT_EQ(at(12, 11), 0);
  EXPECT_EQ(at(14, 11), 0x21);
  EXPECT_EQ(at(13, 15), 15);
  EXPECT_EQ(at(13, 16), 0);
  EXPECT_EQ(at(10, 16), 0x21);
  // The Screen itself never holds the pointer.
  EXPECT_EQ(Pixel(10, 10), 0x21);
}

}  // namespace
