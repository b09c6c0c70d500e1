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
