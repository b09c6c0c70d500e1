/*
 * Cuts the file text into lines, then walks them once in order through a single Reader, comparing
 * fixed lines whole and testing each answer for its label, length and characters. Errors in the
 * line structure return at once. Later errors are kept in the Reader, which holds on to the first
 * while the walk runs on to its end, so each check depends on the ones before it having taken
 * exactly their own lines.
 */
#include "application_check.h"

#include <vector>

#include "form/roles.h"

namespace fuzz {

namespace {

// The accepted sets as the editor lets them through: it turns letters into capitals before it
// tests a set, so no small letter can ever reach an answer.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kPhone = "0123456789-+()";
constexpr std::string_view kEmail = "ABCDEFGHIJKLMNOPQRSTUVWXYZ .@0123456789-+()";
constexpr std::string_view kCity = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ,0123456789-+()";
constexpr std::string_view kName = "0123456789-+()ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
// The doubled backslash is one character. Question mark, semicolon, double quote, square brackets
// and braces are not in the set, so an answer holding one is reported.
constexpr std::string_view kAnswer =
    "0123456789-+()ABCDEFGHIJKLMNOPQRSTUVWXYZ :\\./*%><!@#$^&_=~`|',";

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

std::string Number(int value) {
  return std::to_string(value);
}

// The lines are views into the caller's file text, which must outlive the Reader.
struct Reader {
  std::vector<std::string_view> lines;
  std::size_t next = 0;
  std::string problem;

