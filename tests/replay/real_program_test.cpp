// The tool with the real program: where its file lands and how a run ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/driver.h"
#include "replay_tool.h"
#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"

namespace {

class RealProgram : public ::testing::Test {
 protected:
  int Run(const std::string& script, std::string& out, std::string& errors) {
    WriteWholeFile("run.script", script);
    const char* arguments[] = {"quor-appgen-replay", "--date", "2024-05-06", "run.script"};
    std::FILE* outFile = std::tmpfile();
    std::FILE* errorFile = std::tmpfile();
    const int status =
        replay_tool::RunReplayTool(4, arguments, app::RunProgram, outFile, errorFile);
    out = StreamText(outFile);
    errors = StreamText(errorFile);
    std::fclose(outFile);
    std::fclose(errorFile);
    return status;
  }

  ScratchDirectory directory_;
};

TEST_F(RealProgram, EscAtTheTitleEndsWithTheColourBanner) {
  std::string out, errors;
  EXPECT_EQ(Run("shot title.png\nkey Esc\n", out, errors), 0);
  EXPECT_NE(out.find("\x1b["), std::string::npos);
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(errors.rfind("replay: frames=", 0), 0u) << errors;
  EXPECT_NE(errors.find(" left=0\n"), std::string::npos) << errors;
  EXPECT_EQ(DirectoryNames(directory_.path()),
            (std::vector<std::string>{"run.script", "title.png"}));

  IndexedImage title;
  ASSERT_TRUE(ReadIndexedPng("title.png", title));
  EXPECT_EQ(title.palette.size(), 256u);
  EXPECT_EQ(title.palette[255], (std::array<uint8_t, 3>{255, 255, 255}));
}

TEST_F(RealProgram, ASavedApplicationLandsInTheCurrentDirectory) {
  std::string out, errors;
  EXPECT_EQ(Run("keys Down Down Enter\nkey Enter\ntype KESTREL\nkey Enter\nkey Esc\nkey y\n"
                "key Space\n",
                out, errors),
            0);
  const std::string application = ReadWholeFile("CODER.app");
  EXPECT_NE(application.find("KESTREL"), std::string::npos);
  EXPECT_NE(application.find("\r\n"), std::string::npos);
  EXPECT_EQ(DirectoryNames(directory_.path()),
            (std::vector<std::string>{"CODER.app", "run.script"}));
}

TEST_F(RealProgram, AScriptThatRunsOutIsCutOff) {
  std::string out, errors;
  EXPECT_EQ(Run("key Down\n", out, errors), 3);
  EXPECT_EQ(out, "");
  EXPECT_NE(errors.find(" left=0\n"), std::string::npos) << errors;
}

}  // namespace
