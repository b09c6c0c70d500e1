#include "form/page_interaction.h"

#include <string_view>

#include "form/form_model.h"
#include "form/line_editor.h"
#include "form/loop_variables.h"
#include "form/page_layout.h"
#include "form/page_words.h"
#include "form/row_geometry.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "vga/font.h"
#include "vga/palette.h"

namespace form {

namespace {

constexpr uint16_t kEditPauseMs = 200;
constexpr uint16_t kTogglePauseMs = 400;

bool InGeneralHoverBand(int row, int y) {
  return InHoverBand(GeneralPointerLine(row), y);
}

bool InRoleHoverBand(int row, int y) {
  return InHoverBand(RolePointerLine(row), y);
}

struct Page {
  int16_t number;
  int16_t rows;
  uint8_t pageKey;
  void (*drawNormal)(uint8_t row);
  void (*drawSelected)(uint8_t row);
  bool (*inHoverBand)(int row, int y);
  void (*edit)(uint8_t row);
};

constexpr Page kGeneralPage = {1,
                               kGeneralRows,
                               kGeneralPageKey,
                               DrawGeneralRowNormal,
                               DrawGeneralRowSelected,
                               InGeneralHoverBand,
                               EditGeneralRow};
constexpr Page kRolePage = {
    2,          kRoleRows, kRolePageKey, DrawRoleRowNormal, DrawRoleRowSelected, InRoleHoverBand,
    EditRoleRow};

// Between screens: nothing new to say, and a close waits for the next screen.
void SayNothingYet() {
  platform::SayScreen({.unsavedAnswers = UnsavedAnswers()});
}

// The page with its lit row, and the keys it takes: the arrows, Enter, Esc and its page key.
void SayPage(const Page& page) {
  const platform::ScreenKeys pageKey =
      page.number == 1 ? platform::kTakesPgUp : platform::kTakesPgDn;
  const std::string words = PageWords(page.number, form::Loop.Selection);
  platform::SayScreen({.close = platform::CloseMeaning::kEsc,
                       .unsavedAnswers = UnsavedAnswers(),
                       .keys = platform::kTakesEsc | platform::kTakesUp | platform::kTakesDown |
                               pageKey | platform::kTakesEnter,
                       .text = words});
}

bool ButtonDown(const input::MouseState& mouse) {
  return mouse.left != 0 || mouse.right != 0;
}

// The order of key tests, key reads and mouse reads below is part of the program's behaviour:
// the conditions are tested left to right and stop at the first that fails, and no input
// request is added or left out, so that a scripted run sees exactly the requests it expects.
void RunPage(const Page& page) {
  form::LoopVariables& driver = form::Loop;
  input::MouseState& mouse = driver.Mouse;

  // Keys typed before the page opened are not meant for it; a close is, once the page waits.
  SayNothingYet();
  while (platform::KeyPressed()) platform::ReadKey();
  for (int16_t row = 1; row <= page.rows; ++row) page.drawNormal(static_cast<uint8_t>(row));
  DrawPageFooter(page.number);
  input::MouseShow();
  driver.Selection = 1;
  driver.PrevSelection = 1;
  page.drawSelected(1);
  SayPage(page);
  input::MouseGetState(mouse);

  do {
    mouse.left = 0;
    mouse.right = 0;
    do {
      driver.LastKey = 0;
      // A busy poll without any pause: there is nothing to wait on but the next event.
      while (mouse.x == driver.LastMouseX && mouse.y == driver.LastMouseY && mouse.left == 0 &&
             mouse.right == 0 && !platform::KeyPressed()) {
        input::MouseGetState(mouse);
      }
      if (platform::KeyPressed()) {
        driver.LastKey = platform::ReadKey();
        if (driver.LastKey == platform::kExtendedKey) {
          driver.LastKey = platform::ReadKey();
          if (driver.LastKey == platform::kUpKey) {
            driver.Selection =
                driver.Selection <= 1 ? page.rows : static_cast<int16_t>(driver.Selection - 1);
          }
          if (driver.LastKey == platform::kDownKey) {
            driver.Selection = driver.Selection >= page.rows
                                   ? int16_t{1}
                                   : static_cast<int16_t>(driver.Selection + 1);
          }
        }
      }
      driver.LastMouseX = mouse.x;
      driver.LastMouseY = mouse.y;

      // Every pass, also right after an arrow key: a resting pointer outvotes Up and Down.
      for (int16_t row = 1; row <= page.rows; ++row) {
        if (page.inHoverBand(row, mouse.y) && mouse.x / 2 > kHoverMinColumn) {
          driver.Selection = row;
        }
      }
      if (driver.Selection != driver.PrevSelection) {
        input::MouseHide();
        page.drawNormal(static_cast<uint8_t>(driver.PrevSelection));
        page.drawSelected(static_cast<uint8_t>(driver.Selection));
        input::MouseShow();
        driver.PrevSelection = driver.Selection;
        SayPage(page);
      }
    } while (driver.LastKey != kEscKey && driver.LastKey != platform::kEnterKey &&
             driver.LastKey != page.pageKey && !ButtonDown(mouse));

    if (ButtonDown(mouse)) {
      const int column = mouse.x / 2;
      if (page.inHoverBand(driver.Selection, mouse.y) && column >= kClickZoneLeft &&
          column <= kClickZoneRight) {
        driver.LastKey = platform::kEnterKey;
      }
      input::MouseGetState(mouse);
    }
    if (driver.LastKey == platform::kEnterKey) {
      page.edit(static_cast<uint8_t>(driver.Selection));
      SayPage(page);
    }
  } while (driver.LastKey != kEscKey && driver.LastKey != page.pageKey);
}

// The flags are cleared so that the click that opened an edit is not taken again at once; a
// button still held is read afresh by the next poll and opens the edit again.
void EndEdit() {
  SayNothingYet();
  form::Loop.Mouse.left = 0;
  form::Loop.Mouse.right = 0;
  platform::WaitMilliseconds(kEditPauseMs);
}

}  // namespace

void RunGeneralPage() {
  RunPage(kGeneralPage);
  if (form::Loop.LastKey == kGeneralPageKey) ++form::Loop.CurrentPage;
}

void RunRolePage() {
  RunPage(kRolePage);
  if (form::Loop.LastKey == kRolePageKey) form::Loop.CurrentPage = 1;
}

void EditGeneralRow(uint8_t row) {
  if (row < 1 || row > kGeneralRows) return;
  GeneralAnswers& answers = Form.GeneralAnswers;
  if (row == 4) {
    // The age is edited as its digits, so an age not given starts as the text 0.
    BoundedText<255> work = IntToText(answers.age);
    EditLine(work, DigitChars, 2, static_cast<uint8_t>(GeneralRowLine(row)),
             static_cast<uint8_t>(FieldX(kGeneralAnswerX)), PageWordsBeforeAnswer(1, row));
    answers.age = static_cast<uint8_t>(DigitsToInt(work.View()));
  } else if (row == 10) {
    answers.sysopFlag = answers.sysopFlag == 'N' ? 'Y' : 'N';
    vga::DrawFieldText(vga::kTextWhite, std::string_view(&answers.sysopFlag, 1),
                       static_cast<int16_t>(FieldX(kGeneralAnswerX)),
                       static_cast<int16_t>(GeneralRowLine(row)));
    platform::WaitMilliseconds(kTogglePauseMs);
  } else {
    BoundedText<40>& field = *GeneralTextField(row);
    BoundedText<255> work{};
    work.Store(field.View());
    EditLine(work, GeneralRowChars(row), GeneralQuestions.rows[row].maxLength,
             static_cast<uint8_t>(GeneralRowLine(row)),
             static_cast<uint8_t>(FieldX(kGeneralAnswerX)), PageWordsBeforeAnswer(1, row));
    field.Store(work.View());
  }
  EndEdit();
}

void EditRoleRow(uint8_t row) {
  if (row < 1 || row > kRoleRows) return;
  // The field's cells fall on the places between the brackets of the shown answer.
  const int x = FieldX(RoleAnswerX(row));
  const int y = RoleAnswerLine(row);
  BoundedText<70>& answer = Form.RoleAnswers.answer[row];
  BoundedText<255> work{};
  work.Store(answer.View());
  EditLine(work, RoleRowChars(row), Form.ActiveRoleQuestions.rows[row].maxLength,
           static_cast<uint8_t>(y), static_cast<uint8_t>(x), PageWordsBeforeAnswer(2, row));
  answer.Store(work.View());
  EndEdit();
}

}  // namespace form
