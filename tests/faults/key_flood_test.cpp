// A flood of keys and pointer moves through the replay tool: more than 100,000 keys, typed
// ahead in bursts faster than the program reads them, with the pointer moved at every wait in
// between. The application file proves that every key that fitted into the keyboard buffer was
// read exactly once and that exactly the keys beyond its 15 were dropped; the tool's time and
// peak memory show that the program keeps up and that its memory does not grow with the input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application_check.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/sanitizer.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

using test_process::ChildResult;
using test_process::Output;
using test_process::RunChild;

// Neither X nor Z, which the bursts type only to have them deleted or dropped.
constexpr std::string_view kKeptCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWY";

struct Flood {
  std::string script;
  long keys = 0;
  long moves = 0;
  std::string kept;  // what row 9 of page 2 must hold at the end
};

// The pointer stays left of the rows, where it selects nothing, but moves at every wait.
void MovePointer(Flood& flood, long& moves) {
  flood.script += moves % 2 == 0 ? "mouse 4 100\n" : "mouse 5 101\n";
  ++moves;
}

void Burst(Flood& flood, const std::string& keys, int count) {
  flood.script += "keys" + keys + "\n";
  flood.keys += count;
}

// CODER, page 2. There, laps of 16 Downs at once: the buffer takes 15, which move the bar
// 15 rows on a page of 14, one row down; the 16th is dropped. After 1002 laps the bar is on
// row 9 (1 + 1002 mod 14), whose editor then gets bursts of 15 keys that leave its text as it
// was (a letter and a Backspace, seven times, and End), bursts of 20 whose last 5 must be
// dropped, and bursts of 15 that add exactly their last character. A key read twice, lost or
// let in beyond the 15 changes the row or its text.
Flood MakeFlood(int laps, int editorBursts, int keptBursts, long sweep) {
  Flood flood;
  long moves = 0;
  flood.script = "keys Down Down Enter\nkey PgUp\n";
  flood.keys = 4;
  std::string lap;
  for (int k = 0; k < 16; ++k) lap += " Down";
  for (int i = 0; i < laps; ++i) {
    Burst(flood, lap, 16);
    MovePointer(flood, moves);
  }
  flood.script += "key Enter\n";
  ++flood.keys;

  const std::string neutral =
      " a Backspace b Backspace c Backspace d Backspace e Backspace f "
      "Backspace g Backspace End";
  const std::string pairs =
      " x Backspace x Backspace x Backspace x Backspace x Backspace x "
      "Backspace x Backspace";
  const int keepEvery = editorBursts / keptBursts;
  for (int i = 0; i < editorBursts; ++i) {
    if (i % keepEvery == keepEvery - 1 && static_cast<int>(flood.kept.size()) < keptBursts) {
      const char c = kKeptCharacters[flood.kept.size() % kKeptCharacters.size()];
      Burst(flood, pairs + " " + c, 15);
      flood.kept += c;
    } else if (i % 5 == 4) {
      Burst(flood, neutral + " Z Z Z Z Z", 20);
    } else {
      Burst(flood, neutral, 15);
    }
    MovePointer(flood, moves);
  }
  flood.script += "key Enter\n";
  // Back on the page, the pointer sweeps over every row, which selects and redraws them, and
  // comes to rest where it selects nothing again.
  for (long i = 0; i < sweep; ++i) {
    flood.script +=
        "mouse " + std::to_string(20 + i * 7 % 280) + " " + std::to_string(20 + i * 3 % 170) + "\n";
  }
  MovePointer(flood, moves);
  flood.script += "key Esc\nkey y\nkey Enter\n";
  flood.keys += 4;
  flood.moves = moves + sweep;
  return flood;
}

