/*
 * Checks the form's data without drawing anything: the one global Form record, the mapping from
 * screen rows to its fields and permitted characters, the role table, and the number and case
 * conversions. The tests on Form go through a fixture that resets the record before and after,
 * because they all write to the same global. A role's questions reach Form only when they are
 * copied in from the role table, so the tests compare the copy with its source. Rows and roles
 * count from 1 throughout, while the lists of expected values here count from 0.
 */
#include "form/form_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "form/roles.h"

namespace {

using form::Form;

// Makes an owned copy, so a view into a temporary, such as the result of IntToText, is read before
// the temporary goes at the end of the full expression.
std::string Text(std::string_view view) {
  return std::string(view);
}

// Resets on both sides of a test, so that neither an earlier test's answers nor this one's can
// leak through the global record.
class FormModelTest : public ::testing::Test {
 protected:
  void SetUp() override { form::ResetFormState(); }
  void TearDown() override { form::ResetFormState(); }
};

TEST_F(FormModelTest, StartsZeroAndTheTemplateSetsOnlyTheSysopFlag) {
  // A reference into the global record, not a copy, so the checks after the reset below see the
  // new values.
  const form::GeneralAnswers& general = Form.GeneralAnswers;
  EXPECT_EQ(general.sysopFlag, 0);
  for (int r = 1; r <= form::kRoleRows; ++r) EXPECT_EQ(Form.RoleAnswers.answer[r].length, 0);
  for (int r = 1; r <= form::kTableRows; ++r) {
    EXPECT_EQ(Form.ActiveRoleQuestions.rows[r].prompt.length, 0);
    EXPECT_EQ(Form.ActiveRoleQuestions.rows[r].maxLength, 0);
  }

  // A role answer is planted first to show that resetting the general answers leaves the role
  // answers alone.
  Form.RoleAnswers.answer[3].Store("KEPT");
  form::ResetGeneralAnswers();
  EXPECT_EQ(general.sysopFlag, 'N');
  EXPECT_EQ(general.age, 0);
  // Rows 4 and 10 are left out because they have no text field: GeneralTextField gives null for
  // them, and the dereference below would fail. Their values, age and sysopFlag, are checked
  // directly above.
  for (int r : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(form::GeneralTextField(r)->length, 0) << "row " << r;
  }
  EXPECT_EQ(Text(Form.RoleAnswers.answer[3].View()), "KEPT");
}

TEST_F(FormModelTest, GeneralRowsMapToTheirFieldsAndCharacterSets) {
  form::GeneralAnswers& general = Form.GeneralAnswers;
  // Entry r - 1 belongs to row r. The addresses are compared, not the contents, so two rows
  // swapped by mistake would show even while both fields are empty.
  const std::vector<form::BoundedText<40>*> fields = {&general.handle,
                                                      &general.abbreviation,
                                                      &general.realName,
                                                      nullptr,
                                                      &general.voicePhone,
                                                      &general.dataPhone,
                                                      &general.email,
                                                      &general.cityState,
                                                      &general.yearsBbsing,
                                                      nullptr,
                                                      &general.boardName,
                                                      &general.boardNumber,
                                                      &general.groupExperience[0],
                                                      &general.groupExperience[1],
                                                      &general.groupExperience[2]};
  // Row 4 has a character set although it has no text field, since age is typed as digits. Row 10
  // has the empty set because it takes no typed text.
  const std::vector<std::string_view> sets = {
      form::LetterChars, form::LetterChars, form::LetterChars, form::DigitChars, form::PhoneChars,
      form::PhoneChars,  form::EmailChars,  form::CityChars,   form::DigitChars, {},
      form::NameChars,   form::PhoneChars,  form::NameChars,   form::NameChars,  form::NameChars};
  for (int r = 1; r <= 15; ++r) {
    EXPECT_EQ(form::GeneralTextField(r), fields[r - 1]) << "row " << r;
    EXPECT_EQ(form::GeneralRowChars(r), sets[r - 1]) << "row " << r;
  }
  // One row below and one above the valid range 1 to 15 must give null rather than a neighbouring
  // field.
  EXPECT_EQ(form::GeneralTextField(0), nullptr);
  EXPECT_EQ(form::GeneralTextField(16), nullptr);

  for (int r = 1; r <= 14; ++r) {
    // The condition groups as (r == 2 || r == 5) ? digits : answers, so just those two rows of the
    // role page are numeric.
    EXPECT_EQ(form::RoleRowChars(r), r == 2 || r == 5 ? form::DigitChars : form::AnswerChars)
        << "row " << r;
  }
}

TEST_F(FormModelTest, ChoosingARoleReplacesAllFifteenRows) {
  // Row 15 is filled with values that role 4 doesn't have, so a copy that stopped at row 14 or
  // skipped empty prompts would leave them behind.
  Form.ActiveRoleQuestions.rows[15].prompt.Store("LEFT OVER");
  Form.ActiveRoleQuestions.rows[15].maxLength = 3;
  form::ChooseRoleQuestions(4);
  for (int r = 1; r <= 15; ++r) {
    EXPECT_EQ(Text(Form.ActiveRoleQuestions.rows[r].prompt.View()),
              Text(form::RoleQuestions(4).rows[r].prompt.View()));
    EXPECT_EQ(Form.ActiveRoleQuestions.rows[r].maxLength, form::RoleQuestions(4).rows[r].maxLength);
  }
  // For role 4 the last row has no prompt but still has a length of 70, so an empty prompt doesn't
  // mean an unused row.
  EXPECT_EQ(Form.ActiveRoleQuestions.rows[15].prompt.length, 0);
  EXPECT_EQ(Form.ActiveRoleQuestions.rows[15].maxLength, 70);

  // Numbers just outside 1 to kRoleCount must change nothing: the first question is still the one
  // role 4 put there.
  form::ChooseRoleQuestions(0);
  form::ChooseRoleQuestions(form::kRoleCount + 1);
  EXPECT_EQ(Text(Form.ActiveRoleQuestions.rows[1].prompt.View()), "MODEM SPEED");
}

// The one place the roles are written out: what the applicant chooses from, the file each
// role's application takes its name from, and where the menu shows the names. Everything else
// takes them from the table.
TEST(RoleTable, HoldsTheRolesAsTheApplicantSeesThem) {
  const struct {
    const char* name;
    const char* fileWord;
    int16_t x, y;
    const char* firstQuestion;
  } roles[] = {
      {"ARTIST", "ARTIST", 140, 75, "TYPE OF ART (ANSI/ASCII,RIP,VGA)"},
      {"WRITER", "WRITER", 140, 84, "TYPE OF WRITING (STORIES, POEMS, ETC.)"},
      {"CODER", "CODER", 141, 93, "SPECIALTY (LOADERS/DEMOS/INTROS/ETC.)"},
      {"COURIER", "COURIER", 137, 102, "MODEM SPEED"},
      {"DISTRO SITE", "DISTRO", 129, 111, "BBS SOFTWARE"},
      {"TRACKER", "TRACKER", 137, 120, "WHAT PROGRAM DO YOU USE TO WRITE YOUR SONGS?"},
  };
  // This has to stop the test on a mismatch, because the loop below uses kRoleCount to index the
  // local list and would otherwise run past its end.
  ASSERT_EQ(form::kRoleCount, static_cast<int16_t>(std::size(roles)));
  for (int16_t role = 1; role <= form::kRoleCount; ++role) {
    // The list counts from 0 and RoleTable from 1: role 5 is roles[4], DISTRO SITE, the one entry
    // whose file word differs from its name.
    const auto& want = roles[role - 1];
    const form::RoleEntry& entry = form::RoleTable[role];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(entry.name, want.name);
    EXPECT_EQ(entry.fileWord, want.fileWord);
    EXPECT_EQ(entry.x, want.x);
    EXPECT_EQ(entry.y, want.y);
    EXPECT_EQ(form::RoleQuestions(role).rows[1].prompt.View(), want.firstQuestion);
  }
  EXPECT_FALSE(form::IsRole(0));
  EXPECT_FALSE(form::IsRole(form::kRoleCount + 1));
}

TEST(CharacterSets, AnswerCharsHoldsThePunctuationItNamesAndNothingElse) {
  for (char c : std::string_view(":\\.+-/*%><!@#$^&()_=~`|',")) {
    EXPECT_NE(form::AnswerChars.find(c), std::string_view::npos) << c;
  }
  // These are the characters a user could type but must not get into an answer; a change that
  // widens the set has to be made here as well.
  for (char c : std::string_view("?\";[]{}")) {
    EXPECT_EQ(form::AnswerChars.find(c), std::string_view::npos) << c;
  }
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_NE(form::AnswerChars.find(c), std::string_view::npos);
  EXPECT_NE(form::AnswerChars.find(' '), std::string_view::npos);
  // The sets differ in their punctuation: a comma belongs in a city line but not in an e-mail
  // address, and @ doesn't belong in a city line.
  EXPECT_EQ(form::EmailChars.find(','), std::string_view::npos);
  EXPECT_NE(form::CityChars.find(','), std::string_view::npos);
  EXPECT_EQ(form::CityChars.find('@'), std::string_view::npos);
}

// DigitsToInt doesn't reject anything: each character counts as its code less 48, times its power
// of ten, and the sum is kept to 32 bits. So 9999999999 less twice 4294967296 gives 1410065407.
// Callers that need a real number must filter the characters first.
TEST(Conversions, DigitsToIntAddsEveryCharacterAtItsPlace) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"", 0},
      {"0", 0},
      {"42", 42},
      {"07", 7},
      {"1A", 27},  // 10 + (65 - 48)
      {" ", -16},  // codes below 48 take away
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},  // wraps around
      {"4294967296", 0},
      {"9999999999", 1410065407},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(form::DigitsToInt(text), value) << text;
}

// The smallest value is in the list because it has no positive counterpart in 32 bits, so a
// conversion that simply negates its input would go wrong there.
TEST(Conversions, IntToTextIsPlainDecimal) {
  const std::vector<std::pair<int32_t, std::string>> cases = {{0, "0"},
                                                              {7, "7"},
                                                              {99, "99"},
                                                              {-12, "-12"},
                                                              {2147483647, "2147483647"},
                                                              {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Text(form::IntToText(value).View()), text);
}

// The second text holds the neighbours of the letter ranges, @ and [ around the capitals and ` and
// { around the small letters, to catch a range that is one too wide. The two bytes above 127 must
// pass through unchanged too.
TEST(Conversions, LowerCaseChangesOnlyCapitals) {
  EXPECT_EQ(Text(form::LowerCase("HOW MANY LD BBS'S ARE U A MEMBER OF?").View()),
            "how many ld bbs's are u a member of?");
  EXPECT_EQ(Text(form::LowerCase("AbZ az 09 []()@`{}\xC4\xFA").View()),
            "abz az 09 []()@`{}\xC4\xFA");
  EXPECT_EQ(form::LowerCase("").length, 0);
}

}  // namespace
