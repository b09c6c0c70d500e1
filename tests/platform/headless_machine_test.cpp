/*
 * Plays both sides of a simulated PC: platform calls act as the program, headless calls act as its
 * user and hardware, and the checks compare the two. The fixture starts a fresh machine per test,
 * and its wait handler runs one scripted action per wait. The later tests pin down when a program
 * counts as waiting: the second key test or mouse read in a row that brings nothing new calls the
 * handler before it is answered, and a false answer surfaces as RunCutOff. The calls take no
 * machine handle, so a StartMachine in mid-test replaces the state for both sides.
 */
#include "platform/headless/headless_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <string>

#include "platform/formats/date.h"

namespace {

using headless::RunCutOff;

class Machine : public ::testing::Test {
 protected:
  Machine() { headless::StartMachine({}); }
  // The handler captures this, so it must be removed before the fixture dies, or a later wait
  // would call into a destroyed object.
  ~Machine() override { headless::SetWaitHandler(nullptr); }

  // A wait handler that counts its calls and does the next of the given actions each time,
  // then answers false when they run out.
  void OnWaits(std::deque<std::function<void()>> actions) {
    actions_ = std::move(actions);
    headless::SetWaitHandler([this] {
      // Counted before the check for an empty script, so a wait that ends in a cut-off is counted
      // as well.
      ++waits_;
      if (actions_.empty()) return false;
      actions_.front()();
      actions_.pop_front();
      return true;
    });
  }
  static void Nothing() {}

  struct Reading {
    uint16_t buttons, x, y;
  };
  static Reading ReadMouse() {
    // The odd starting values show whether the driver wrote its results: a call that leaves its
    // outputs alone returns them unchanged.
    Reading r{0xAAAA, 0xBBBB, 0xCCCC};
    platform::MouseDriverGetState(r.buttons, r.x, r.y);
    return r;
  }

  std::deque<std::function<void()>> actions_;
  int waits_ = 0;
};

TEST_F(Machine, ModesSetTheScreenPaletteAndBiosByte) {
  EXPECT_EQ(platform::BiosVideoMode(), 3);
  EXPECT_FALSE(headless::InGraphicsMode());
  // Leaves a pixel and a palette entry behind so that the checks after SetGraphicsMode can tell a
  // cleared screen and a reloaded palette from untouched ones.
  platform::Screen()[1234] = 99;
  platform::SetPaletteEntry(200, 1, 2, 3);

  platform::SetGraphicsMode();
  EXPECT_EQ(platform::BiosVideoMode(), 0x13);
  EXPECT_TRUE(headless::InGraphicsMode());
  EXPECT_EQ(headless::ScreenPixels()[1234], 0);
  uint8_t r, g, b;
  platform::GetPaletteEntry(1, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 42}));
  // Entry 6 is the one dark colour with its green halved, giving brown (42, 21, 0) where the
  // regular pattern would give (42, 42, 0).
  platform::GetPaletteEntry(6, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{42, 21, 0}));
  platform::GetPaletteEntry(15, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{63, 63, 63}));
  platform::GetPaletteEntry(200, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 0}));

  platform::SetPaletteEntry(200, 5, 29, 53);
  headless::PaletteEntry(200, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{5, 29, 53}));

  // Going back to text mode changes the mode byte but keeps the pixels, unlike the switch into
  // graphics mode.
  platform::Screen()[5] = 7;
  platform::SetTextMode();
  EXPECT_EQ(platform::BiosVideoMode(), 3);
  EXPECT_EQ(headless::ScreenPixels()[5], 7);
}

