/*
 * Keeps the form's working answers and knows, by row number, which characters a row takes and
 * where its text is stored. The order of calls matters: ResetFormState zeroes everything,
 * ResetGeneralAnswers then lays the template over page 1, and ChooseRoleQuestions fills in page
 * 2's questions once a role is known. After a successful write NoteAnswersSaved copies the
 * answers, and UnsavedAnswers compares against that copy.
 */
#include "form/form_model.h"

#include <string>

#include "form/roles.h"

namespace form {

FormState Form;

void ResetFormState() {
  Form = {};
}

// Needed after ResetFormState: a zeroed record has sysopFlag 0 where the template has 'N', so
// UnsavedAnswers would report answers on an untouched form.
void ResetGeneralAnswers() {
  Form.GeneralAnswers = GeneralAnswersTemplate;
}

void ChooseRoleQuestions(int16_t role) {
  if (IsRole(role)) Form.ActiveRoleQuestions = RoleQuestions(role);
}

namespace {

// Row 0 of page 2 is never answered.
bool SameAnswers(const RoleAnswers& a, const RoleAnswers& b) {
  for (int row = 1; row <= kRoleRows; ++row) {
    if (a.answer[row] != b.answer[row]) return false;
  }
  return true;
}

}  // namespace

// An empty form has nothing to lose, so it gives false even when an earlier save held answers.
// Otherwise the contents are compared, not a changed mark: typing an answer back to its saved text
// makes the form count as saved again.
bool UnsavedAnswers() {
  if (Form.GeneralAnswers == GeneralAnswersTemplate &&
      SameAnswers(Form.RoleAnswers, RoleAnswers{})) {
    return false;
  }
  return !(Form.saved && Form.GeneralAnswers == Form.savedGeneralAnswers &&
           SameAnswers(Form.RoleAnswers, Form.savedRoleAnswers));
}

// To be called straight after a successful write, before any further edit, or the copy would claim
// answers that the file does not hold.
void NoteAnswersSaved() {
  Form.saved = true;
  Form.savedGeneralAnswers = Form.GeneralAnswers;
  Form.savedRoleAnswers = Form.RoleAnswers;
}

std::string_view GeneralRowChars(int row) {
  switch (row) {
    case 1:
    case 2:
    case 3:
      return LetterChars;
    case 4:
    case 9:
      return DigitChars;
    case 5:
    case 6:
    case 12:
      return PhoneChars;
    case 7:
      return EmailChars;
    case 8:
      return CityChars;
    case 11:
    case 13:
    case 14:
    case 15:
      return NameChars;
    default:
      return {};
  }
}

// PhoneChars gives "digits and - + ( ) only" and LetterChars "letters and spaces only". EmailChars
// has exactly six signs and is still spelled out, while AnswerChars goes over the limit.
std::string TakenCharsWords(std::string_view allowed) {
  const auto has = [allowed](char c) { return allowed.find(c) != std::string_view::npos; };
  // One character stands for its whole range, which holds as long as a set takes all the capitals
  // or none, and all the digits or none.
  const bool letters = has('A'), digits = has('0');
  std::string signs;
  for (const char c : allowed) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // Signs repeated in a set, as in AnswerChars, are counted and shown once.
    if (!plain && c != ' ' && signs.find(c) == std::string::npos) signs += c;
  }
  // Beyond a few signs a list is no help: the row takes nearly everything.
  if (signs.size() > 6) return "not this character";
  std::string words = letters && digits ? "letters, digits" : letters ? "letters" : "digits";
  if (!signs.empty()) {
    words += " and";
    for (const char c : signs) words.append(" ").push_back(c);
  } else if (letters && has(' ')) {
    words += " and spaces";
  }
  return words + " only";
}

std::string_view RoleRowChars(int row) {
  if (row < 1 || row > kRoleRows) return {};
  return row == 2 || row == 5 ? DigitChars : AnswerChars;
}

// The pointer leads into Form, so storing through it changes the working answers directly. The row
// numbers here must stay in step with GeneralRowChars.
BoundedText<40>* GeneralTextField(int row) {
  GeneralAnswers& answers = Form.GeneralAnswers;
  switch (row) {
    case 1:
      return &answers.handle;
    case 2:
      return &answers.abbreviation;
    case 3:
      return &answers.realName;
    case 5:
      return &answers.voicePhone;
    case 6:
      return &answers.dataPhone;
    case 7:
      return &answers.email;
    case 8:
      return &answers.cityState;
    case 9:
      return &answers.yearsBbsing;
    case 11:
      return &answers.boardName;
    case 12:
      return &answers.boardNumber;
    case 13:
    case 14:
    case 15:
      // Rows 13, 14 and 15 map to elements 0, 1 and 2.
      return &answers.groupExperience[row - 13];
    default:
      return nullptr;
  }
}

BoundedText<255> IntToText(int32_t value) {
  // Worked on the magnitude as unsigned, so the most negative value needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // The largest magnitude, 2147483648, has 10 digits. They are collected from the last to the
  // first and copied out backwards: -120 is gathered as 0, 2, 1. The do loop runs once even for 0,
  // giving "0".
  char digits[11];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  BoundedText<255> text{};
  if (value < 0) text.chars[text.length++] = '-';
  while (count > 0) text.chars[text.length++] = digits[--count];
  return text;
}

int32_t DigitsToInt(std::string_view text) {
  // Two's complement wrap-around is the defined behaviour of the original's 32-bit arithmetic;
  // unsigned arithmetic gives exactly those bits without signed overflow.
  uint32_t total = 0;
  uint32_t place = 1;
  // The index is unsigned, so it is tested before it is lowered; an empty text makes no pass and
  // gives 0.
  for (std::size_t i = text.size(); i-- > 0;) {
    // Going through uint8_t makes bytes above 127 count as 128..255 whether or not char is signed.
    // A character below '0' counts as negative: a space is -16, so " 5" gives 5 - 160 = -155.
    const int32_t digit = static_cast<int32_t>(static_cast<uint8_t>(text[i])) - 48;
    total += static_cast<uint32_t>(digit) * place;
    place *= 10;
  }
  return static_cast<int32_t>(total);
}

// Text beyond 255 characters is cut by Store. Capitals lie 32 below their small letters, so 'A'
// (65) becomes 'a' (97).
BoundedText<255> LowerCase(std::string_view text) {
  BoundedText<255> result{};
  result.Store(text);
  for (std::size_t i = 0; i < result.length; ++i) {
    const char c = result.chars[i];
    if (c >= 'A' && c <= 'Z') result.chars[i] = static_cast<char>(c + 32);
  }
  return result;
}

}  // namespace form
