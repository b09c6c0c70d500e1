// Faults that end the program with a run-time error report: the back buffer that cannot be
// obtained, and a console that cannot take the banner, through the headless machine's seams
// and for real, with the replay tool's standard output on a full device, closed, or a pipe
// nobody reads. Each ends with its report on standard error and its number as the status,
// never with a hang, and an application saved before the banner is whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/driver.h"
#include "application_check.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "platform/headless/replay_tool.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

using test_process::ChildResult;
using test_process::Output;
using test_process::RunChild;

using Names = std::vector<std::string>;

constexpr std::string_view kSaveScript =
    "key Down\nkey Down\nkey Enter\nkey Enter\ntype kestrel\nkey Enter\nkey Esc\nkey y\n"
    "key Enter\n";

int WithoutBackBuffer() {
  headless::FailNextAllocation();
  return app::RunProgram();
}

long FailingConsoleWrite = 0;
int WithFailingConsole() {
  headless::FailConsoleWritesFrom(FailingConsoleWrite);
  return app::RunProgram();
}

void ExpectWholeCoder() {
  const std::string file = ReadWholeFile("CODER.app");
  EXPECT_EQ(fuzz::ApplicationFileProblem(file, 3, kTestDate), "");
  EXPECT_NE(file.find("handle         - KESTREL\r\n"), std::string::npos);
}

class RunTimeErrors : public ::testing::Test {
 protected:
  void TearDown() override { headless::ResetFileState(); }
  ScratchDirectory directory_;
};

TEST_F(RunTimeErrors, NoBackBufferStopsAtOnceWithError203) {
  WriteWholeFile("run.script", kSaveScript);
  const char* arguments[] = {"quor-appgen-replay", "--date", kTestDateArgument, "run.script"};
  std::FILE* out = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  const int status = headless::RunReplayTool(4, arguments, WithoutBackBuffer, out, errors);
  const std::string outText = StreamText(out);
  const std::string errorText = StreamText(errors);
  std::fclose(out);
  std::fclose(errors);

  EXPECT_EQ(status, 203);
  // The program's report, then the tool's summary: no frame shown, no key taken, nothing
  // written.
  EXPECT_EQ(headless::ReportedLines(), Names{"Runtime error 203: heap overflow"});
  EXPECT_EQ(errorText, "replay: frames=0 waited_ms=0 left=15\n");
  EXPECT_EQ(outText, "");
  EXPECT_EQ(DirectoryNames("."), Names{"run.script"});
}

TEST_F(RunTimeErrors, EveryConsoleWriteOfTheBannerCanFail) {
  headless::ReplayOptions options;
  options.dateFixed = true;
  options.date = kTestDate;
  options.consoleColour = true;
  FailingConsoleWrite = 0;
  ASSERT_EQ(
      headless::Replay(headless::Lines(kSaveScript), options, WithFailingConsole, "save").status,
      0);
  const std::string banner = headless::ConsoleText();

  int failed = 0;
  for (FailingConsoleWrite = 1;; ++FailingConsoleWrite) {
    SCOPED_TRACE(FailingConsoleWrite);
    std::filesystem::remove("CODER.app");
    const auto result =
        headless::Replay(headless::Lines(kSaveScript), options, WithFailingConsole, "save");
    if (result.status == 0) break;
    ++failed;
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(headless::ReportedLines(), Names{"Runtime error 101: disk write error"});
    // What came before the failing write reached the console; nothing came after it.
    EXPECT_EQ(banner.compare(0, headless::ConsoleText().size(), headless::ConsoleText()), 0);
    EXPECT_LT(headless::ConsoleText().size(), banner.size());
    EXPECT_EQ(result.left, 0);
    ExpectWholeCoder();
    ASSERT_LT(failed, 1000);
  }
  // Both banner lines, character by character, with their colour changes.
  EXPECT_GT(failed, 100);
}

TEST_F(RunTimeErrors, AStandardOutputThatCannotBeWrittenEndsTheReplayToolWithError101) {
  const struct {
    const char* output;
    Output kind;
    std::string_view script;
  } cases[] = {
      {"a full device, after a save", Output::DeviceFull, kSaveScript},
      {"a full device, left at the menu", Output::DeviceFull, "key Esc\n"},
      {"closed, after a save", Output::Closed, kSaveScript},
      {"a pipe whose reader has gone, after a save", Output::GoneReader, kSaveScript},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::filesystem::remove("CODER.app");
    WriteWholeFile("run.script", c.script);
    const ChildResult child =
        RunChild({QUOR_REPLAY_TOOL, "--date", kTestDateArgument, "run.script"},
                 directory_.path().string(), c.kind, std::chrono::seconds(60));
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.exited) << "signal " << child.signal;
    EXPECT_EQ(child.status, 101);
    EXPECT_EQ(child.errors.rfind("Runtime error 101: disk write error\nreplay: frames=", 0), 0u)
        << child.errors;
    // With descriptor 1 free, the files the tool opens may get it: none may take the banner.
    EXPECT_EQ(ReadWholeFile("run.script"), c.script);
    if (c.script == kSaveScript) {
      ExpectWholeCoder();
      EXPECT_EQ(DirectoryNames("."), (Names{"CODER.app", "run.script"}));
    } else {
      EXPECT_EQ(DirectoryNames("."), Names{"run.script"});
    }
  }
}

TEST_F(RunTimeErrors, AWritableStandardOutputGetsTheWholeBanner) {
  WriteWholeFile("run.script", kSaveScript);
  const ChildResult child =
      RunChild({QUOR_REPLAY_TOOL, "--date", kTestDateArgument, "run.script"},
               directory_.path().string(), Output::Captured, std::chrono::seconds(60));
  EXPECT_EQ(child.status, 0);
  EXPECT_NE(child.out.find("send comments to"), std::string::npos);
  EXPECT_EQ(child.errors.rfind("replay: frames=173 ", 0), 0u) << child.errors;
  ExpectWholeCoder();
}

}  // namespace
