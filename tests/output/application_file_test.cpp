/*
 * Checks the saved application file by filling the global form, writing the file through the
 * headless file layer and comparing it with the expected lines or with the text the output code
 * builds. The fixture restarts the machine on a fixed date and resets the shared form and program
 * state, so a role must be chosen in each test before saving. Later tests inject file errors to
 * see that a failed save is reported and leaves the earlier file as it was.
 */
#include "output/application_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/driver.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "form/roles.h"
#include "platform/headless/headless_machine.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"

namespace {

using form::Form;

// Both rules are as wide as the heading with a ten-character date: 16 characters of "quor
// application", 51 spaces and "12/25/1996" make 77.
const std::string kLineRule(77, '\xC4');
const std::string kDotRule(77, '\xFA');

// Each test runs in a directory of its own, since the file lands in the current one.
class ApplicationFileTest : public ::testing::Test {
 protected:
  void SetUp() override { StartOn({1996, 12, 25}); }
  // Drops a fault or file state that a test left behind, so that it cannot reach the next test.
  void TearDown() override {
    headless::ResetFileState();
    app::ResetProgramState();
  }

  // May be called again inside a test to change the date: it starts a new machine and clears the
  // answers, so it has to come before Choose and before anything is stored in the form.
  static void StartOn(platform::Date date) {
    headless::MachineOptions options;
    options.dateFixed = true;
    options.date = date;
    headless::StartMachine(options);
    app::ResetProgramState();
    headless::ResetFileState();
    form::ResetGeneralAnswers();
  }
  // Sets the two things a save depends on together: the role number passed to the writer and the
  // questions that belong to that role.
  static void Choose(int16_t role) {
    form::Loop.ChosenRole = role;
    form::ChooseRoleQuestions(role);
  }
  // The last line gets its CR LF too, so the expected file ends with a line break.
  static std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  // Line by line first, for a readable report, then byte for byte.
  static void ExpectFile(const std::string& actual, const std::vector<std::string>& lines) {
    // Only text closed by CR LF becomes a line: "a\r\nb" gives just "a". A tail without its line
    // break is therefore missed here and caught by the whole-text comparison at the end.
    std::vector<std::string> got;
    std::size_t start = 0;
    for (std::size_t end; (end = actual.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      got.push_back(actual.substr(start, end - start));
    }
    // Stops at the shorter list, so a missing or extra line gives a count mismatch below instead
    // of a read past the end.
    for (std::size_t i = 0; i < lines.size() && i < got.size(); ++i) {
      EXPECT_EQ(got[i], lines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(got.size(), lines.size());
    EXPECT_EQ(actual, Join(lines));
  }
  // Lists the whole directory, so a stray temporary file beside the application would fail the
  // test as well.
  std::vector<std::string> Files() const { return DirectoryNames(directory_.path()); }

  // As a member it exists before SetUp runs and outlives TearDown.
  ScratchDirectory directory_;
};

TEST(RoleWord, NamesTheFileAfterTheRoleAndNothingElse) {
  EXPECT_EQ(output::ApplicationFileName(3), "CODER.app");
  // The one name with a space in it gives up the space and what follows.
  EXPECT_EQ(output::ApplicationFileName(5), "DISTRO.app");
  // Roles count from 1, so 0 and kRoleCount + 1 are the nearest numbers outside on either side;
  // both give an empty word.
  EXPECT_EQ(output::RoleWord(0), "");
  EXPECT_EQ(output::RoleWord(form::kRoleCount + 1), "");
}

TEST_F(ApplicationFileTest, SysopCoderApplication) {
  Choose(3);
  form::GeneralAnswers& g = Form.GeneralAnswers;
  g.handle.Store("KESTRIM");
  g.abbreviation.Store("KS");
  g.realName.Store("JOHN Q DOE");
  g.age = 19;
  g.voicePhone.Store("555-1234");
  g.dataPhone.Store("(555)555-9876");
  g.email.Store("KES@QUOR.ORG");
  g.cityState.Store("SPRINGFIELD, IL");
  g.yearsBbsing.Store("7");
  g.sysopFlag = 'Y';
  g.boardName.Store("THE PIT");
  g.boardNumber.Store("555-0000");
  // Entries 1 and 3 stay empty on purpose: the file keeps all four lines, so ACID and ICE are each
  // followed by a blank one.
  g.groupExperience[0].Store("ACID");
  g.groupExperience[2].Store("ICE");
  // Entry 0 is a filler so that answers[k] goes to answer[k]. Answers 1 to 10 belong to one
  // question each, and 11 to 14 are the four lines of the last one. The file puts one space before
  // each answer: the empty answer 12 becomes a single space, and the three leading spaces of
  // answer 13 become four.
  const char* answers[] = {"",          "INTROS",
                           "12",        "200",
                           "A WEEK",    "4",
                           "ASM AND C", "13H, X",
                           "FIRE",      "SECOND REALITY",
                           "MOD, S3M",  "HI ALL",
                           "",          "   TWO SPACES IN FRONT",
                           "BYE"};
  for (int k = 1; k <= 14; ++k) Form.RoleAnswers.answer[k].Store(answers[k]);

  ASSERT_TRUE(output::WriteApplicationFile(form::Loop.ChosenRole));
  ExpectFile(ReadWholeFile("CODER.app"),
             {
                 "quor application" + std::string(51, ' ') + "12/25/1996",
                 "created by quor appgen",
                 kLineRule,
                 "                                        CODER",
                 kDotRule,
                 "",
                 "handle         - KESTRIM",
                 "abbreviation   - KS",
                 "real name      - JOHN Q DOE",
                 "age            - 19",
                 "voice phone #  - 555-1234",
                 "data phone #   - (555)555-9876",
                 "e-mail address - KES@QUOR.ORG",
                 "city/state     - SPRINGFIELD, IL",
                 "years bbsing   - 7",
                 "sysop of       - THE PIT",
                 "board number   - 555-0000",
                 "previous group experience:",
                 "ACID",
                 "",
                 "ICE",
                 "",
                 kDotRule,
                 "",
                 "specialty (loaders/demos/intros/etc.)",
                 " INTROS",
                 "",
                 "years coding",
                 " 12",
                 "",
                 "number of loaders/intros written (approx.)",
                 " 200",
                 "",
                 "how long does it take you to code something?",
                 " A WEEK",
                 "",
                 "how many loaders/intros can you do per month?",
                 " 4",
                 "",
                 "what programming languages are you fluent in?",
                 " ASM AND C",
                 "",
                 "what video modes can you code in?",
                 " 13H, X",
                 "",
                 "what 3d/2d vga effects can you do?",
                 " FIRE",
                 "",
                 "favorite demos / coding influences",
                 " SECOND REALITY",
                 "",
                 "can you incorporate music into your productions? if so, what formats?",
                 " MOD, S3M",
                 "",
                 "anything you want to add? comments? questions? stuff we should know?",
                 " HI ALL",
                 " ",
                 "    TWO SPACES IN FRONT",
                 " BYE",
                 "",
                 kDotRule,
             });
  EXPECT_EQ(Files(), std::vector<std::string>{"CODER.app"});
}

TEST_F(ApplicationFileTest, EmptyDistroApplicationOfANonSysop) {
  // Replaces the date from SetUp with one of single digits, which is written without padding as
  // 1/1/2000. The gap before it stays 51 spaces, so this heading is shorter than the rules.
  StartOn({2000, 1, 1});
  Choose(5);
  ASSERT_TRUE(output::WriteApplicationFile(form::Loop.ChosenRole));
  const char* prompts[] = {"bbs software",
                           "number of nodes",
                           "operational hours",
                           "number of users",
                           "number of callers per day",
                           "approx. daily file output (mb)",
                           "how long has your bbs been running",
                           "what networks does your bbs participate in?",
                           "other groups you currently a distro site for",
                           "why do you want to distribute quor paks?"};
  std::vector<std::string> lines = {
      "quor application" + std::string(51, ' ') + "1/1/2000",
      "created by quor appgen",
      kLineRule,
      "                                       DISTRO",
      kDotRule,
      "",
      "handle         - ",
      "abbreviation   - ",
      "real name      - ",
      "age            - 0",
      "voice phone #  - ",
      "data phone #   - ",
      "e-mail address - ",
      "city/state     - ",
      "years bbsing   - ",
      "not a sysop",
      "previous group experience:",
      "",
      "",
      "",
      "",
      kDotRule,
      "",
  };
  // An unanswered question still takes three lines: the prompt, a lone space for the empty answer
  // and a blank line.
  for (const char* prompt : prompts) {
    lines.push_back(prompt);
    lines.push_back(" ");
    lines.push_back("");
  }
  lines.push_back("anything you want to add? comments? questions? stuff we should know?");
  for (int k = 0; k < 4; ++k) lines.push_back(" ");
  lines.push_back("");
  lines.push_back(kDotRule);
  // Guards the list built above: 23 lines up to the first prompt, 10 times 3 for the prompts, then
  // the last prompt, its 4 answer lines, a blank line and the rule make 60.
  ASSERT_EQ(lines.size(), 60u);
  ExpectFile(ReadWholeFile("DISTRO.app"), lines);
}

TEST_F(ApplicationFileTest, OnlyYAndSmallYMakeASysop) {
  Choose(4);
  // The board name is stored for every flag, so its absence from a non-sysop's text comes from the
  // flag and not from an empty field.
  Form.GeneralAnswers.boardName.Store("THE PIT");
  const struct {
    char flag;
    bool sysop;
  } cases[] = {{'Y', true}, {'y', true}, {'N', false}, {'n', false}, {'X', false}, {0, false}};
  for (const auto& c : cases) {
    Form.GeneralAnswers.sysopFlag = c.flag;
    const std::string text = output::ApplicationFileText(form::Loop.ChosenRole);
    const bool boardLines =
        text.find("\r\nsysop of       - THE PIT\r\nboard number   - \r\n") != std::string::npos;
    // The flag is printed as a number because the 0 case has no visible character.
    EXPECT_EQ(boardLines, c.sysop) << int{c.flag};
    EXPECT_EQ(text.find("\r\nnot a sysop\r\n") != std::string::npos, !c.sysop) << int{c.flag};
    EXPECT_NE(text.find("how many ld bbs's are u a member of?\r\n"), std::string::npos);
  }
}

TEST_F(ApplicationFileTest, SavingAgainReplacesTheFile) {
  Choose(1);
  Form.GeneralAnswers.handle.Store("FIRST");
  ASSERT_TRUE(output::WriteApplicationFile(form::Loop.ChosenRole));
  Form.GeneralAnswers.handle.Store("SECOND");
  ASSERT_TRUE(output::WriteApplicationFile(form::Loop.ChosenRole));
  // This comparison would also fail if part of the first save were left in the file. Both sides
  // come from the same text builder, so the next line checks separately that the new handle is
  // there.
  EXPECT_EQ(ReadWholeFile("ARTIST.app"), output::ApplicationFileText(form::Loop.ChosenRole));
  EXPECT_NE(ReadWholeFile("ARTIST.app").find("handle         - SECOND\r\n"), std::string::npos);
  EXPECT_EQ(Files(), std::vector<std::string>{"ARTIST.app"});
}

TEST_F(ApplicationFileTest, AFailedSaveSaysWhyAndKeepsTheOldFile) {
  Choose(3);
  Form.GeneralAnswers.handle.Store("OLD");
  ASSERT_TRUE(output::WriteApplicationFile(form::Loop.ChosenRole));
  const std::string old = ReadWholeFile("CODER.app");
  Form.GeneralAnswers.handle.Store("NEW");

  // One fault for each stage of a save: creating the file, writing to it and closing it. The
  // lambdas capture nothing, which lets them convert to plain function pointers.
  const struct {
    void (*fault)();
    const char* reason;
  } cases[] = {
      {[] { headless::FailNextFileCreate(EACCES); }, "Permission denied"},
      {[] { headless::FailFileWritesAfter(100, ENOSPC); }, "No space left on device"},
      {[] { headless::FailNextFileClose(EIO); }, "Input/output error"},
  };
  for (const auto& c : cases) {
    // Clears the previous case's fault before arming the next, so that each save meets only its
    // own error.
    headless::ResetFileState();
    c.fault();
    // Counted after the reset and just before the save, so the check asks for exactly one new line
    // whatever was reported earlier.
    const std::size_t reported = headless::ReportedLines().size();
    EXPECT_FALSE(output::WriteApplicationFile(form::Loop.ChosenRole)) << c.reason;
    EXPECT_EQ(headless::ReportedLines().size(), reported + 1);
    EXPECT_EQ(headless::ReportedLines().back(),
              std::string("quor-appgen: could not save CODER.app: ") + c.reason);
    // The form already holds NEW, so finding the old text shows that nothing of the failed save
    // reached the file. The directory listing then shows that no partial file was left beside it.
    EXPECT_EQ(ReadWholeFile("CODER.app"), old) << c.reason;
    EXPECT_EQ(Files(), std::vector<std::string>{"CODER.app"}) << c.reason;
  }
}

TEST_F(ApplicationFileTest, NoRoleWritesNothing) {
  // Set directly instead of through Choose, since role 0 has no file name to write to.
  form::Loop.ChosenRole = 0;
  EXPECT_FALSE(output::WriteApplicationFile(form::Loop.ChosenRole));
  // Must be an ASSERT: the next line reads element 0, which an empty list does not have. There,
  // rfind with position 0 only matches at the very start, so it tests the prefix and leaves the
  // rest of the message open.
  ASSERT_EQ(headless::ReportedLines().size(), 1u);
  EXPECT_EQ(headless::ReportedLines()[0].rfind("quor-appgen: could not save", 0), 0u);
  EXPECT_TRUE(Files().empty());
}

}  // namespace
