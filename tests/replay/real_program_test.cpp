// quor-appgen-replay itself, the program the scripts, the page's tests and compare-replays run:
// where its file lands and how a run ends. (Its command line is tested in process, with
// stand-in programs, by replay_tool_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"

namespace {

using test_process::ChildResult;

// Runs the built tool as a child process in a scratch directory. The tests use bare file names and
// also list directory_, so the two agree only while the scratch directory is the current one.
class RealTool : public ::testing::Test {
 protected:
  ChildResult Run(const std::string& script) {
    WriteWholeFile("run.script", script);
    // The fixed date keeps a run independent of the day it is made on, and the limit of 60 seconds
    // bounds a child that hangs.
    return test_process::RunChild({QUOR_REPLAY_TOOL, "--date", "2024-05-06", "run.script"},
                                  directory_.path().string(), test_process::Output::Captured,
                                  std::chrono::seconds(60));
  }

  ScratchDirectory directory_;
};

TEST_F(RealTool, EscAtTheTitleEndsWithTheColourBanner) {
  const ChildResult run = Run("shot title.png\nkey Esc\n");
  EXPECT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\x1b["), std::string::npos);
  // back() on an empty string is undefined, so this has to stop the test first.
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
  // rfind with position 0 asks whether the text starts with the summary.
  EXPECT_EQ(run.errors.rfind("replay: frames=", 0), 0u) << run.errors;
  EXPECT_NE(run.errors.find(" left=0\n"), std::string::npos) << run.errors;
  // The whole listing is compared, so a stray file fails the test too.
  EXPECT_EQ(DirectoryNames(directory_.path()),
            (std::vector<std::string>{"run.script", "title.png"}));

  IndexedImage title;
  ASSERT_TRUE(ReadIndexedPng("title.png", title));
  EXPECT_EQ(title.palette.size(), 256u);
  EXPECT_EQ(title.palette[255], (std::array<uint8_t, 3>{255, 255, 255}));
}

TEST_F(RealTool, ASavedApplicationLandsInTheCurrentDirectory) {
  const ChildResult run =
      Run("keys Down Down Enter\nkey Enter\ntype KESTREL\nkey Enter\nkey Esc\nkey y\nkey Space\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string application = ReadWholeFile("CODER.app");
  EXPECT_NE(application.find("KESTREL"), std::string::npos);
  // The saved file keeps CR LF line ends, so it must be read without translating them.
  EXPECT_NE(application.find("\r\n"), std::string::npos);
  EXPECT_EQ(DirectoryNames(directory_.path()),
            (std::vector<std::string>{"CODER.app", "run.script"}));
}

TEST_F(RealTool, AScriptThatRunsOutIsCutOff) {
  const ChildResult run = Run("key Down\n");
  // Status 3 means the program still waited when the script had nothing more to give; left=0 below
  // shows every line was used.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.errors.find(" left=0\n"), std::string::npos) << run.errors;
}

}  // namespace
