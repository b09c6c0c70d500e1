// The role menu, driven through whole runs of the program.
#include "app/role_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/driver.h"
#include "form/loop_variables.h"
#include "form/roles.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/scratch_directory.h"
#include "support/screen.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace {

using form::kRoleCount;
using form::RoleTable;
using headless::Lines;
using headless::Steps;

// The rows of the first role's bar top and the last role's bar bottom: the menu's span.
const int kFirstBarTop = RoleTable[1].y - 1;
const int kLastBarBottom = RoleTable[kRoleCount].y + 7;

std::string Pointer(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class RoleMenuTest : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
};

// Each run ends in the menu or with a role chosen; the form that follows a chosen role waits
// for input the steps do not give, so those runs are cut off there.
TEST_F(RoleMenuTest, TheRoleTheMenuEndsWith) {
  const struct {
    const char* why;
    Steps steps;
    int role;
    bool mouse = true;
  } cases[] = {
      {"Up from the first role wraps to the last", Lines("key Up\nkey Enter"), kRoleCount},
      {"and Down back to the first", Lines("key Up\nkey Down\nkey Enter"), 1},
      {"Down moves one role", Lines("key Down\nkey Down\nkey Down\nkey Down\nkey Enter"), 5},
      {"other keys change nothing, H and P included",
       Lines("key H\nkey P\nkey PgDn\nkey x\nkey Enter"), 1},
      {"Esc leaves the menu", Lines("key Esc"), 0},
      // The second byte of an extended key lands in LastKey, so 0 then 27 acts as Esc and 0
      // then 13 as Enter.
      {"an extended key ending in Esc", Steps().Add(headless::ExtendedKeyStep(27)), 0},
      {"an extended key ending in Enter", Steps().Add(headless::ExtendedKeyStep(13)), 1},
      {"the keyboard alone works without a mouse",
       Lines("mouse 150 103\nclick left\nkey Down\nkey Enter"), 2, false},
      {"moving off every bar keeps the last selection",
       Lines("mouse 150 85\nmouse 10 150\nkey Enter"), 2},
      {"a resting pointer outvotes the arrows", Lines("mouse 150 94\nkey Down\nkey Up\nkey Enter"),
       3},
      {"a left click takes the role", Lines("mouse 150 103\nclick left"), 4},
      {"so does a right click", Lines("mouse 215 119\nclick right"), 6},
      {"the middle button does nothing", Lines("mouse 150 103\nclick middle\nkey Esc"), 0},
      {"a click off the bars does nothing",
       Lines("mouse 20 20\nclick left\nmouse 99 75\nclick left\nkey Enter"), 1},
      {"a button held while moving onto a bar ends the menu there",
       Lines("mouse 20 20\npress left\nmouse 150 112"), 5},
      {"Esc wins over a held button", Lines("mouse 20 20\npress left\nkey Esc"), 0},
      {"the last bar's bottom left corner", Lines(Pointer(100, kLastBarBottom) + "click left"),
       kRoleCount},
      {"the first bar's top right corner", Lines(Pointer(215, kFirstBarTop) + "click left"), 1},
      {"one beyond the bars on the right and the left",
       Lines("mouse 216 110\nclick left\nmouse 99 110\nclick left\nkey Esc"), 0},
      {"one below the last bar and one above the first",
       Lines(Pointer(150, kLastBarBottom + 1) + "click left\n" + Pointer(150, kFirstBarTop - 1) +
             "click left\nkey Esc"),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    headless::ReplayOptions options;
    options.mouseInstalled = c.mouse;
    const auto result = headless::Replay(c.steps, options, app::RunProgram);
    EXPECT_EQ(form::Loop.ChosenRole, c.role);
    EXPECT_EQ(result.status, c.role == 0 ? 0 : headless::kCutOffStatus);
    EXPECT_EQ(result.left, 0);
  }
}

TEST_F(RoleMenuTest, MovingTheBarRepaintsBothBars) {
  // The run is cut off while the menu waits for more.
  const auto result = headless::Replay(Lines("key Down\n"), {}, app::RunProgram, "menu.script");
  ASSERT_EQ(result.status, 3);
  for (int16_t y = 74; y <= 82; ++y) {
    for (int16_t x = 100; x <= 215; ++x) {
      const uint8_t p = Pixel(x, y);
      if (p != 255) {
        ASSERT_EQ(p, static_cast<uint8_t>(vga::GetBackPixel(x, y) + vga::kHighlightShift))
            << x << "," << y;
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

}  // namespace
