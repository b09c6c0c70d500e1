#include "platform/headless/replay_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"

namespace {

bool ProgramRan = false;

// Writes a coloured line, then reads keys until Esc; its status is 10 + the number of keys read.
int ColourfulProgram() {
  ProgramRan = true;
  platform::ConsoleSetColour(14, true);
  // The length is in bytes of code page 437: the block character 0xDB, a space and four letters
  // make 6. The tool writes that block as UTF-8.
  platform::ConsoleWrite("\xDB QUOR", 6);
  platform::ConsoleWriteLineEnd();
  int keys = 0;
  for (;;) {
    // Every round costs 3 frames and 200 ms before its key read, so two rounds give the frames=6
    // waited_ms=400 of the summaries below.
    for (int i = 0; i < 3; ++i) platform::WaitRetrace();
    platform::WaitMilliseconds(200);
    // Counted before the read so that Esc counts too. Adding 10 keeps the status apart from the
    // tool's own 2 and 3.
    ++keys;
    if (platform::ReadKey() == 27) return 10 + keys;
  }
}

// Status 0 when the machine has the date and mouse that the arguments asked for.
int CheckOptions() {
  ProgramRan = true;
  const platform::Date today = platform::Today();
  const bool dateOk = today.year == 2024 && today.month == 2 && today.day == 29;
  // The driver's reset returns 0 when no mouse is installed.
  const bool noMouse = platform::MouseDriverReset() == 0;
  return dateOk && noMouse ? 0 : 1;
}

// Says two screens, the second twice, and a pause between them that says nothing new.
int SaysScreens() {
  ProgramRan = true;
  platform::SayScreen({.close = platform::CloseMeaning::kEsc,
                       .keys = platform::kTakesEsc | platform::kTakesEnter,
                       .text = "FIRST\nSCREEN \xC4"});
  platform::ReadKey();
  // An empty screen adds nothing to the file.
  platform::SayScreen({});
  platform::SayScreen({.close = platform::CloseMeaning::kEnterThenEsc,
                       .typingText = true,
                       .unsavedAnswers = true,
                       .keys = platform::kTakesY,
                       .text = "SECOND"});
  platform::ReadKey();
  // Has the same keys and text as the last screen said, though not its other fields; SECOND still
  // appears in the file only once.
  platform::SayScreen({.keys = platform::kTakesY, .text = "SECOND"});
  return 0;
}

// Sets graphics mode so that there is a picture to take, then waits once, which is enough for a
// shot and the key after it.
int ShowAndWait() {
  platform::SetGraphicsMode();
  platform::ReadKey();
  return 0;
}

struct ToolRun {
  int status;
  std::string out;
  std::string errors;
};

class ReplayTool : public ::testing::Test {
 protected:
  ReplayTool() { ProgramRan = false; }

  ToolRun Run(std::vector<const char*> arguments, headless::Program program = ColourfulProgram) {
    // The list is taken by value, so adding the tool's name as argv[0] does not touch the caller's
    // cases.
    arguments.insert(arguments.begin(), "quor-appgen-replay");
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    ToolRun run;
    run.status = headless::RunReplayTool(static_cast<int>(arguments.size()), arguments.data(),
                                         program, out, errors);
    // Must come before the streams are closed, because a file from tmpfile is deleted on closing.
    run.out = StreamText(out);
    run.errors = StreamText(errors);
    std::fclose(out);
    std::fclose(errors);
    return run;
  }

