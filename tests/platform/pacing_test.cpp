// The waits of a real-time machine, on a machine of the test's own: a clock that moves only when
// the machine sleeps, a frame that changes when the test says so, and events that come when the
// test has them come. The program's side is the real one: its key test, key read and mouse read,
// its retrace waits and pauses.
#include "platform/pacing/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/session/session.h"

namespace {

constexpr int64_t kSecond = 1'000'000;  // the fake clock counts microseconds
constexpr int64_t kMs = 1000;

struct Sleep {
  int64_t from, until;
  bool wakeOnInput;
};

struct FakeMachine {
  int64_t now;
  bool frameChanged;
  bool takesInput;
  std::vector<int64_t> presents;
  std::vector<Sleep> sleeps;
  std::vector<bool> waitsBegun;  // whether everything was shown
  int retraces;
  // The next event from the device: when it comes and what it does.
  std::optional<std::pair<int64_t, std::function<void()>>> event;
};
FakeMachine Fake;

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    Fake = {};
    Fake.now = 5 * kSecond;
    Fake.takesInput = true;
    platform::StartPc(true, nullptr, false);
    platform::StartSession();
    platform::DriverReset(platform::Pc.mouse);
    platform::StartPacing(Fake.now, kSecond);
  }

  // Retrace n after the one the test starts in.
  static int64_t Retrace(int64_t n) { return platform::RetraceTime(platform::Pacing.grid, n); }
};

// A key from the device, as the machines hand it over.
void Type(uint8_t character) {
  platform::DeviceKey({platform::BiosKeystroke::kCharacter, character});
}

// The program's wait as its screens make it: a key test that finds nothing, twice.
void ProgramWaitsOnce() {
  platform::KeyPressed();
  platform::KeyPressed();
}

TEST_F(Pacing, AWaitWithNothingPutOffSleepsUntilAnEventWithNoDeadline) {
  Fake.frameChanged = true;
  Fake.event = {{Fake.now + 3600 * kSecond, [] { Type('a'); }}};
  ProgramWaitsOnce();
  ASSERT_EQ(Fake.sleeps.size(), 1u);
  EXPECT_EQ(Fake.sleeps[0].until, platform::kNoDeadline);
  EXPECT_TRUE(Fake.sleeps[0].wakeOnInput);
  EXPECT_EQ(Fake.waitsBegun, std::vector<bool>{true});
  // What the program drew was on the device before the sleep.
  ASSERT_EQ(Fake.presents.size(), 1u);
  EXPECT_EQ(Fake.presents[0], 5 * kSecond);
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 'a');
}

TEST_F(Pacing, AFrameTooSoonForItsRetraceEndsTheSleepAtTheNextRetrace) {
  Fake.frameChanged = true;
  platform::ShowFrame();
  ASSERT_EQ(Fake.presents.size(), 1u);
  Fake.frameChanged = true;  // drawn again within the same retrace
  Fake.event = {{Retrace(1) + kSecond, [] { Type('b'); }}};
  ProgramWaitsOnce();
  ASSERT_EQ(Fake.sleeps.size(), 2u);
  EXPECT_EQ(Fake.sleeps[0].until, Retrace(1));
  ASSERT_EQ(Fake.presents.size(), 2u);
  EXPECT_EQ(Fake.presents[1], Retrace(1));
  // The wait goes on until the key comes, with nothing put off any more.
  EXPECT_EQ(Fake.waitsBegun, (std::vector<bool>{false, true}));
  EXPECT_EQ(Fake.sleeps[1].until, platform::kNoDeadline);
}

// Input the device handed over together is taken one piece a wait (platform/session/
// input_queue.h): a wait with a piece still queued does not sleep on it.
TEST_F(Pacing, InputStillQueuedIsTakenAtTheNextWaitWithoutASleep) {
  Fake.event = {{Fake.now + kSecond, [] {
                   platform::DeviceButton(0, true);
                   platform::DeviceButton(0, false);
                 }}};
  ProgramWaitsOnce();
  ASSERT_EQ(Fake.sleeps.size(), 1u);
  EXPECT_EQ(platform::Pc.mouse.buttons, 1);
  // The wait after the press shows the button down, and the one after it has the release.
  ProgramWaitsOnce();
  EXPECT_EQ(platform::Pc.mouse.buttons, 1);
  ProgramWaitsOnce();
  EXPECT_EQ(platform::Pc.mouse.buttons, 0);
  EXPECT_EQ(Fake.sleeps.size(), 1u);
}

// The PC's polling program saw a held button on every pass: with one down, a wait that nothing
// comes to ends after a while.
TEST_F(Pacing, WithAButtonHeldDownAWaitEndsAfterAWhileWithNothing) {
  platform::DriverSetButton(platform::Pc.mouse, 0, true);
  const int64_t start = Fake.now;
  ProgramWaitsOnce();
  ASSERT_EQ(Fake.sleeps.size(), 1u);
  EXPECT_EQ(Fake.sleeps[0].until, start + 100 * kMs);
  EXPECT_TRUE(Fake.sleeps[0].wakeOnInput);
}

TEST_F(Pacing, AfterTheTextModeAWaitSleepsOneRetraceAndAKeyReadIsEsc) {
  Fake.takesInput = false;
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);
  ASSERT_EQ(Fake.sleeps.size(), 1u);
  EXPECT_EQ(Fake.sleeps[0].until, Retrace(1));
  EXPECT_FALSE(Fake.sleeps[0].wakeOnInput);
}

