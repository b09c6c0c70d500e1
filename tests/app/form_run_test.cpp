// Whole applications filled in through the replay engine, keys and pointer, compared byte for
// byte with files written out by hand from the file format; and saves that fail.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "platform/common/file_faults.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/scratch_directory.h"

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string Data(const std::string& name) {
  return ReadWhole(std::string(QUOR_TEST_DATA) + "/" + name);
}

class FormRunTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ResetFileState(); }

  headless::ReplayResult Run(const std::string& script) {
    headless::ReplayOptions options;
    options.dateFixed = true;
    options.date = {1996, 12, 2};
    return headless::Replay(script, "form.script", options, app::RunProgram);
  }
  static uint8_t Pixel(int x, int y) { return headless::ScreenPixels()[y * 320 + x]; }
  // Columns of row 193 (the top row of the prompt line's letters) drawn in colour 255.
  static int PromptLineInk() {
    int ink = 0;
    for (int x = 0; x < 320; ++x) ink += Pixel(x, 193) == 255;
    return ink;
  }

  ScratchDirectory directory;
};

TEST_F(FormRunTest, SysopCoderWithTheKeyboard) {
  const auto result = Run(Data("coder-keys.script"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  // Title, title panel out, main panel in, dissolve, fade to black.
  EXPECT_EQ(result.frames, 10 + 64 + 10 + 25 + 64);
  // 26 edits of 200 ms and the sysop toggle's extra 400 ms.
  EXPECT_EQ(result.waitedMs, 26 * 200 + 400);
  EXPECT_EQ(ReadWhole("CODER.app"), Data("CODER.app.expected"));
  EXPECT_TRUE(std::filesystem::exists("instructions.png"));
  // Nothing else is left in the directory: no temporary file.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(FormRunTest, DistroSiteWithThePointerAndADetourThroughThePrompt) {
  const auto result = Run(Data("distro-pointer.script"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.waitedMs, 12 * 200);
  EXPECT_EQ(ReadWhole("DISTRO.app"), Data("DISTRO.app.expected"));
}

TEST_F(FormRunTest, EveryRoleNamesItsFileAndHeading) {
  const char* names[] = {"", "ARTIST", "WRITER", "CODER", "COURIER", "DISTRO", "TRACKER"};
  for (int role = 1; role <= 6; ++role) {
    std::string script;
    for (int i = 1; i < role; ++i) script += "key Down\n";
    script += "key Enter\nkey PgUp\nkey Esc\nkey Y\nkey Enter\n";
    const auto result = Run(script);
    EXPECT_EQ(result.status, 0) << role;
    const std::string file = ReadWhole(std::string(names[role]) + ".app");
    ASSERT_FALSE(file.empty()) << role;
    EXPECT_NE(file.find(std::string(45 - std::strlen(names[role]), ' ') + names[role] + "\r\n"),
              std::string::npos)
        << role;
    // Page 2 asked the role's own questions.
    const std::string first(
        form::LowerCase(form::RoleQuestions[role].rows[1].prompt.View()).View());
    EXPECT_NE(file.find("\r\n" + first + "\r\n"), std::string::npos) << role;
  }
}

TEST_F(FormRunTest, NoAtThePromptWritesNothing) {
  const auto result = Run("key Enter\nkey Enter\ntype abc\nkey Enter\nkey Esc\nkey n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.frames, 173);
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(FormRunTest, KeysTypedAheadAndClicksDoNotAnswerThePrompt) {
  // "y" typed ahead with the Esc is thrown away; the click is ignored; Esc then goes back.
  const auto result = Run("key Enter\nkeys Esc y\nclick left\nshot back.png\nkey Esc\nkey x\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_FALSE(std::filesystem::exists("ARTIST.app"));
  // Back on page 1 with the prompt's rows restored to the backdrop.
  EXPECT_EQ(form::Loop.CurrentPage, 1);
  EXPECT_EQ(PromptLineInk(), 0);
}

TEST_F(FormRunTest, AFailedSaveSaysSoAndLetsTheApplicantTryAgain) {
  platform::FailNextFileCreate(EACCES);
  testing::internal::CaptureStderr();
  const auto result =
      Run("key Enter\nkey Enter\ntype kim\nkey Enter\nkey Esc\nkey Y\nkey R\nkey Enter\n");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(errors.find("could not save ARTIST.app: Permission denied"), std::string::npos)
      << errors;
  const std::string file = ReadWhole("ARTIST.app");
  EXPECT_NE(file.find("handle         - KIM\r\n"), std::string::npos);
}

TEST_F(FormRunTest, AfterAFailedSaveEscGoesBackToTheFormWithTheAnswers) {
  platform::FailFileWritesAfter(100, ENOSPC);
  testing::internal::CaptureStderr();
  const auto result = Run("key Enter\nkey Enter\ntype kim\nkey Enter\nkey Esc\nkey Y\nkey Esc\n");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.status, 3);  // cut off on page 1, where the applicant is back
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  EXPECT_EQ(form::Form.GeneralAnswers.handle.View(), "KIM");
  EXPECT_EQ(PromptLineInk(), 0);
}

TEST_F(FormRunTest, TheFailureMessageNamesTheFileAndLeavingSavesNothing) {
  platform::FailNextFileClose(EIO);
  testing::internal::CaptureStderr();
  // The shot is taken while the message waits for its answer.
  const auto result = Run("key Down\nkey Down\nkey Enter\nkey Esc\nkey y\nkey N\n");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(errors.find("could not save CODER.app"), std::string::npos) << errors;
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(FormRunTest, TheFailureMessageIsDrawnInThePromptsPlace) {
  platform::FailNextFileCreate(EACCES);
  testing::internal::CaptureStderr();
  Run("key Down\nkey Down\nkey Enter\nkey Esc\nkey y\n");
  testing::internal::GetCapturedStderr();
  // Cut off while the message waits: "CANNOT SAVE CODER.APP - [R]ETRY, [N]O SAVE, [ESC] BACK",
  // 54 characters ending at column 315. Its first letter C: .## on the top row.
  const int x = 312 - 4 * 54;
  EXPECT_NE(Pixel(x + 5, 193), 255);
  EXPECT_EQ(Pixel(x + 6, 193), 255);
  EXPECT_EQ(Pixel(x + 7, 193), 255);
  EXPECT_EQ(Pixel(x + 5, 194), 255);
  EXPECT_GT(PromptLineInk(), 60);
  for (int col = 0; col < x + 5; ++col) EXPECT_NE(Pixel(col, 193), 255) << col;
}

}  // namespace