  ScratchDirectory directory_;
};

// Compared character for character, so any change to the tool's usage text has to be made here as
// well.
constexpr const char* kUsage =
    "usage: quor-appgen-replay [--date YYYY-MM-DD] [--no-mouse] [--screen-text FILE] SCRIPT\n"
    "       quor-appgen-replay -h | --help | --version\n";

TEST_F(ReplayTool, BadArgumentsAreRefusedBeforeAnythingRuns) {
  // The script itself is good, so each refusal below can only come from the arguments.
  WriteWholeFile("s", "key Esc\n");
  // An option's value may follow as the next argument or after an equals sign, so both forms are
  // tried. The dates fail for different reasons, such as 29 February in a year that is not a leap
  // year, a month 13, or a year of two digits.
  const struct {
    std::vector<const char*> arguments;
    const char* message;
  } cases[] = {
      {{}, "no SCRIPT given"},
      {{"--bogus", "s"}, "unknown option '--bogus'"},
      {{"-x", "s"}, "unknown option '-x'"},
      {{"s", "t"}, "one SCRIPT only, not also 't'"},
      {{"s", "--date"}, "--date needs a date YYYY-MM-DD"},
      {{"--date", "2023-02-29", "s"}, "'2023-02-29' is not a date"},
      {{"--date", "2024-13-01", "s"}, "'2024-13-01' is not a date"},
      {{"--date", "24-01-01", "s"}, "'24-01-01' is not a date"},
      {{"--date=2024-1-01", "s"}, "'2024-1-01' is not a date"},
      {{"--date", "1979-12-31", "s"}, "'1979-12-31' is not a date"},
      {{"--date", "2024-01-01", "--date", "2024-01-02", "s"}, "--date given twice"},
      {{"--no-mouse", "--no-mouse", "s"}, "--no-mouse given twice"},
      {{"s", "--screen-text"}, "--screen-text needs a FILE"},
      {{"--screen-text=", "s"}, "--screen-text needs a FILE"},
      {{"--screen-text", "a", "--screen-text", "b", "s"}, "--screen-text given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    // One line saying what is wrong, then the usage line.
    const std::size_t lineEnd = run.errors.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(run.errors.rfind("quor-appgen-replay: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.substr(0, lineEnd).find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.substr(lineEnd + 1), kUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(ProgramRan);
  }
}

TEST_F(ReplayTool, HelpPrintsUsageAndSucceeds) {
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    const ToolRun run = Run({option});
    EXPECT_EQ(run.status, 0);
    // Help that was asked for goes to standard output, while the usage after a bad argument goes
    // to standard error.
    EXPECT_EQ(run.out.rfind(kUsage, 0), 0u);
    EXPECT_NE(run.out.find("--no-mouse"), std::string::npos);
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(ProgramRan);
  }
}

// Asked for, what the program says goes to its own file; standard output stays the console's
// and standard error ends with the summary.
TEST_F(ReplayTool, ScreenTextGoesToTheFileAskedFor) {
  WriteWholeFile("s", "key a\nkey b\n");
  ToolRun run = Run({"--screen-text", "said.txt", "s"}, SaysScreens);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.errors, "replay: frames=0 waited_ms=0 left=0\n");
  EXPECT_EQ(ReadWholeFile("said.txt"),
            "[esc] Esc Enter\nFIRST\nSCREEN \u2500\n\n"
            "[enter-then-esc, typing, unsaved] Y\nSECOND\n\n");

  // A file that cannot be opened gives status 2 and this single message, with no summary after it.
  run = Run({"--screen-text=no/such/dir/said.txt", "s"}, SaysScreens);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "no/such/dir/said.txt: cannot write: No such file or directory\n");
}

TEST_F(ReplayTool, AScriptThatCannotBeReadNamesItsLine) {
  WriteWholeFile("bad.script", "key a\n\n# fine so far\nwiggle 3\n");
  ToolRun run = Run({"bad.script"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "bad.script:4: unknown command 'wiggle'\n");
  EXPECT_FALSE(ProgramRan);

  run = Run({"missing.script"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "missing.script: cannot read: No such file or directory\n");
}

TEST_F(ReplayTool, ARunWritesTheConsoleAndEndsWithTheSummary) {
  // The program ends on Esc, which leaves three lines: the key b and the two halves of the click.
  WriteWholeFile("s", "key a\nkey Esc\nkey b\nclick left\n");
  const ToolRun run = Run({"s"});
  EXPECT_EQ(run.status, 12);  // the program's own status: it read two keys
  EXPECT_EQ(run.out, "\x1b[93;5m\u2588 QUOR\n");
  EXPECT_EQ(run.errors, "replay: frames=6 waited_ms=400 left=3\n");
}

TEST_F(ReplayTool, ARunCutOffEndsWithStatusThree) {
  WriteWholeFile("s", "key a\n");
  // The -- ends the options, so what follows is taken as the script.
  const ToolRun run = Run({"--", "s"});
  EXPECT_EQ(run.status, 3);
  // The program had finished its second round of waiting when it asked for a key that was not
  // there, hence the same counts as a run of two keys.
  EXPECT_EQ(run.errors, "replay: frames=6 waited_ms=400 left=0\n");
}

TEST_F(ReplayTool, DateAndMouseOptionsReachTheMachine) {
  // An empty script is enough because CheckOptions never waits for input, so it cannot be cut off.
  WriteWholeFile("s", "");
  EXPECT_EQ(Run({"--date", "2024-02-29", "--no-mouse", "s"}, CheckOptions).status, 0);
  EXPECT_EQ(Run({"--no-mouse", "--date=2024-02-29", "s"}, CheckOptions).status, 0);
  // Asks for the wrong day, and the next line leaves the mouse in, to show that CheckOptions
  // notices each option.
  EXPECT_EQ(Run({"s", "--date", "2024-02-28", "--no-mouse"}, CheckOptions).status, 1);
  EXPECT_EQ(Run({"--date", "2024-02-29", "s"}, CheckOptions).status, 1);
}

TEST_F(ReplayTool, ShotsAreWrittenAndAFailedOneFailsTheRun) {
  WriteWholeFile("s", "shot title.png\nkey Esc\n");
  ToolRun run = Run({"s"}, ShowAndWait);
  EXPECT_EQ(run.status, 0);
  IndexedImage title;
  EXPECT_TRUE(ReadIndexedPng("title.png", title));

  WriteWholeFile("s", "shot no/such/dir.png\nkey Esc\n");
  run = Run({"s"}, ShowAndWait);
  // The program returned 0, but the failed shot replaces its status. The shot's line still counts
  // as used, so left is 0.
  EXPECT_EQ(run.status, headless::kOutputFailed);
  EXPECT_EQ(run.errors,
            "s:1: cannot write shot no/such/dir.png: No such file or directory\n"
            "replay: frames=0 waited_ms=0 left=0\n");
}

}  // namespace