TEST_F(Pacing, RetraceWaitsKeepTheGridHoweverLateEachOneIsAnswered) {
  Fake.now += 3 * kMs;
  for (int i = 0; i < 64; ++i) {
    platform::WaitRetrace();
    Fake.now += 2 * kMs;  // the program's work between two retraces
  }
  EXPECT_EQ(Fake.retraces, 64);
  ASSERT_EQ(Fake.sleeps.size(), 64u);
  EXPECT_EQ(Fake.sleeps.front().until, Retrace(1));
  EXPECT_EQ(Fake.sleeps.back().until, Retrace(64));
  for (const Sleep& sleep : Fake.sleeps) EXPECT_FALSE(sleep.wakeOnInput);
}

TEST_F(Pacing, ARetraceWaitShowsAFrameDrawnBeforeItAtOnceWhenItsRetraceShowedNone) {
  Fake.now += 3 * kMs;
  Fake.frameChanged = true;  // the run's first picture, before its first retrace
  platform::WaitRetrace();
  ASSERT_EQ(Fake.presents.size(), 1u);
  EXPECT_EQ(Fake.presents[0], 5 * kSecond + 3 * kMs);
  // A fade: each step is drawn right after a retrace and shown then, one a retrace.
  for (int step = 0; step < 3; ++step) {
    Fake.frameChanged = true;
    platform::WaitRetrace();
  }
  ASSERT_EQ(Fake.presents.size(), 4u);
  EXPECT_EQ(Fake.presents[1], Retrace(1));
  EXPECT_EQ(Fake.presents[3], Retrace(3));
  // Drawn twice within one retrace, the second goes up at the next one.
  Fake.frameChanged = true;
  platform::ShowFrame();
  Fake.frameChanged = true;
  platform::WaitRetrace();
  ASSERT_EQ(Fake.presents.size(), 6u);
  EXPECT_EQ(Fake.presents[5], Retrace(5));
}

TEST_F(Pacing, APauseLastsItsLengthWhateverWakesItAndShowsAFrameDrawnBeforeIt) {
  Fake.frameChanged = true;
  const int64_t start = Fake.now;
  Fake.event = {{start + 50 * kMs, [] { Type('k'); }}};
  platform::WaitMilliseconds(200);
  EXPECT_EQ(Fake.now, start + 200 * kMs);
  ASSERT_EQ(Fake.presents.size(), 1u);
  EXPECT_EQ(Fake.presents[0], start);
  // The key typed during the pause woke it and was kept for the program's next wait.
  ASSERT_EQ(Fake.sleeps.size(), 2u);
  EXPECT_TRUE(Fake.sleeps[0].wakeOnInput);
  EXPECT_EQ(Fake.sleeps[1].from, start + 50 * kMs);
  platform::KeyPressed();
  EXPECT_TRUE(platform::KeyPressed());

  // A frame too soon for its retrace goes up at the next one, within the pause.
  Fake.frameChanged = true;
  platform::ShowFrame();
  Fake.frameChanged = true;
  const int64_t second = Fake.now;
  platform::WaitMilliseconds(400);
  ASSERT_EQ(Fake.presents.size(), 3u);
  EXPECT_EQ(Fake.presents[2], platform::NextRetrace(platform::Pacing.grid, second));
  EXPECT_EQ(Fake.now, second + 400 * kMs);
}

TEST_F(Pacing, WhileTheProgramIsBusyAFrameGoesUpOncePerRetraceAtMost) {
  // Busy: each pass reads a pointer that moved, then finds no key.
  const auto busyPass = [](int column) {
    uint16_t buttons = 0, x = 0, y = 0;
    platform::DriverMoveToPixel(platform::Pc.mouse, column, 0);
    platform::MouseDriverGetState(buttons, x, y);
    Fake.frameChanged = true;
    platform::KeyPressed();
  };
  for (int i = 0; i < 5; ++i) busyPass(i);
  EXPECT_EQ(Fake.presents.size(), 1u);
  Fake.now = Retrace(1);
  for (int i = 5; i < 10; ++i) busyPass(i);
  EXPECT_EQ(Fake.presents.size(), 2u);
  EXPECT_TRUE(Fake.sleeps.empty());
}

}  // namespace

// ---- The fake machine's hooks -----------------------------------------------------------------

namespace platform {

void MachineTakeEvents() {}

int64_t MachineNow() {
  return Fake.now;
}

bool MachineFrameChanged() {
  return Fake.frameChanged;
}

void MachinePresent() {
  Fake.presents.push_back(Fake.now);
  Fake.frameChanged = false;
}

void MachineSleep(int64_t until, bool wakeOnInput) {
  Fake.sleeps.push_back({Fake.now, until, wakeOnInput});
  if (wakeOnInput && Fake.event && Fake.event->first < until) {
    Fake.now = Fake.event->first;
    const auto happen = Fake.event->second;
    Fake.event.reset();
    happen();
    return;
  }
  if (until == kNoDeadline) {
    ADD_FAILURE() << "a sleep that nothing would ever end";
    Fake.takesInput = false;  // lets the program's wait end
    return;
  }
  Fake.now = until;
}

void MachineWaitBegins(bool everythingShown) {
  Fake.waitsBegun.push_back(everythingShown);
}

void MachineWaitEnds() {}

bool MachineTakesInput() {
  return Fake.takesInput;
}

void MachineRetrace() {
  ++Fake.retraces;
}

}  // namespace platform
