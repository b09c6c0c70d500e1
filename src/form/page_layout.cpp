/*
 * Turns a form row into a painted band with text on top, reading the prompt from the question
 * tables and the answer from Form at each draw, so a redraw shows what is stored at that moment.
 * The page loop draws the rows as normal, then one as selected; when the selection moves, it
 * redraws the old row as normal before the new one as selected. A normal draw must therefore undo
 * everything its selected draw painted.
 */
#include "form/page_layout.h"

#include <string>

#include "form/form_model.h"
#include "form/page_words.h"
#include "form/row_geometry.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace form {

namespace {

// Normal rows go back to the lit backdrop, which is what the main panel shows after the driver
// highlighted it.
void PaintBand(int left, int right, int top, int bottom, bool selected) {
  const auto l = static_cast<int16_t>(left);
  const auto t = static_cast<int16_t>(top);
  const auto r = static_cast<int16_t>(right);
  const auto b = static_cast<int16_t>(bottom);
  if (selected) {
    vga::FillRectangle(l, t, r, b, vga::kBandBlue);
  } else {
    vga::RepaintFromBackdrop(l, t, r, b, true);
  }
}

// A band reaches a little left of its prompt and to the panel's right edge.
constexpr int kGeneralBandRight = 300;
constexpr int kRoleBandRight = 307;
constexpr int kLongRoleBandLeft = 14;

void DrawString(uint8_t colour, std::string_view text, int x, int y) {
  vga::DrawText(colour, text, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Prompts are right-aligned, at 4 pixels a character: one of 10 characters starts at
// kGeneralPromptEnd - 40 and its band at kGeneralPromptEnd - 37. The band has to come first, since
// it would cover the text.
void DrawGeneralRow(uint8_t row, bool selected) {
  if (row < 1 || row > kGeneralRows) return;
  const Question& question = GeneralQuestions.rows[row];
  const int width = 4 * question.prompt.length;
  const int y = GeneralRowLine(row);
  PaintBand(kGeneralPromptEnd + 3 - width, kGeneralBandRight, y, y + 6, selected);
  DrawString(vga::kTextWhite, question.prompt.View(), kGeneralPromptEnd - width, y);
  DrawString(vga::kTextWhite,
             AnswerDisplayText(GeneralAnswerText(row).View(), question.maxLength).View(),
             kGeneralAnswerX, y);
}

void DrawRoleRow(uint8_t row, bool selected) {
  // Rows count from 1, so 0 and anything past the last row are turned away before the tables are
  // indexed.
  if (row < 1 || row > kRoleRows) return;
  const Question& question = Form.ActiveRoleQuestions.rows[row];
  const BoundedText<255> shown =
      AnswerDisplayText(Form.RoleAnswers.answer[row].View(), question.maxLength);
  const int y = RoleRowLine(row);
  const int answerY = RoleAnswerLine(row);
  if (row <= kLastShortRoleRow) {
    const int width = 4 * question.prompt.length;
    PaintBand(kShortRolePromptEnd + 4 - width, kRoleBandRight, y, y + 6, selected);
    DrawString(vga::kTextWhite, question.prompt.View(), kShortRolePromptEnd - width, y);
    DrawString(vga::kTextWhite, shown.View(), kShortRoleAnswerX, answerY);
  } else if (row <= kLastTwoLineRoleRow) {
    if (selected) {
      // The prompt line is left untouched here, so it must already be on the screen from an
      // earlier normal draw.
      PaintBand(kLongRoleBandLeft, kRoleBandRight, answerY, answerY + 6, true);
    } else {
      PaintBand(kLongRoleBandLeft, kRoleBandRight, y, y + 6, false);
      DrawString(vga::kTextWhite, question.prompt.View(), kLongRoleX, y);
      // Starts one line below the prompt's band, so the prompt just drawn survives while the blue
      // answer band is wiped.
      PaintBand(kLongRoleBandLeft, kRoleBandRight, y + 7, answerY + 6, false);
    }
    DrawString(vga::kTextWhite, shown.View(), kLongRoleX, answerY);
  } else {
    PaintBand(kLongRoleBandLeft, kRoleBandRight, y, y + 6, selected);
    if (!selected) DrawString(vga::kTextWhite, question.prompt.View(), kLongRoleX, y);
    DrawString(vga::kTextWhite, shown.View(), kLongRoleX, answerY);
  }
}

}  // namespace

// The answer is padded before the brackets go on: "ANN" with maxLength 5 gives "[ANN..]". An
// answer already longer than maxLength is not cut to it.
BoundedText<255> AnswerDisplayText(std::string_view answer, uint8_t maxLength) {
  BoundedText<255> work{};
  work.Store(answer);
  while (work.length < maxLength && work.length < 255) work.chars[work.length++] = '.';
  std::string bracketed = "[";
  bracketed.append(work.View());
  bracketed.append("]");
  BoundedText<255> shown{};
  shown.Store(bracketed);
  return shown;
}

// An age of 0 counts as not given and yields empty text, which is drawn as dots alone. A row that
// has no text field yields empty text too.
BoundedText<255> GeneralAnswerText(uint8_t row) {
  const GeneralAnswers& answers = Form.GeneralAnswers;
  BoundedText<255> text{};
  if (row == 4) {
    if (answers.age > 0) text = IntToText(answers.age);
  } else if (row == 10) {
    text.Store(std::string_view(&answers.sysopFlag, 1));
  } else if (const BoundedText<40>* field = GeneralTextField(row)) {
    text.Store(field->View());
  }
  return text;
}

// These wrappers fix the selected flag, so the page loop can hold them as plain function pointers
// that take a row.
void DrawGeneralRowSelected(uint8_t row) {
  DrawGeneralRow(row, true);
}
void DrawGeneralRowNormal(uint8_t row) {
  DrawGeneralRow(row, false);
}
void DrawRoleRowSelected(uint8_t row) {
  DrawRoleRow(row, true);
}
void DrawRoleRowNormal(uint8_t row) {
  DrawRoleRow(row, false);
}

void DrawPageFooter(int16_t page) {
  // The text functions treat every page other than 1 as page 2, so other numbers must stop here.
  if (page != 1 && page != 2) return;
  vga::DrawRule(176);
  DrawString(vga::kHeadingWhite, PageNumberText(page), 250, 181);
  DrawString(vga::kHeadingWhite, KeyHintText(page), 10, 181);
}

}  // namespace form
