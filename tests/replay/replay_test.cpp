#include "platform/headless/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"

namespace {

using headless::Replay;
using headless::ReplayOptions;
using headless::ScriptError;

// What the stand-in programs saw, for the tests to compare.
struct SeenByTheProgram {
  bool ran = false;
  // Holds the bytes read, except under CountTypedAhead, which puts its two counts here instead.
  std::vector<int> keys;
  // Mouse changes in the form buttons@x,y, such as 1@20,20 for the left button held there.
  std::vector<std::string> events;
};
SeenByTheProgram Seen;

// Reads keys until Esc.
int EchoKeys() {
  Seen.ran = true;
  for (;;) {
    const uint8_t key = platform::ReadKey();
    // Noted before the test for Esc, so a run that ends normally has 27 as its last entry. An
    // extended key gives two entries, 0 and then its code.
    Seen.keys.push_back(key);
    if (key == 27) return 0;
  }
}

// Waits for a key in a polling loop, then notes how many bytes were waiting at once.
int CountTypedAhead() {
  Seen.ran = true;
  for (int round = 0; round < 2; ++round) {
    // The empty loop is the wait itself: tests that find no key let the engine bring the next
    // step.
    while (!platform::KeyPressed()) {
    }
    int bytes = 0;
    // Takes everything that came with the same wait. The first test that finds nothing ends the
    // count, before the engine brings another line.
    while (platform::KeyPressed()) {
      platform::ReadKey();
      ++bytes;
    }
    Seen.keys.push_back(bytes);
  }
  return 0;
}

// A screen that changes with every key: all pixels show the number of keys read so far.
int PaintPerKey() {
  Seen.ran = true;
  platform::SetGraphicsMode();
  // Starts at 1 before any key is read, so the screen shows 1 at the first wait and 3 once two
  // keys have been read.
  for (uint8_t colour = 1;; ++colour) {
    for (int i = 0; i < platform::kScreenBytes; ++i) platform::Screen()[i] = colour;
    // Green is ten times the colour number, which makes each screen's palette different as well;
    // the components are on the 6-bit scale of 0 to 63.
    platform::SetPaletteEntry(colour, 63, static_cast<uint8_t>(colour * 10), 1);
    platform::WaitRetrace();
    if (platform::ReadKey() == 27) return 0;
  }
}

// The role menu's way of polling: the keyboard, then the mouse, noting each change of buttons
// or position; ends on a key.
int PollLikeAMenu() {
  Seen.ran = true;
  platform::SetGraphicsMode();
  platform::MouseDriverReset();
  platform::MouseDriverShow();
  // Starting from zeros makes the pointer's first position count as a change, so with a mouse the
  // first event is where the driver puts the pointer.
  uint16_t lastButtons = 0, lastX = 0, lastY = 0;
  for (;;) {
    if (platform::KeyPressed()) {
      Seen.keys.push_back(platform::ReadKey());
      // A status of its own shows that the program ended by itself on a key and was not cut off.
      return 7;
    }
    // Starting from the last position means a call that leaves x and y alone is seen as no change,
    // which the test without a mouse relies on.
    uint16_t buttons = 0, x = lastX, y = lastY;
    platform::MouseDriverGetState(buttons, x, y);
    if (buttons != lastButtons || x != lastX || y != lastY) {
      Seen.events.push_back(std::to_string(buttons) + "@" + std::to_string(x) + "," +
                            std::to_string(y));
    }
    lastButtons = buttons;
    lastX = x;
    lastY = y;
  }
}

// GoogleTest builds a new fixture for each test, so each starts with an empty Seen and its own
// scratch directory, where shots with relative names land. A test that runs a program twice must
// clear Seen itself if it compares the second run.
class ReplayEngine : public ::testing::Test {
 protected:
  ReplayEngine() { Seen = {}; }

  headless::ReplayResult Run(const std::string& script, headless::Program program,
                             ReplayOptions options = {}) {
    // The last argument is the script's name as messages show it, as in "test.script:1:".
    return Replay(headless::Lines(script), options, program, "test.script");
  }

