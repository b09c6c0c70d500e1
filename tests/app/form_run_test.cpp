// Whole applications filled in through the replay engine, keys and pointer, compared byte for
// byte with files checked by hand against the file format. (Saves that fail are in
// tests/faults/save_faults_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/driver.h"
#include "form/loop_variables.h"
#include "form/roles.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/screen.h"
#include "support/test_date.h"

namespace {

class FormRunTest : public ::testing::Test {
 protected:
  headless::ReplayResult Run(const std::string& script) {
    headless::ReplayOptions options;
    options.dateFixed = true;
    options.date = kTestDate;
    return headless::Replay(headless::Lines(script), options, app::RunProgram, "form.script");
  }

  ScratchDirectory directory_;
};

TEST_F(FormRunTest, SysopCoderWithTheKeyboard) {
  const auto result = Run(TestData("coder-keys.script"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  // Title, title panel out, main panel in, dissolve, fade to black.
  EXPECT_EQ(result.frames, 10 + 64 + 10 + 25 + 64);
  // 26 edits of 200 ms and the sysop toggle's extra 400 ms.
  EXPECT_EQ(result.waitedMs, 26 * 200 + 400);
  EXPECT_EQ(ReadWholeFile("CODER.app"), TestData("CODER.app.expected"));
  EXPECT_TRUE(std::filesystem::exists("instructions.png"));
  // Nothing else is left in the directory: no temporary file.
  EXPECT_EQ(DirectoryNames(directory_.path()),
            (std::vector<std::string>{"CODER.app", "instructions.png"}));
}

TEST_F(FormRunTest, DistroSiteWithThePointerAndADetourThroughThePrompt) {
  const auto result = Run(TestData("distro-pointer.script"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.waitedMs, 12 * 200);
  EXPECT_EQ(ReadWholeFile("DISTRO.app"), TestData("DISTRO.app.expected"));
}

// Every row of both pages typed well past its length: the files, checked by hand, show each
// role's own heading and questions and every answer cut at its row's length.
TEST_F(FormRunTest, EveryRoleAsksItsQuestionsAndCutsEachAnswerAtItsLength) {
  for (int16_t role = 1; role <= form::kRoleCount; ++role) {
    const std::string word(form::RoleTable[role].fileWord);
    SCOPED_TRACE(word);
    std::string script;
    for (int i = 1; i < role; ++i) script += "key Down\n";
    script += "key Enter\n" + TestData("every-answer-full.script");
    const auto result = Run(script);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.left, 0);
    const std::string name = word + ".app";
    EXPECT_EQ(ReadWholeFile(name), TestData(word + "-full.app.expected"));
    EXPECT_EQ(DirectoryNames(directory_.path()), std::vector<std::string>{name});
    std::filesystem::remove(name);
  }
}

TEST_F(FormRunTest, NoAtThePromptWritesNothing) {
  const auto result = Run("key Enter\nkey Enter\ntype abc\nkey Enter\nkey Esc\nkey n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.frames, 173);
  EXPECT_TRUE(std::filesystem::is_empty(directory_.path()));
}

TEST_F(FormRunTest, KeysTypedAheadAndClicksDoNotAnswerThePrompt) {
  // "y" typed ahead with the Esc is thrown away; the click is ignored; Esc then goes back.
  const auto result = Run("key Enter\nkeys Esc y\nclick left\nshot back.png\nkey Esc\nkey x\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_FALSE(std::filesystem::exists("ARTIST.app"));
  // Back on page 1 with the prompt's rows restored to the backdrop.
  EXPECT_EQ(form::Loop.CurrentPage, 1);
  // The prompt line's letters start on row 193.
  EXPECT_EQ(CountOnRow(193, 255), 0);
}

}  // namespace
