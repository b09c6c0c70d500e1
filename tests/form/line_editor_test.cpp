/*
 * Drives the one-line text editor with scripted keys and checks both the text it leaves and the
 * pixels it draws. Each edit runs on the headless machine, where the step list supplies a key or a
 * check whenever the editor waits, and the edit must end by itself with Enter or Esc. Enter keeps
 * the edited text, without its trailing spaces, and Esc brings back the initial one. The screen is
 * filled beforehand with a colour the field doesn't use, so that pixels the editor left alone can
 * be told from those it drew.
 */
#include "form/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form_model.h"
#include "input/mouse.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/graphics_fixture.h"
#include "support/steps.h"
#include "vga/frame_buffer.h"

namespace {

using headless::Lines;
using headless::Steps;

// The field's origin. Cell k starts at kX + 4 * k, so cell 1 starts at column 133 and the four
// columns from kX on come before the first character.
constexpr uint8_t kX = 129;
constexpr uint8_t kY = 29;

class LineEditorTest : public GraphicsTest {
 protected:
  // Colour 200 is none of the field's colours 255, 253 and 1. The pointer is shown at the end so
  // that its visibility counter is 0 when the edit starts; the tests rely on this to see the
  // editor hide it (-1) and show it again (0).
  void SetUp() override {
    GraphicsTest::SetUp();
    for (int i = 0; i < vga::kBufferBytes; ++i) vga::Screen()[i] = 200;
    input::MouseReset();
    input::MouseShow();
  }

  // Runs one edit of text to its end; false when it was still waiting after the steps.
  static bool RunEdit(form::BoundedText<255>& text, std::string_view allowed, uint8_t maxLength,
                      const headless::Steps& steps) {
    return RunStepsToTheirEnd("the editor", steps, [&] {
      // EditLine takes the row before the column, the reverse of Pixel(x, y) below. Both are plain
      // numbers, so swapping them would still compile.
      form::EditLine(text, allowed, maxLength, kY, kX);
      return 0;
    });
  }
  // Runs one edit to its end and gives back the text it leaves.
  static std::string Edit(std::string_view initial, std::string_view allowed, uint8_t maxLength,
                          const headless::Steps& steps) {
    // The text starts zeroed, then takes the initial value; the editor changes it in place.
    form::BoundedText<255> text{};
    text.Store(initial);
    // EXPECT rather than ASSERT, since an ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(RunEdit(text, allowed, maxLength, steps)) << "the editor was still waiting";
    return std::string(text.View());
  }