  bool Failed() const { return !problem.empty(); }
  // Only the first problem is stored, since one misplaced line makes later ones fail too. Take has
  // already advanced next, so it is the 1-based number of the line just read.
  void Fail(const std::string& what) {
    if (problem.empty()) problem = "line " + Number(static_cast<int>(next)) + ": " + what;
  }
  std::string_view Take() {
    if (next >= lines.size()) {
      ++next;
      Fail("the file ends early");
      return {};
    }
    return lines[next++];
  }
  void Expect(std::string_view wanted) {
    const std::string_view line = Take();
    if (!Failed() && line != wanted) {
      Fail("'" + std::string(line) + "' instead of '" + std::string(wanted) + "'");
    }
  }
  // A value behind its label (or behind the one space of a role answer): only accepted
  // characters, at most maxLength of them, no trailing space, since Enter removes those.
  std::string_view Value(std::string_view label, std::string_view accepted, std::size_t maxLength,
                         std::string_view expected, bool checkExpected) {
    const std::string_view line = Take();
    if (Failed()) return {};
    if (line.substr(0, label.size()) != label) {
      Fail("'" + std::string(line) + "' does not start with '" + std::string(label) + "'");
      return {};
    }
    const std::string_view value = line.substr(label.size());
    if (value.size() > maxLength) {
      Fail("answer of " + Number(static_cast<int>(value.size())) + " characters, limit " +
           Number(static_cast<int>(maxLength)));
    }
    for (char c : value) {
      if (accepted.find(c) == std::string_view::npos) {
        // The cast keeps the number positive where char is signed: byte 0xC4 shows as 196, not
        // -60.
        Fail("answer holds the byte " + Number(static_cast<unsigned char>(c)) +
             ", which its row does not accept");
      }
    }
    if (!value.empty() && value.back() == ' ') Fail("answer ends in a space");
    if (checkExpected && value != expected) {
      Fail("answer '" + std::string(value) + "' but the form holds '" + std::string(expected) +
           "'");
    }
    return value;
  }
};

}  // namespace

// A number outside the roles gives an empty name, which no directory entry can equal.
std::string ApplicationFileNameFor(int16_t role) {
  if (!form::IsRole(role)) return {};
  return std::string(form::RoleTable[role].fileWord) + ".app";
}

std::string ApplicationFileProblem(std::string_view file, int16_t role, const platform::Date& date,
                                   const form::FormState* answers) {
  if (!form::IsRole(role)) return "no role " + Number(role);
  Reader in;
  // Every line ends in CR LF and neither byte occurs anywhere else.
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string_view::npos) return "the last line does not end in CR LF";
    const std::string_view line = file.substr(start, end - start);
    // The search stops at the first CR LF pair, so in "a\r\r\n" the line is "a\r" and its extra CR
    // is caught here.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      return "line " + Number(static_cast<int>(in.lines.size()) + 1) + " holds a lone CR or LF";
    }
    in.lines.push_back(line);
    start = end + 2;
  }
  if (in.lines.size() != 60 && in.lines.size() != 61) {
    return Number(static_cast<int>(in.lines.size())) + " lines";
  }

  const bool check = answers != nullptr;
  const form::GeneralAnswers empty{};
  const form::GeneralAnswers& general = check ? answers->GeneralAnswers : empty;
  const std::string_view word = form::RoleTable[role].fileWord;
  const std::string rule(77, '\xC4');
  const std::string dots(77, '\xFA');

  in.Expect("quor application" + std::string(51, ' ') + Number(date.month) + "/" +
            Number(date.day) + "/" + Number(date.year));
  in.Expect("created by quor appgen");
  in.Expect(rule);
  // The padding makes the word end at column 45: CODER gets 40 spaces before it. A word longer
  // than 45 would wrap the unsigned subtraction.
  in.Expect(std::string(45 - word.size(), ' ') + std::string(word));
  in.Expect(dots);
  in.Expect("");
  in.Value("handle         - ", kLetters, 40, general.handle.View(), check);
  in.Value("abbreviation   - ", kLetters, 2, general.abbreviation.View(), check);
  in.Value("real name      - ", kLetters, 40, general.realName.View(), check);
  const std::string age = Number(general.age);
  const std::string_view ageText = in.Value("age            - ", kDigits, 2, age, check);
  // "0" passes, "07" and an empty age do not. After an earlier failure the text is empty as well,
  // but Fail then changes nothing.
  if (ageText.empty() || (ageText.size() > 1 && ageText[0] == '0')) {
    in.Fail("age '" + std::string(ageText) + "' is not a plain number 0..99");
  }
  in.Value("voice phone #  - ", kPhone, 16, general.voicePhone.View(), check);
  in.Value("data phone #   - ", kPhone, 16, general.dataPhone.View(), check);
  in.Value("e-mail address - ", kEmail, 40, general.email.View(), check);
  in.Value("city/state     - ", kCity, 40, general.cityState.View(), check);
  in.Value("years bbsing   - ", kDigits, 2, general.yearsBbsing.View(), check);
  // The line count alone decides which branch reads on: a sysop has two lines where others have
  // one, hence 61 against 60.
  const bool sysop = in.lines.size() == 61;
  if (check && sysop != (general.sysopFlag == 'Y')) {
    in.Fail("the sysop flag is '" + std::string(1, general.sysopFlag) + "' but the file has " +
            Number(static_cast<int>(in.lines.size())) + " lines");
  }
  // A flag such as 'X' with 60 lines agrees with the test above, so it needs its own.
  if (check && general.sysopFlag != 'Y' && general.sysopFlag != 'N') {
    in.Fail("the sysop flag is neither Y nor N");
  }
  if (sysop) {
    in.Value("sysop of       - ", kName, 40, general.boardName.View(), check);
    in.Value("board number   - ", kPhone, 16, general.boardNumber.View(), check);
  } else {
    in.Expect("not a sysop");
  }
  in.Expect("previous group experience:");
  // With an empty label the whole line is the value, and a blank line is a valid empty entry.
  for (const auto& group : general.groupExperience) in.Value("", kName, 40, group.View(), check);
  in.Expect("");
  in.Expect(dots);
  in.Expect("");

  const form::QuestionTable& questions = form::RoleQuestions(role);
  // Rows count from 1. Rows 12 to 14 have no prompt, and their answers follow that of row 11
  // without a blank line: 11 prompts, 14 answers and 10 blanks make 35 lines.
  for (int k = 1; k <= 14; ++k) {
    if (k <= 11) in.Expect(Lower(questions.rows[k].prompt.View()));
    const std::string_view accepted = k == 2 || k == 5 ? kDigits : kAnswer;
    const std::string_view held = check ? answers->RoleAnswers.answer[k].View() : "";
    // An unanswered row is still a line of one space. That space is the label, so it does not
    // count as a trailing one.
    in.Value(" ", accepted, questions.rows[k].maxLength, held, check);
    if (k <= 10) in.Expect("");
  }
  in.Expect("");
  in.Expect(dots);
  return in.problem;
}

}  // namespace fuzz