  ScratchDirectory directory_;
};

TEST_F(ReplayEngine, ScriptsThatCannotBeReadNameTheLineAndRunNothing) {
  const struct {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"jump", 1, "unknown command 'jump'"},
      {"# a comment\n\n   \nkey Foo\n", 4, "unknown key name 'Foo'"},
      {"key enter", 1, "unknown key name 'enter'"},
      {"key", 1, "key needs a key name"},
      {"key a b", 1, "key takes one key name"},
      {"keys", 1, "keys needs at least one key name"},
      {"keys a Bogus", 1, "unknown key name 'Bogus'"},
      {"type", 1, "type needs the text to type"},
      {"type ", 1, "type needs the text to type"},
      {"paste", 1, "paste needs the text to paste"},
      {"paste \xC3", 1, "paste: the text is not UTF-8"},
      {"mouse away now", 1, "mouse X must be a number 0..319, not 'away'"},
      {"mouse", 1, "mouse needs X and Y, or away"},
      {"type \x01", 1, "type: no key types the character U+0001"},
      {"type \xFF", 1, "type: the text is not UTF-8"},
      {"mouse 10", 1, "mouse needs X and Y"},
      {"mouse 1 2 3", 1, "mouse needs X and Y"},
      {"mouse 320 0", 1, "mouse X must be a number 0..319, not '320'"},
      {"mouse 0 200", 1, "mouse Y must be a number 0..199, not '200'"},
      {"mouse -1 0", 1, "mouse X must be a number 0..319, not '-1'"},
      {"mouse 1x 0", 1, "mouse X must be a number 0..319, not '1x'"},
      {"press", 1, "press needs a button: left, right or middle"},
      {"click up", 1, "unknown button 'up'"},
      {"release left right", 1, "release takes one button"},
      {"shot", 1, "shot needs a FILE.png"},
      {"shot title.jpg", 1, "shot needs a file name ending in .png"},
      {"shot a b.png", 1, "shot takes one file name"},
      {"key a\r\nkey b\r\nKey c\r\n", 3, "unknown command 'Key'"},
      {"key Ctrl+1", 1, "unknown key name 'Ctrl+1'"},
      {"idle 0", 1, "idle takes a count 1..1000000, not '0'"},
      {"idle few", 1, "idle takes a count 1..1000000, not 'few'"},
      {"idle 1 2", 1, "idle takes one count at most"},
      {"date", 1, "date needs one date YYYY-MM-DD"},
      {"date 1996-02-30", 1, "date: '1996-02-30' is not a date YYYY-MM-DD"},
      {"# first\nkey a\ndate 1996-12-02", 3, "date must come before every other line"},
      {"date 1996-12-02\ndate 1996-12-03", 2, "date must come before every other line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Seen = {};
    try {
      Run(c.script, EchoKeys);
      // Reached only when Run returns without throwing, which would mean that the script was
      // accepted.
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.line, c.line);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // The third line of "key a, key b, Key c" is the bad one, and still nothing may run: the whole
    // script is read before the program starts.
    EXPECT_FALSE(Seen.ran);
  }
}

TEST_F(ReplayEngine, KeysArriveAsTheProgramReadsThem) {
  // Each line adds its bytes to the expected list in order. The type line keeps both trailing
  // spaces, so it gives b, space, c, space, space; Up gives 0 and 72, Del gives 0 and 83, and
  // Ctrl+a and Ctrl+Z give 1 and 26 whatever the letter's case.
  const auto result =
      Run("# every way to give a key\n"
          "key a\n"
          "key @\n"
          "key \xC3\xA9\n"  // é, a code page 437 character
          "type b c  \n"
          "key Up\n"
          "keys Space Tab Backspace Del\n"
          "keys Ctrl+a Ctrl+Z\n"
          "key Enter\n"
          "key Esc\n",
          EchoKeys);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(Seen.keys, (std::vector<int>{'a', '@', 0x82, 'b', ' ', 'c', ' ', ' ', 0, 72, ' ', 9, 8,
                                         0, 83, 1, 26, 13, 27}));
}

// Idle lines are waits that bring nothing: the program's poll goes round once more for each.
TEST_F(ReplayEngine, IdleLinesAreWaitsThatBringNothing) {
  int polls = 0;
  const auto result = Run("idle\nidle 3\nkey q\n", [&] {
    while (!platform::KeyPressed()) ++polls;
    // The q is never read, yet left is 0 below: a line counts as used once its key has been put
    // in, not when the program takes it.
    return 0;
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  // Two key tests make a wait; before the key came there were four waits and the first test.
  EXPECT_EQ(polls, 9);
}

TEST_F(ReplayEngine, ADateLineFixesTheDateUnlessTheRunsOwnDoes) {
  // Returning the year less 1900 carries the date out as the status: 1999 gives 99 and 2001 gives
  // 101.
  const auto year = [] { return platform::Today().year - 1900; };
  EXPECT_EQ(Run("# recorded\n\ndate 1999-12-31\nkey Esc\n", year).status, 99);
  ReplayOptions options;
  options.dateFixed = true;
  options.date = {2001, 1, 1};
  EXPECT_EQ(Run("date 1999-12-31\nkey Esc\n", year, options).status, 101);
}

TEST_F(ReplayEngine, KeysLinesTypeAheadWhileKeyLinesComeOneAtATime) {
  // The keys line brings a, b and c on one wait, so the first count is 3. The type line brings x
  // alone, so the second is 1, and y is still to come when the program ends.
  Run("keys a b c\ntype xy", CountTypedAhead);
  EXPECT_EQ(Seen.keys, (std::vector<int>{3, 1}));
  // Typed ahead beyond what the keyboard buffer holds: the extra keys are lost.
  Seen = {};
  // Seventeen keys on one line meet a BIOS keyboard buffer that holds fifteen, so p and q are
  // lost. The next count of 1 is z, which shows the lost keys do not turn up later.
  Run("keys a b c d e f g h i j k l m n o p q\nkey z", CountTypedAhead);
  EXPECT_EQ(Seen.keys, (std::vector<int>{15, 1}));
}

TEST_F(ReplayEngine, AShotShowsTheScreenAfterTheProgramHandledEverythingBefore) {
  // A shot is taken when the program next waits, before the following key is put in. The first
  // therefore shows colour 1, and the one after a and b shows colour 3.
  const auto result = Run("shot first.png\nkey a\nkey b\nshot third.png\nkey Esc\n", PaintPerKey);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.failedShots.empty());

  IndexedImage first;
  ASSERT_TRUE(ReadIndexedPng("first.png", first));
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 200);
  EXPECT_EQ(first.colourType, 3);
  EXPECT_EQ(first.bitDepth, 8);
  ASSERT_EQ(first.palette.size(), 256u);
  EXPECT_EQ(first.pixels[0], 1);
  // The last pixel, 320 * 200 - 1, shows that the picture is filled to its end.
  EXPECT_EQ(first.pixels[63999], 1);
  // As the display shows it: 6-bit components widened to 8 bits.
  EXPECT_EQ(first.palette[1], (std::array<uint8_t, 3>{255, 40, 4}));
  EXPECT_EQ(first.palette[4], (std::array<uint8_t, 3>{170, 0, 0}));  // a standard colour
  EXPECT_EQ(first.palette[2], (std::array<uint8_t, 3>{0, 170, 0}));  // not yet changed

  IndexedImage third;
  ASSERT_TRUE(ReadIndexedPng("third.png", third));
  EXPECT_EQ(third.pixels[12345], 3);
  // Green for colour 3 was set to 30 of 63, which widens to 121 of 255.
  EXPECT_EQ(third.palette[3], (std::array<uint8_t, 3>{255, 121, 4}));
}

TEST_F(ReplayEngine, ShotsShowThePointerWhereTheProgramShowsIt) {
  Run("mouse 100 50\nshot pointer.png\nkey q\n", PollLikeAMenu);
  IndexedImage shot;
  ASSERT_TRUE(ReadIndexedPng("pointer.png", shot));
  // The driver's own arrow: black tip, light inside, the Screen (0) beside it.
  EXPECT_EQ(shot.At(100, 50), 0);
  EXPECT_EQ(shot.At(101, 51), 15);
  EXPECT_EQ(shot.At(102, 52), 15);
  EXPECT_EQ(shot.At(99, 50), 0);
  // Counts the light pixels of the whole picture, so that an arrow reduced to a few dots would
  // fail.
  int light = 0;
  for (uint8_t pixel : shot.pixels) light += pixel == 15;
  EXPECT_GT(light, 20);
}

TEST_F(ReplayEngine, PointerLinesMoveAndClickOnSeparateWaits) {
  // In this mode the driver counts x in 640 steps across 320 pixels, so script x 10 is seen as 20
  // and 319 as 638, while y is unchanged. The first event is the pointer's start at the centre,
  // and the click gives two events because its press and release fall on separate waits.
  const auto result =
      Run("mouse 10 20\nclick left\npress right\nmouse 319 199\nkey q", PollLikeAMenu);
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(Seen.events, (std::vector<std::string>{"0@320,100", "0@20,20", "1@20,20", "0@20,20",
                                                   "2@20,20", "2@638,199"}));
  EXPECT_EQ(Seen.keys, std::vector<int>{'q'});
}

TEST_F(ReplayEngine, PointerLinesChangeNothingWithoutAMouse) {
  ReplayOptions options;
  options.mouseInstalled = false;
  const auto result = Run("mouse 10 20\nclick middle\nkey q", PollLikeAMenu, options);
  EXPECT_EQ(result.status, 7);
  EXPECT_TRUE(Seen.events.empty());
  // Pointer lines are used up even though they do nothing; otherwise the key after them would
  // never arrive.
  EXPECT_EQ(result.left, 0);
}

TEST_F(ReplayEngine, ARunThatOutlivesItsScriptIsCutOffAndCounted) {
  // Retraces and timed waits are counted but use up no line, so the a is still there for the first
  // key read. The second read finds the script at its end and cuts the run off.
  const auto result = Run("key a\n", [] {
    for (int i = 0; i < 5; ++i) platform::WaitRetrace();
    platform::WaitMilliseconds(200);
    return EchoKeys();
  });
  EXPECT_EQ(result.status, headless::kCutOffStatus);
  EXPECT_EQ(result.frames, 5);
  EXPECT_EQ(result.waitedMs, 200);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(Seen.keys, std::vector<int>{'a'});
}

TEST_F(ReplayEngine, LinesNeverUsedAreLeft) {
  // Each key of a type line and each half of a click is a line of its own; a shot after the
  // last line used is never taken.
  const auto result =
      Run("key Esc\n# not counted\n\ntype bc\nclick left\nshot late.png\n", EchoKeys);
  EXPECT_EQ(result.status, 0);
  // The b, the c, the press, the release and the shot make five.
  EXPECT_EQ(result.left, 5);
  EXPECT_TRUE(DirectoryNames(directory_.path()).empty());
}

TEST_F(ReplayEngine, AShotThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  const auto result = Run("shot missing/dir.png\nkey Esc\n", EchoKeys);
  // A failed shot leaves the status to the program and is reported only in failedShots; the caller
  // decides what it means for the run.
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.failedShots.size(), 1u);
  EXPECT_EQ(result.failedShots[0],
            "test.script:1: cannot write shot missing/dir.png: No such file or directory");
  EXPECT_EQ(Seen.keys, std::vector<int>{27});
}

