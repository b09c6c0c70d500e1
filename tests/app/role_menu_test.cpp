// The role menu, driven through whole runs of the program.
#include "app/role_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/driver.h"
#include "form/loop_variables.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/scratch_directory.h"
#include "vga/frame_buffer.h"

namespace {

class RoleMenuTest : public ::testing::Test {
 protected:
  // Runs the script and returns the role the menu ended with. The form that follows a chosen
  // role waits for input the script does not give, so those runs are cut off there.
  int ChosenRole(std::string_view script, bool mouse = true) {
    headless::ReplayOptions options;
    options.mouseInstalled = mouse;
    result = headless::Replay(script, "menu.script", options, app::RunProgram);
    return form::Loop.ChosenRole;
  }
  static uint8_t Pixel(int x, int y) { return headless::ScreenPixels()[y * 320 + x]; }

  ScratchDirectory directory;
  headless::ReplayResult result{};
};

TEST_F(RoleMenuTest, KeysMoveTheBarAroundTheEnds) {
  EXPECT_EQ(ChosenRole("key Up\nkey Enter\n"), 6);
  EXPECT_EQ(ChosenRole("key Up\nkey Down\nkey Enter\n"), 1);
  EXPECT_EQ(ChosenRole("key Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"), 5);
  // Keys other than Up, Down, Enter and Esc change nothing, H and P included.
  EXPECT_EQ(ChosenRole("key H\nkey P\nkey PgDn\nkey x\nkey Enter\n"), 1);
  EXPECT_EQ(ChosenRole("key Esc\n"), 0);
  EXPECT_EQ(result.status, 0);
}

TEST_F(RoleMenuTest, TheKeyboardAloneWorksWithoutAMouse) {
  EXPECT_EQ(ChosenRole("mouse 150 103\nclick left\nkey Down\nkey Enter\n", false), 2);
}

TEST_F(RoleMenuTest, PointerSelectsByHoveringAndConfirmsByClicking) {
  // Moving off every bar keeps the last selection.
  EXPECT_EQ(ChosenRole("mouse 150 85\nmouse 10 150\nkey Enter\n"), 2);
  // A resting pointer outvotes the arrows.
  EXPECT_EQ(ChosenRole("mouse 150 94\nkey Down\nkey Up\nkey Enter\n"), 3);
  EXPECT_EQ(ChosenRole("mouse 150 103\nclick left\n"), 4);
  EXPECT_EQ(ChosenRole("mouse 215 119\nclick right\n"), 6);
  // The middle button does nothing; a click off the bars does nothing.
  EXPECT_EQ(ChosenRole("mouse 150 103\nclick middle\nkey Esc\n"), 0);
  EXPECT_EQ(ChosenRole("mouse 20 20\nclick left\nmouse 99 75\nclick left\nkey Enter\n"), 1);
  // Holding a button while moving onto a bar ends the menu there.
  EXPECT_EQ(ChosenRole("mouse 20 20\npress left\nmouse 150 112\n"), 5);
  // Esc wins over a held button.
  EXPECT_EQ(ChosenRole("mouse 20 20\npress left\nkey Esc\n"), 0);
  EXPECT_EQ(result.status, 0);
}

TEST_F(RoleMenuTest, TheBarEdgesAreExactlyTheHitArea) {
  EXPECT_EQ(ChosenRole("mouse 100 127\nclick left\n"), 6);
  EXPECT_EQ(ChosenRole("mouse 215 74\nclick left\n"), 1);
  EXPECT_EQ(ChosenRole("mouse 216 110\nclick left\nmouse 99 110\nclick left\nkey Esc\n"), 0);
  EXPECT_EQ(ChosenRole("mouse 150 128\nclick left\nmouse 150 73\nclick left\nkey Esc\n"), 0);
}

TEST_F(RoleMenuTest, MovingTheBarRepaintsBothBars) {
  // The run is cut off while the menu waits for more.
  ChosenRole("key Down\n");
  ASSERT_EQ(result.status, 3);
  for (int16_t y = 74; y <= 82; ++y) {
    for (int16_t x = 100; x <= 215; ++x) {
      const uint8_t p = Pixel(x, y);
      if (p != 255) {
        ASSERT_EQ(p, static_cast<uint8_t>(vga::GetBackPixel(x, y) + 124)) << x << "," << y;
      }
    }
  }
  int names = 0;
  for (int y = 83; y <= 91; ++y) {
    for (int x = 100; x <= 215; ++x) {
      ASSERT_TRUE(Pixel(x, y) == 253 || Pixel(x, y) == 255);
      names += Pixel(x, y) == 255;
    }
  }
  EXPECT_GT(names, 20);
  // ARTIST is still drawn in white on the lit backdrop: the A's top centre.
  EXPECT_EQ(Pixel(146, 76), 255);
}

// The second byte of an extended key lands in LastKey, so 0 then 27 acts as Esc and 0 then
// 13 as Enter.
TEST_F(RoleMenuTest, ExtendedKeysEndingInEscOrEnter) {
  for (uint8_t code : {27, 13}) {
    headless::StartMachine({});
    bool given = false;
    headless::SetWaitHandler([&] {
      if (given) return false;
      given = true;
      return headless::TypeExtendedKey(code);
    });
    try {
      app::RunProgram();
    } catch (const headless::RunCutOff&) {
    }
    EXPECT_EQ(form::Loop.ChosenRole, code == 27 ? 0 : 1);
  }
}

}  // namespace