// AddressSanitizer holds freed blocks back for a while to catch their use, which would count
// as growth here; the children of an ASan build run without that hold.
class FreedMemoryReused {
 public:
  FreedMemoryReused() {
    if (!kAddressSanitizer) return;
    const char* options = std::getenv("ASAN_OPTIONS");
    had_ = options != nullptr;
    if (had_) previous_ = options;
    const std::string reuse = "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    setenv("ASAN_OPTIONS", (had_ ? previous_ + ":" + reuse : reuse).c_str(), 1);
  }
  ~FreedMemoryReused() {
    if (!kAddressSanitizer) return;
    if (had_) {
      setenv("ASAN_OPTIONS", previous_.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
  }
  FreedMemoryReused(const FreedMemoryReused&) = delete;
  FreedMemoryReused& operator=(const FreedMemoryReused&) = delete;

 private:
  bool had_ = false;
  std::string previous_;
};

struct Measured {
  ChildResult run;
  ChildResult unused;  // the same script left at the menu: the tool reads it, the program not
};

Measured Measure(const std::string& directory, const Flood& flood) {
  WriteWholeFile("flood.script", flood.script);
  WriteWholeFile("unused.script", "key Esc\n" + flood.script);
  Measured m;
  m.unused = RunChild({QUOR_REPLAY_TOOL, "--date", kTestDateArgument, "unused.script"}, directory,
                      Output::Captured, std::chrono::seconds(300));
  m.run = RunChild({QUOR_REPLAY_TOOL, "--date", kTestDateArgument, "flood.script"}, directory,
                   Output::Captured, std::chrono::seconds(300));
  return m;
}

void ExpectKeptExactly(const Flood& flood) {
  const std::string file = ReadWholeFile("CODER.app");
  EXPECT_EQ(fuzz::ApplicationFileProblem(file, 3, kTestDate), "");
  EXPECT_NE(file.find("\r\nfavorite demos / coding influences\r\n " + flood.kept + "\r\n"),
            std::string::npos)
      << file;
  // No X and no Z anywhere: every one was deleted or dropped.
  EXPECT_EQ(file.find('X'), std::string::npos);
  EXPECT_EQ(file.find('Z'), std::string::npos);
}

TEST(KeyFlood, EveryKeyThatFitsIsReadOnceTheRestIsDroppedAndMemoryStaysFlat) {
  ScratchDirectory directory;
  const std::string here = directory.path().string();
  const FreedMemoryReused reuse;

  const Flood small = MakeFlood(2 * 14 + 8, 100, 20, 100);
  const Measured before = Measure(here, small);
  ASSERT_EQ(before.run.status, 0) << before.run.errors;
  ExpectKeptExactly(small);

  const Flood flood = MakeFlood(1002, 5260, 60, 20000);
  ASSERT_GE(flood.keys, 100000);
  const Measured after = Measure(here, flood);
  ASSERT_FALSE(after.run.timedOut);
  ASSERT_EQ(after.run.status, 0) << after.run.errors;
  EXPECT_NE(after.run.errors.find(" left=0\n"), std::string::npos) << after.run.errors;
  ExpectKeptExactly(flood);

  // What the program itself holds: the run's peak less that of the tool reading the same
  // script without running it, so that the script's own size does not count.
  const long smallProgramKb = before.run.peakKb - before.unused.peakKb;
  const long floodProgramKb = after.run.peakKb - after.unused.peakKb;
  std::printf(
      "%ld keys and %ld pointer moves in %.2f s; peak %ld kB, of which the program "
      "%ld kB (with %ld keys and %ld moves: %ld kB)\n",
      flood.keys, flood.moves, after.run.seconds, after.run.peakKb, floodProgramKb, small.keys,
      small.moves, smallProgramKb);
  // A leak of even 16 bytes a key would be 1.6 MB here. Under ASan, whose stacks for
  // use-after-return checks grow on their own, leaks are LeakSanitizer's to find.
  EXPECT_LT(floodProgramKb - smallProgramKb, kAddressSanitizer ? 4096 : 1024);
  EXPECT_LT(after.run.seconds, 120.0);
}

}  // namespace
