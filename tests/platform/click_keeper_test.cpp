#include "platform/common/click_keeper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ClickKeeper;
using platform::MouseDriver;

// What happens between a click whose press and release came together and the next mouse read.
struct Step {
  enum Kind { kBusy, kWait } kind;
  int milliseconds;
};

struct Case {
  const char* what;
  std::vector<Step> before;
  bool readSeesThePress;
};

// Runs the machine's side of one click: both events at 0 ms, then the steps, each followed by
// the take of input that lets held releases go; then the program's mouse read.
uint16_t ButtonsAtTheRead(const std::vector<Step>& steps) {
  MouseDriver driver;
  platform::StartMouseDriver(driver, true);
  platform::DriverReset(driver);
  ClickKeeper keeper;
  platform::ResetClickKeeper(keeper);
  int64_t now = 1000;
  platform::KeepButton(keeper, driver, 0, true, now);
  platform::KeepButton(keeper, driver, 0, false, now);
  for (const Step& step : steps) {
    if (step.kind == Step::kWait) platform::ProgramWaits(keeper);
    now += step.milliseconds;
    platform::LetHeldReleasesGo(keeper, driver, now);
  }
  uint16_t buttons = 0, x = 0, y = 0;
  platform::DriverGetState(driver, buttons, x, y);
  platform::PressesSeen(keeper);
  // The read has seen the press: the release is let go at the next take of input.
  platform::LetHeldReleasesGo(keeper, driver, now);
  uint16_t after = 0xFF;
  platform::DriverGetState(driver, after, x, y);
  EXPECT_EQ(after, 0) << "the button stayed down after the read";
  return buttons;
}

TEST(ClickKeeper, AClickCountsWhenTheProgramLooksForItAndIsDroppedWhenItDoesNot) {
  const Case cases[] = {
      {"read at once", {}, true},
      {"read after a short busy moment", {{Step::kBusy, 40}}, true},
      // The pages wait in their key test and read the mouse after it, however long it took.
      {"read after one long wait", {{Step::kBusy, 5}, {Step::kWait, 100}}, true},
      {"read after one wait and a busy moment", {{Step::kWait, 100}, {Step::kBusy, 60}}, true},
      // The line editor waits on keys only: the click was not for it.
      {"read after two waits", {{Step::kWait, 100}, {Step::kWait, 100}}, false},
      {"read after two short waits", {{Step::kWait, 1}, {Step::kWait, 1}}, false},
      // A fade reads no input at all.
      {"read after a fade's busy time", {{Step::kBusy, 30}, {Step::kBusy, 30}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ButtonsAtTheRead(c.before), c.readSeesThePress ? 1 : 0);
  }
}

TEST(ClickKeeper, AReleaseAloneAndAPressHeldDownReachTheDriverAtOnce) {
  MouseDriver driver;
  platform::StartMouseDriver(driver, true);
  platform::DriverReset(driver);
  ClickKeeper keeper;
  platform::ResetClickKeeper(keeper);
  uint16_t buttons = 0, x = 0, y = 0;
  platform::KeepButton(keeper, driver, 1, true, 0);
  platform::DriverGetState(driver, buttons, x, y);
  platform::PressesSeen(keeper);
  EXPECT_EQ(buttons, 2);
  // Its press was seen: nothing holds the release back.
  platform::KeepButton(keeper, driver, 1, false, 10);
  platform::DriverGetState(driver, buttons, x, y);
  EXPECT_EQ(buttons, 0);
}

}  // namespace

namespace {

// A tap: the finger lifts right after it touched. The pointer leaves the picture only with the
// release, after the read that sees the press where the finger was.
TEST(ClickKeeper, ALiftedFingerTakesThePointerAwayWithItsRelease) {
  MouseDriver driver;
  platform::StartMouseDriver(driver, true);
  platform::DriverReset(driver);
  platform::DriverSetXRange(driver, 1, 637);
  platform::DriverSetYRange(driver, 1, 197);
  ClickKeeper keeper;
  platform::ResetClickKeeper(keeper);
  platform::DriverMoveToPixel(driver, 150, 60);
  platform::KeepButton(keeper, driver, 0, true, 1000);
  platform::KeepButton(keeper, driver, 0, false, 1000);
  platform::KeepPointerAway(keeper, driver);
  platform::LetHeldReleasesGo(keeper, driver, 1001);
  EXPECT_EQ(driver.buttons, 1);
  EXPECT_EQ(driver.x, 300);
  EXPECT_FALSE(driver.away);

  platform::PressesSeen(keeper);
  platform::LetHeldReleasesGo(keeper, driver, 1002);
  EXPECT_EQ(driver.buttons, 0);
  EXPECT_EQ(driver.x, 1);
  EXPECT_EQ(driver.y, 1);
  EXPECT_TRUE(driver.away);

  // Touching again brings it back; with nothing held, a lift takes it away at once.
  platform::DriverMoveToPixel(driver, 20, 30);
  EXPECT_FALSE(driver.away);
  platform::KeepPointerAway(keeper, driver);
  EXPECT_TRUE(driver.away);
}

}  // namespace
