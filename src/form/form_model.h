// The data of the two-page application form: the question tables, the page-2 table in use, the
// two answer records, the characters each row accepts, and the conversions between numbers,
// digit texts and letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "form/bounded_text.h"

namespace form {

// One row of a form page. maxLength is both the editor's limit and the number of places shown
// between the answer's brackets.
struct Question {
  BoundedText<70> prompt;
  uint8_t maxLength;
};

inline constexpr int kGeneralRows = 15;  // rows of page 1
inline constexpr int kRoleRows = 14;     // rows of page 2 that are shown and edited
inline constexpr int kTableRows = 15;

// rows[r] is row r, 1..15; rows[0] is unused, so code names a row by its number on the page.
struct QuestionTable {
  Question rows[kTableRows + 1];
};

// Reached only where a constant table breaks the rule it names. It is not constexpr (and
// defined nowhere), so reaching it while the compiler builds a table fails the build there; the
// compiler's note shows the rule.
void TableBreaksRule(const char* rule);

constexpr Question Ask(std::string_view prompt, uint8_t maxLength) {
  // A prompt that did not fit would be cut silently on the screen and in the file; failing the
  // constant evaluation turns that into a build error instead.
  if (prompt.size() > 70) TableBreaksRule("prompt longer than 70 characters");
  return Question{MakeText<70>(prompt), maxLength};
}

// The answers of page 1, in the order of its rows. Every text holds 40 characters even where
// the row's maxLength is smaller.
struct GeneralAnswers {
  BoundedText<40> handle;
  BoundedText<40> abbreviation;
  BoundedText<40> realName;
  uint8_t age;  // 0: not given
  BoundedText<40> voicePhone;
  BoundedText<40> dataPhone;
  BoundedText<40> email;
  BoundedText<40> cityState;
  BoundedText<40> yearsBbsing;
  char sysopFlag;  // 'N' or 'Y'
  BoundedText<40> boardName;
  BoundedText<40> boardNumber;
  BoundedText<40> groupExperience[3];  // rows 13, 14 and 15

  bool operator==(const GeneralAnswers&) const = default;
};

// The answers of page 2. answer[r] belongs to row r, 1..14; answer[0] is unused. Answers 12
// to 14 continue answer 11 on lines of their own.
struct RoleAnswers {
  BoundedText<70> answer[kRoleRows + 1];
};

// Every text empty, age 0, sysopFlag 'N'.
extern const GeneralAnswers GeneralAnswersTemplate;
extern const QuestionTable GeneralQuestions;
// The roles' tables are in form/roles.h, with the rest of what each role brings.

// The working records. All zero at program start, as the program relies on: empty texts,
// age 0, sysopFlag 0 until the template is copied in, and an ActiveRoleQuestions of empty
// prompts with maxLength 0 until a role is chosen.
struct FormState {
  form::GeneralAnswers GeneralAnswers;
  form::RoleAnswers RoleAnswers;
  QuestionTable ActiveRoleQuestions;
  // The answers as the last successful save wrote them.
  bool saved;
  form::GeneralAnswers savedGeneralAnswers;
  form::RoleAnswers savedRoleAnswers;
};
extern FormState Form;
void ResetFormState();

// Start-up: the template over the working GeneralAnswers.
void ResetGeneralAnswers();
// After the role menu: all 15 rows of the role's RoleQuestions over ActiveRoleQuestions. 0, or
// any other number that is not a role, copies nothing.
void ChooseRoleQuestions(int16_t role);

// True while the form holds answers (any differs from the template) that no successful save
// has written: what leaving would throw away.
bool UnsavedAnswers();
// A save has written the answers as they are now.
void NoteAnswersSaved();

// The characters the line editor lets into a row. Only membership is ever tested; the
// lower-case letters never come into play because the editor upper-cases every letter first.
inline constexpr std::string_view LetterChars =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view DigitChars = "1234567890";
inline constexpr std::string_view PhoneChars = "1234567890-+()";
inline constexpr std::string_view EmailChars =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ.@1234567890-+()";
inline constexpr std::string_view CityChars =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ,1234567890-+()";
inline constexpr std::string_view NameChars =
    "1234567890-+()abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view AnswerChars =
    "1234567890-+()abcdefghijklmnopqrstuvwxyz "
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ:\\.+-/\\*%><!@#$%^&*()_+=-~`|',";

// The accepted characters of a row of page 1 (rows 1..15; row 10 is toggled, not typed, and
// gets the empty set) and of page 2 (rows 1..14: digits on rows 2 and 5, whatever the prompt
// asks, AnswerChars everywhere else).
std::string_view GeneralRowChars(int row);
std::string_view RoleRowChars(int row);
// Why a character was not taken, in a few words, from what the row takes: "digits only",
// "letters, digits and - + ( ) only".
std::string TakenCharsWords(std::string_view allowed);

// The GeneralAnswers text of a page-1 row; nullptr for row 4 (age, a number), row 10 (the
// sysop flag, a character) and rows outside 1..15.
BoundedText<40>* GeneralTextField(int row);

// Decimal, "-" in front of negative values, "0" for zero.
BoundedText<255> IntToText(int32_t value);
// Sums (code - 48) * place from the last character to the first, wrapping around in 32 bits;
// no character is rejected, so "1A" gives 10 + 17 = 27.
int32_t DigitsToInt(std::string_view text);
// Only A..Z change; every other byte, above 127 too, is copied.
BoundedText<255> LowerCase(std::string_view text);

}  // namespace form