  // Cell k of the field as rows of '#' (255), '.' (253) and '?' (anything else).
  static std::string Cell(int k) {
    // A glyph is 3 by 5 pixels, set one pixel in from the cell's corner. For cell 1 that means
    // columns 134 to 136 and rows 30 to 34. Rows are separated by a space, so an expected glyph
    // can be read in the source as five groups of three.
    std::string rows;
    for (int r = 1; r <= 5; ++r) {
      for (int c = 1; c <= 3; ++c) {
        const uint8_t p = Pixel(kX + 4 * k + c, kY + r);
        rows += p == 255 ? '#' : p == 253 ? '.' : '?';
      }
      if (r < 5) rows += ' ';
    }
    return rows;
  }
  // The row below the glyphs, 48 pixels from kX, which is twelve cells. Index i in the result is
  // column kX + i, so the cursor under position p fills indexes 4 * p to 4 * p + 4.
  static std::vector<int> CursorRow() {
    std::vector<int> row;
    for (int x = kX; x < kX + 4 * 12; ++x) row.push_back(Pixel(x, kY + 6));
    return row;
  }
  // How an empty cell looks: a single pixel in the middle of the bottom row on the field's
  // background.
  static constexpr const char* kDot = "... ... ... ... .#.";
};

TEST_F(LineEditorTest, KeysMakeTheText) {
  // maxLength is an int here so that the table can hold plain numbers; it is narrowed to uint8_t
  // at the call, so a case must stay within 255.
  struct Case {
    const char* why;
    std::string initial;
    std::string_view allowed;
    int maxLength;
    headless::Steps steps;
    std::string result;
  };
  // The cursor starts after the last character. In "backspace closes the gap" ABCD starts at
  // position 5, two Lefts reach 3, and Backspace takes the B before it. In "del closes the gap"
  // the cursor stands on position 2, Del takes the B, and X goes in at that place, giving AXCD.
  // Scan codes 13 and 27 are tried because they have the values of Enter and Esc but must not end
  // the edit.
  const std::vector<Case> cases = {
      {"letters are upper-cased", "", form::LetterChars, 40, Lines("type kes trim\nkey Enter"),
       "KES TRIM"},
      {"characters outside the set are ignored", "", form::DigitChars, 2,
       Lines("type a1-\nkey Enter"), "1"},
      {"the test is made with the capital", "", "abc", 5, Lines("type abc\nkey Enter"), ""},
      {"insert stops at maxLength", "", form::DigitChars, 2, Lines("type 123\nkey Enter"), "12"},
      {"a full field takes nothing in insert mode", "ABCD", form::LetterChars, 4,
       Lines("key Home\ntype X\nkey Enter"), "ABCD"},
      {"insert in the middle", "ACD", form::LetterChars, 5,
       Lines("key Home\nkey Right\ntype B\nkey Enter"), "ABCD"},
      {"overwrite replaces", "ABCD", form::LetterChars, 4,
       Lines("key Ins\nkey Home\ntype XY\nkey Enter"), "XYCD"},
      {"overwrite after the last cell takes nothing", "ABCD", form::LetterChars, 4,
       Lines("key Ins\ntype X\nkey Enter"), "ABCD"},
      {"overwrite at the end appends", "AB", form::LetterChars, 4,
       Lines("key Ins\ntype C\nkey Enter"), "ABC"},
      {"backspace in cell 1 does nothing", "AB", form::LetterChars, 4,
       Lines("key Home\nkey Backspace\nkey Enter"), "AB"},
      {"del after the last character does nothing", "AB", form::LetterChars, 4,
       Lines("key Del\nkey Enter"), "AB"},
      {"home then del", "ABC", form::LetterChars, 4, Lines("key Home\nkey Del\nkey Enter"), "BC"},
      {"end then backspace", "ABC", form::LetterChars, 4,
       Lines("key Home\nkey End\nkey Backspace\nkey Enter"), "AB"},
      {"backspace closes the gap", "ABCD", form::LetterChars, 4,
       Lines("key Left\nkey Left\nkey Backspace\nkey Enter"), "ACD"},
      {"del closes the gap", "ABCD", form::LetterChars, 4,
       Lines("key Home\nkey Right\nkey Del\ntype X\nkey Enter"), "AXCD"},
      {"left and right stop at the ends", "AB", form::LetterChars, 6,
       Lines("key Right\ntype C\nkey Home\nkey Left\ntype X\nkey Enter"), "XABC"},
      {"only spaces give the empty text", "", form::LetterChars, 6, Lines("type    \nkey Enter"),
       ""},
      {"only trailing spaces go", "", form::LetterChars, 6, Lines("type  AB  \nkey Enter"), " AB"},
      {"esc drops every change", "HELLO", form::LetterChars, 8,
       Lines("key Backspace\nkey Backspace\ntype XY\nkey Home\nkey Del\nkey Esc"), "HELLO"},
      {"control codes and other scan codes do nothing", "AB", form::LetterChars, 6,
       Lines("key Tab\nkey Up\nkey PgDn")
           .Add(headless::ExtendedKeyStep(59))
           .Lines("type C\nkey Enter"),
       "ABC"},
      {"no extended key ends the edit", "AB", form::LetterChars, 6,
       headless::Steps()
           .Add(headless::ExtendedKeyStep(13))
           .Add(headless::ExtendedKeyStep(27))
           .Lines("type C\nkey Enter"),
       "ABC"},
      {"a longer text is edited as its first maxLength characters", "ABCDEF", form::LetterChars, 4,
       Lines("key Backspace\nkey Enter"), "ABC"},
      {"a field of one cell", "", form::LetterChars, 1, Lines("type AB\nkey Enter"), "A"},
      {"a field of no cells takes nothing", "", form::LetterChars, 0,
       Lines("type AB\nkey Backspace\nkey Del\nkey Enter"), ""},
  };
  // EXPECT lets the remaining cases run after a failure, and the reason printed with it tells
  // which case failed.
  for (const Case& c : cases) {
    EXPECT_EQ(Edit(c.initial, c.allowed, static_cast<uint8_t>(c.maxLength), c.steps), c.result)
        << c.why;
  }
}

// The editor works on the first four characters only, so Esc has to restore from the full original
// and not from the shortened text it was editing.
TEST_F(LineEditorTest, EscKeepsALongerTextWhole) {
  EXPECT_EQ(Edit("ABCDEF", form::LetterChars, 4, Lines("type X\nkey Backspace\nkey Esc")),
            "ABCDEF");
}

TEST_F(LineEditorTest, ShowsTheFieldAndTheCursorWhileEditingAndHidesThePointer) {
  form::BoundedText<255> text{};
  text.Store("AB");
  Steps steps;
  steps
      .Check([] {
        // Cells 1 and 2 show A and B, and the two free cells up to maxLength 4 show dots. Cell 5
        // must keep the fill colour.
        EXPECT_EQ(Cell(1), ".#. #.# ### #.# #.#");
        EXPECT_EQ(Cell(2), "##. #.# ##. #.# ##.");
        EXPECT_EQ(Cell(3), kDot);
        EXPECT_EQ(Cell(4), kDot);
        EXPECT_EQ(Pixel(kX + 4 * 5 + 1, kY + 1), 200) << "nothing beyond the field";
        // Position 3: columns x + 12 to x + 16, one beyond cell 3 on each side.
        std::vector<int> expected(48, 200);
        // The cursor is five pixels wide, one more than a cell, so it overlaps the start of the
        // next cell.
        for (int i = 12; i <= 16; ++i) expected[static_cast<std::size_t>(i)] = 1;
        EXPECT_EQ(CursorRow(), expected);
        EXPECT_EQ(headless::Pointer().visibility, -1);
      })
      .Lines("key Home")
      .Check([] {
        std::vector<int> expected(48, 200);
        for (int i = 4; i <= 8; ++i) expected[static_cast<std::size_t>(i)] = 1;
        // Moving the cursor paints its old place in the field's background 253, not in the 200
        // that was there before the edit.
        for (int i = 12; i <= 16; ++i) expected[static_cast<std::size_t>(i)] = 253;
        EXPECT_EQ(CursorRow(), expected);
      })
      .Lines("type c")
      .Check([] {
        // The typed c goes in at cell 1 as a capital and pushes A and B one cell to the right. The
        // cursor then stands on cell 2, so the Del that follows removes the A and leaves CB.
        EXPECT_EQ(Cell(1), ".## #.. #.. #.. .##");
        EXPECT_EQ(Cell(2), ".#. #.# ### #.# #.#");
        EXPECT_EQ(Cell(3), "##. #.# ##. #.# ##.");
        EXPECT_EQ(Cell(4), kDot);
      })
      .Lines("key Del\nkey Enter");
  ASSERT_TRUE(RunEdit(text, form::LetterChars, 4, steps));
  EXPECT_EQ(std::string(text.View()), "CB");
  // The result stays on the screen with its freed cell as a dot, and no cursor is left.
  EXPECT_EQ(Cell(2), "##. #.# ##. #.# ##.");
  EXPECT_EQ(Cell(3), kDot);
  // Only the cursor's colour 1 is ruled out here, because the places it visited keep the
  // background colour.
  for (int v : CursorRow()) EXPECT_NE(v, 1);
  EXPECT_EQ(headless::Pointer().visibility, 0);
}

TEST_F(LineEditorTest, EscRedrawsTheTextAsItWas) {
  form::BoundedText<255> text{};
  text.Store("AB");
  Steps steps;
  // Three characters are typed over two, so cell 3 held a Z before Esc. It has to be a dot again
  // afterwards, or the screen would show more than the text holds.
  steps.Lines("key Backspace\nkey Backspace\ntype XYZ\nkey Esc");
  ASSERT_TRUE(RunEdit(text, form::LetterChars, 4, steps));
  EXPECT_EQ(std::string(text.View()), "AB");
  EXPECT_EQ(Cell(1), ".#. #.# ### #.# #.#");
  EXPECT_EQ(Cell(2), "##. #.# ##. #.# ##.");
  EXPECT_EQ(Cell(3), kDot);
  EXPECT_EQ(Cell(4), kDot);
}

TEST_F(LineEditorTest, EveryCallStartsInInsertMode) {
  // The first edit ends in overwrite mode. If the mode carried over to the next call, the X would
  // replace the A and give XB instead of XAB.
  EXPECT_EQ(Edit("AB", form::LetterChars, 4, Lines("key Ins\nkey Enter")), "AB");
  EXPECT_EQ(Edit("AB", form::LetterChars, 4, Lines("key Home\ntype X\nkey Enter")), "XAB");
}

}  // namespace