TEST_F(ReplayEngine, ChecksRunAtTheWaitTheyFallOnWithoutUsingItUp) {
  std::vector<std::vector<int>> looks;
  // Each look stores a copy of the keys read so far, so later reads do not alter it.
  const auto look = [&] { looks.push_back(Seen.keys); };
  headless::Steps steps;
  steps.Check(look).Lines("key a").Check(look).Do(look).Lines("key Esc").Check(look);
  const auto result = Replay(steps, {}, EchoKeys);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.cutOff);
  EXPECT_EQ(Seen.keys, (std::vector<int>{'a', 27}));
  // The program had read nothing at its first wait and the a at its second; the check after
  // the last key never came, as a shot there would not.
  EXPECT_EQ(looks, (std::vector<std::vector<int>>{{}, {'a'}, {'a'}}));
  // The one step left is the final check, for which no wait came after Esc was read.
  EXPECT_EQ(result.left, 1);
}

TEST_F(ReplayEngine, StepsRunOnTheMachineAsItStands) {
  // Put in before the run. RunSteps does not reset the machine, so the program reads x ahead of
  // the script's Esc.
  headless::TypeKey('x');
  const auto result = headless::RunSteps(headless::Lines("key Esc"), EchoKeys);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Seen.keys, (std::vector<int>{'x', 27}));
}

