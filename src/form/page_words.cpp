/*
 * Composes the words that describe a form page: heading, page number, key hint, the question of
 * one row and its answer. The page loop takes the whole text from PageWords, while the line editor
 * is handed the part before the answer and joins the current typing to it through WithAnswer after
 * each key. Nothing here changes the form.
 */
#include "form/page_words.h"

#include "form/form_model.h"
#include "form/loop_variables.h"
#include "form/page_layout.h"

namespace form {

namespace {

// Does not check row; RowQuestionWords does so before calling.
const Question& RowQuestion(int16_t page, int row) {
  return page == 1 ? GeneralQuestions.rows[row] : Form.ActiveRoleQuestions.rows[row];
}

int PageRows(int16_t page) {
  return page == 1 ? kGeneralRows : kRoleRows;
}

std::string AnswerWords(int16_t page, int row) {
  if (page == 1) return std::string(GeneralAnswerText(static_cast<uint8_t>(row)).View());
  return std::string(Form.RoleAnswers.answer[row].View());
}

}  // namespace

std::string FormHeadingText(int16_t role) {
  std::string heading = "QUOR ";
  // Role 0, left by Esc in the menu, must not reach the name table.
  if (role >= 1 && role <= 6) heading.append(RoleNames[role]);
  return heading.append(" APPLICATION");
}

std::string_view PageNumberText(int16_t page) {
  return page == 1 ? "PAGE [1 OF 2]" : "PAGE [2 OF 2]";
}

std::string_view KeyHintText(int16_t page) {
  return page == 1 ? "[PRESS PGUP FOR PAGE 2]" : "[PRESS PGDN FOR PAGE 1]";
}

std::string RowQuestionWords(int16_t page, int row) {
  if (row < 1 || row > PageRows(page)) return {};
  // The rows without a prompt continue the answer of the nearest row above that has one.
  int first = row;
  while (first > 1 && RowQuestion(page, first).prompt.length == 0) --first;
  // If row 9 has a prompt and only 10 and 11 below it have none, row 10 finds first 9 and last 11
  // and reads "(2 OF 3)".
  int last = first;
  while (last < PageRows(page) && RowQuestion(page, last + 1).prompt.length == 0) ++last;
  std::string words(RowQuestion(page, first).prompt.View());
  if (last > first) {
    words +=
        " (" + std::to_string(row - first + 1) + " OF " + std::to_string(last - first + 1) + ")";
  }
  return words + (!words.empty() && words.back() == '?' ? " " : ": ");
}

std::string PageWordsBeforeAnswer(int16_t page, int row) {
  std::string words = FormHeadingText(Loop.ChosenRole);
  words.append("\n").append(PageNumberText(page)).append(" ").append(KeyHintText(page));
  return words.append("\n").append(RowQuestionWords(page, row));
}

std::string WithAnswer(std::string_view words, std::string_view answer) {
  std::string said(words);
  // With no answer to follow, the separating space goes: "AGE: " becomes "AGE:".
  if (answer.empty()) {
    while (!said.empty() && said.back() == ' ') said.pop_back();
  }
  return said.append(answer);
}

std::string PageWords(int16_t page, int row) {
  return WithAnswer(PageWordsBeforeAnswer(page, row), AnswerWords(page, row));
}

}  // namespace form
