#include "form/page_layout.h"

#include <string>

#include "form/form_model.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"

namespace form {

namespace {

// Normal rows go back to the lit backdrop, which is what the main panel shows after the driver
// highlighted it.
void PaintBand(int left, int right, int top, int bottom, bool selected) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const auto px = static_cast<int16_t>(x);
      const auto py = static_cast<int16_t>(y);
      const uint8_t colour =
          selected ? kBandColour
                   : static_cast<uint8_t>(vga::GetBackPixel(px, py) + vga::HighlightShift);
      vga::PutPixel(px, py, colour);
    }
  }
}

void DrawString(uint8_t colour, std::string_view text, int x, int y) {
  vga::DrawText(colour, text, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void DrawGeneralRow(uint8_t row, bool selected) {
  if (row < 1 || row > kGeneralRows) return;
  const Question& question = GeneralQuestions.rows[row];
  const int width = 4 * question.prompt.length;
  const int y = 9 * row + 20;
  PaintBand(123 - width, 300, y, y + 6, selected);
  DrawString(kTextColour, question.prompt.View(), 120 - width, y);
  DrawString(kTextColour,
             AnswerDisplayText(GeneralAnswerText(row).View(), question.maxLength).View(), 125, y);
}

void DrawRoleRow(uint8_t row, bool selected) {
  if (row < 1 || row > kRoleRows) return;
  const Question& question = Form.ActiveRoleQuestions.rows[row];
  const BoundedText<255> shown =
      AnswerDisplayText(Form.RoleAnswers.answer[row].View(), question.maxLength);
  if (row <= 8) {
    const int width = 4 * question.prompt.length;
    const int y = 9 * row + 20;
    PaintBand(188 - width, 307, y, y + 6, selected);
    DrawString(kTextColour, question.prompt.View(), 184 - width, y);
    DrawString(kTextColour, shown.View(), 190, y);
  } else if (row <= 11) {
    // Two lines: the prompt at the panel's left edge and the answer of up to 70 places below.
    const int y = 18 * row - 61;
    if (selected) {
      PaintBand(14, 307, y + 8, y + 14, true);
    } else {
      PaintBand(14, 307, y, y + 6, false);
      DrawString(kTextColour, question.prompt.View(), 10, y);
      PaintBand(14, 307, y + 7, y + 14, false);
    }
    DrawString(kTextColour, shown.View(), 10, y + 8);
  } else {
    const int y = 9 * row + 45;
    PaintBand(14, 307, y, y + 6, selected);
    if (!selected) DrawString(kTextColour, question.prompt.View(), 10, y);
    DrawString(kTextColour, shown.View(), 10, y);
  }
}

}  // namespace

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
  if (page != 1 && page != 2) return;
  DrawString(kRuleColour, std::string(73, '-'), 10, 176);
  DrawString(kFooterColour, page == 1 ? "PAGE [1 OF 2]" : "PAGE [2 OF 2]", 250, 181);
  DrawString(kFooterColour, page == 1 ? "[PRESS PGUP FOR PAGE 2]" : "[PRESS PGDN FOR PAGE 1]", 10,
             181);
}

}  // namespace form