TEST_F(ReplayEngine, WaitsAfterTheStepsRanOutAreCounted) {
  const auto result = headless::RunSteps(headless::Lines("key a"), [] {
    platform::ReadKey();
    // Being cut off reaches the program as an exception. This one swallows it and waits again, so
    // the next read throws a second time and leaves the program; the two waits make waitsAfterEnd
    // 2, and the return is never reached.
    try {
      platform::ReadKey();
    } catch (const headless::RunCutOff&) {
    }
    platform::ReadKey();
    return 0;
  });
  EXPECT_TRUE(result.cutOff);
  EXPECT_EQ(result.status, headless::kCutOffStatus);
  EXPECT_EQ(result.waitsAfterEnd, 2);
}

TEST_F(ReplayEngine, TheMachineIsFreshAndTheOptionsReachIt) {
  headless::TypeKey('x');  // left over from before: gone when the run starts
  ReplayOptions options;
  options.dateFixed = true;
  options.date = {1999, 12, 31};
  const auto result = Run(
      "key Esc",
      [] {
        // Checks the date from inside the run and returns 1 if it is wrong, so status 0 below
        // covers both the date and the keys.
        const platform::Date today = platform::Today();
        if (today.year != 1999 || today.month != 12 || today.day != 31) return 1;
        return EchoKeys();
      },
      options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Seen.keys, std::vector<int>{27});
}

}  // namespace