TEST_F(Machine, FramesShowWidenedColoursAndThePointerOverTheScreen) {
  platform::SetGraphicsMode();
  platform::SetPaletteEntry(1, 63, 32, 1);
  for (int i = 0; i < platform::kScreenBytes; ++i) platform::Screen()[i] = 1;
  platform::MouseDriverReset();
  const uint16_t solid[32] = {0,      0,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // screen
                              0xFFFF, 0xFFFF};  // cursor: rows 0 and 1 light, others black
  platform::MouseDriverSetGraphicsCursor(0, 0, solid);
  platform::MouseDriverShow();
  headless::MovePointer(100, 50);

  static headless::Frame frame;
  headless::CaptureFrame(frame);
  // Six-bit palette levels are widened to eight bits so that full intensity stays full. The values
  // fit v * 4 + v / 16: 63 gives 252 + 3 = 255, 32 gives 128 + 2 = 130 and 1 gives 4.
  EXPECT_EQ(frame.palette[1][0], 255);
  EXPECT_EQ(frame.palette[1][1], 130);
  EXPECT_EQ(frame.palette[1][2], 4);
  // The pointer covers 16 by 16 pixels from (100, 50), so columns 100 to 115 and rows 50 to 65.
  // The checks take its corners, the change from light to black at row 52, and the first
  // background pixel below and to the right.
  EXPECT_EQ(frame.pixels[50 * 320 + 100], 15);
  EXPECT_EQ(frame.pixels[51 * 320 + 115], 15);
  EXPECT_EQ(frame.pixels[52 * 320 + 100], 0);
  EXPECT_EQ(frame.pixels[65 * 320 + 115], 0);
  EXPECT_EQ(frame.pixels[66 * 320 + 100], 1);
  EXPECT_EQ(frame.pixels[50 * 320 + 116], 1);
  // The Screen itself never holds the pointer.
  EXPECT_EQ(headless::ScreenPixels()[50 * 320 + 100], 1);

  platform::MouseDriverHide();
  headless::CaptureFrame(frame);
  EXPECT_EQ(frame.pixels[50 * 320 + 100], 1);
}

TEST_F(Machine, TheClockIsVirtual) {
  for (int i = 0; i < 70; ++i) platform::WaitRetrace();
  platform::WaitMilliseconds(200);
  platform::WaitMilliseconds(400);
  // Retraces and milliseconds are tallied apart: the 70 retraces add nothing to the 600 ms, which
  // is just 200 + 400.
  EXPECT_EQ(headless::RetraceCount(), 70);
  EXPECT_EQ(headless::WaitedMilliseconds(), 600);
}

TEST_F(Machine, TodayFollowsTheVirtualClockUnlessFixed) {
  // The two readings bracket the machine's start, so near accepts the date of either one and the
  // test still passes if midnight falls between them.
  const std::time_t before = std::time(nullptr);
  headless::StartMachine({});
  const std::time_t after = std::time(nullptr);
  const auto near = [&](long seconds) {
    const platform::Date today = platform::Today();
    const platform::Date a = platform::LocalDate(before + seconds);
    const platform::Date b = platform::LocalDate(after + seconds);
    return (today.year == a.year && today.month == a.month && today.day == a.day) ||
           (today.year == b.year && today.month == b.month && today.day == b.day);
  };
  EXPECT_TRUE(near(0));
  // Three days of waiting, in retraces and milliseconds.
  for (int i = 0; i < 70 * 86400 / 10; ++i) platform::WaitRetrace();
  // The retraces above make 604800 / 70 = 8640 seconds, a tenth of a day. This loop adds 250560
  // seconds in one-minute steps, the other 2.9 days, so both kinds of wait must move the date for
  // the sum to reach three.
  for (int i = 0; i < 2 * 86400 + 86400 * 9 / 10; i += 60) platform::WaitMilliseconds(60000);
  EXPECT_TRUE(near(3 * 86400));

  headless::MachineOptions fixed;
  fixed.dateFixed = true;
  fixed.date = {2024, 2, 29};
  headless::StartMachine(fixed);
  platform::WaitMilliseconds(60000);
  const platform::Date today = platform::Today();
  EXPECT_EQ(today.year, 2024);
  EXPECT_EQ(today.month, 2);
  EXPECT_EQ(today.day, 29);
}

TEST_F(Machine, TheNextAllocationCanBeMadeToFail) {
  // The failure is used up by one request, so the same size succeeds straight afterwards.
  headless::FailNextAllocation();
  EXPECT_EQ(platform::AllocateMemory(64000), nullptr);
  void* block = platform::AllocateMemory(64000);
  EXPECT_NE(block, nullptr);
  platform::FreeMemory(block);
}

TEST_F(Machine, TheConsoleGoesToTheTerminalAndIsKept) {
  std::FILE* terminal = std::tmpfile();
  headless::MachineOptions options;
  options.console = terminal;
  headless::StartMachine(options);
  ASSERT_TRUE(platform::ConsoleSetColour(12, false));
  // The byte 0xB0 is a shade block in the PC character set and reaches the terminal as the UTF-8
  // form of U+2591. The length counts PC bytes, so it is 6 here although the output is longer.
  ASSERT_TRUE(platform::ConsoleWrite("\xB0 QUOR", 6));
  // The colour is already 12, so this call emits just the blink code, \x1b[5m, and does not repeat
  // the 91.
  ASSERT_TRUE(platform::ConsoleSetColour(12, true));
  ASSERT_TRUE(platform::ConsoleWriteLineEnd());
  const std::string expected = "\x1b[91m\u2591 QUOR\x1b[5m\n";
  EXPECT_EQ(headless::ConsoleText(), expected);
  // A stream opened for update must be repositioned between writing and reading.
  std::rewind(terminal);
  char content[64] = {};
  // The fread runs while the constructor's arguments are evaluated, so content is filled before
  // the string copies from it.
  EXPECT_EQ(std::string(content, std::fread(content, 1, sizeof content, terminal)), expected);
  std::fclose(terminal);

  headless::StartMachine({});
  EXPECT_EQ(headless::ConsoleText(), "");
  // The options still name the stream closed above, so it has to be cleared before they are used
  // again.
  options.console = nullptr;
  // With colour off, setting a colour still succeeds but leaves no escape codes in the text.
  options.consoleColour = false;
  headless::StartMachine(options);
  ASSERT_TRUE(platform::ConsoleSetColour(3, true));
  ASSERT_TRUE(platform::ConsoleWrite("plain", 5));
  EXPECT_EQ(headless::ConsoleText(), "plain");
}

TEST_F(Machine, ConsoleWritesFailFromTheChosenOneOn) {
  // The calls are numbered from 1: the write of "a" is the first, the colour call the second, and
  // the write of "b" the first to fail. Failed calls add nothing to the kept text.
  headless::FailConsoleWritesFrom(3);
  EXPECT_TRUE(platform::ConsoleWrite("a", 1));
  EXPECT_TRUE(platform::ConsoleSetColour(7, false));  // a call that changes nothing counts too
  EXPECT_FALSE(platform::ConsoleWrite("b", 1));
  EXPECT_FALSE(platform::ConsoleWriteLineEnd());
  EXPECT_FALSE(platform::ConsoleSetColour(1, false));
  EXPECT_EQ(headless::ConsoleText(), "a");
  // Zero turns the failures off again.
  headless::FailConsoleWritesFrom(0);
  EXPECT_TRUE(platform::ConsoleWrite("c", 1));
  EXPECT_EQ(headless::ConsoleText(), "ac");
}

// ---- When the program waits ---------------------------------------------------------------

TEST_F(Machine, ASingleKeyTestDoesNotWaitButTheSecondDoes) {
  OnWaits({[] { headless::TypeKey('y'); }});
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(waits_, 0);
  // The second test in a row is answered after the wait, with the key it brought.
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(platform::ReadKey(), 'y');
  EXPECT_EQ(waits_, 1);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(waits_, 1);
}

TEST_F(Machine, AKeyReadWithNoKeyWaitsUntilOneComes) {
  // The pointer move ends the first wait without a key, so ReadKey has to wait again. The extended
  // key then arrives as two bytes, 0 and 80, and the second needs no wait.
  OnWaits({[] { headless::MovePointer(5, 5); }, [] { headless::TypeExtendedKey(80); }});
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_EQ(waits_, 2);
  EXPECT_TRUE(platform::KeyPressed());  // the scan code half
  EXPECT_EQ(platform::ReadKey(), 80);
  EXPECT_EQ(waits_, 2);
}

TEST_F(Machine, WhenNothingMoreComesTheRunIsCutOff) {
  OnWaits({});
  EXPECT_THROW(platform::ReadKey(), RunCutOff);
  // The cut-off also ends the row, so this test is a first one again and returns false; the next
  // one throws.
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_THROW(platform::KeyPressed(), RunCutOff);
  // With no handler at all a wait cuts off too, so a test cannot spin for ever.
  headless::SetWaitHandler(nullptr);
  EXPECT_THROW(platform::ReadKey(), RunCutOff);
}

TEST_F(Machine, TheCountStartsAgainAfterAWait) {
  OnWaits({Nothing, Nothing, Nothing});
  platform::KeyPressed();
  platform::KeyPressed();
  EXPECT_EQ(waits_, 1);
  platform::KeyPressed();
  EXPECT_EQ(waits_, 1);
  platform::KeyPressed();
  EXPECT_EQ(waits_, 2);
  // A key found in between breaks the row.
  headless::TypeKey('k');
  platform::KeyPressed();
  platform::ReadKey();
  platform::KeyPressed();
  EXPECT_EQ(waits_, 2);
  platform::KeyPressed();
  EXPECT_EQ(waits_, 3);
}

TEST_F(Machine, AMouseReadLikeTheOneBeforeIsNothingNew) {
  platform::MouseDriverReset();
  OnWaits({[] { headless::MovePointer(10, 20); }, [] { headless::SetButton(0, true); }});
  // Moving on from the reset position, x counts two driver units per pixel: 320 is the centre of
  // 640, and pixel column 10 reads as 20 below.
  EXPECT_EQ(ReadMouse().x, 320);  // the first read brings the state
  EXPECT_EQ(ReadMouse().x, 320);
  EXPECT_EQ(waits_, 0);
  // The same twice in a row: the program waits, and the read returns what the wait brought.
  const Reading moved = ReadMouse();
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(moved.x, 20);
  EXPECT_EQ(moved.y, 20);
  // This read repeats the last position, which makes it the first request with nothing new; the
  // key test below is the second.
  EXPECT_EQ(ReadMouse().buttons, 0);
  EXPECT_EQ(waits_, 1);
  // A mouse read and a key test that both get nothing new make two in a row.
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(waits_, 2);
  EXPECT_EQ(ReadMouse().buttons, 1);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(waits_, 2);
}

TEST_F(Machine, DriverCallsOtherThanTheStateReadAreNotRequests) {
  OnWaits({Nothing});
  // The first mouse read brings new state and the key test is one request without news. The calls
  // that follow neither add to that row nor break it, so the repeated read makes two and waits.
  platform::MouseDriverReset();
  ReadMouse();
  EXPECT_FALSE(platform::KeyPressed());
  platform::MouseDriverShow();
  platform::MouseDriverHide();
  platform::MouseDriverSetXRange(0, 639);
  const uint16_t masks[32] = {};
  platform::MouseDriverSetGraphicsCursor(0, 0, masks);
  platform::WaitRetrace();
  platform::WaitMilliseconds(200);
  ReadMouse();
  EXPECT_EQ(waits_, 1);
  // A position set by the program makes the next read differ, though.
  platform::MouseDriverSetPosition(40, 40);
  ReadMouse();
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(waits_, 1);
}

TEST_F(Machine, WithoutADriverMouseReadsAreStillRequests) {
  headless::MachineOptions options;
  options.mouseInstalled = false;
  headless::StartMachine(options);
  OnWaits({[] { headless::MovePointer(10, 10); }});
  EXPECT_EQ(platform::MouseDriverReset(), 0);
  // With no driver there is no state to bring, so even the first read counts as nothing new and
  // the second already waits. With a driver it takes three.
  Reading r = ReadMouse();
  EXPECT_EQ(waits_, 0);
  r = ReadMouse();
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(r.buttons, 0xAAAA);
  EXPECT_EQ(r.x, 0xBBBB);
  EXPECT_EQ(r.y, 0xCCCC);
  EXPECT_FALSE(headless::Pointer().installed);
}

TEST_F(Machine, StartingAgainForgetsEverything) {
  platform::SetGraphicsMode();
  headless::TypeKey('a');
  platform::MouseDriverReset();
  platform::MouseDriverShow();
  platform::WaitRetrace();
  headless::FailNextAllocation();
  // The restart has to drop the typed key, the pending allocation failure, the mode, the retrace
  // count and the pointer state set up above.
  headless::StartMachine({});
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::BiosVideoMode(), 3);
  EXPECT_EQ(headless::RetraceCount(), 0);
  const headless::PointerView pointer = headless::Pointer();
  EXPECT_TRUE(pointer.installed);
  EXPECT_EQ(pointer.visibility, -1);
  EXPECT_EQ(pointer.x, 0);
  EXPECT_EQ(pointer.y, 0);
  void* block = platform::AllocateMemory(10);
  EXPECT_NE(block, nullptr);
  platform::FreeMemory(block);
}

}  // namespace
