#include "form/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form_model.h"
#include "input/mouse.h"
#include "platform/headless/headless_machine.h"
#include "scripted_input.h"
#include "support/graphics_fixture.h"
#include "vga/frame_buffer.h"

namespace {

constexpr uint8_t kX = 129;
constexpr uint8_t kY = 29;

class LineEditorTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    for (int i = 0; i < vga::kBufferBytes; ++i) vga::Screen()[i] = 200;
    input::MouseReset();
    input::MouseShow();
  }

  // Runs one edit to its end and gives back the text it leaves.
  std::string Edit(std::string_view initial, std::string_view allowed, uint8_t maxLength,
                   std::string_view keys) {
    form::BoundedText<255> text{};
    text.Store(initial);
    ScriptedInput input;
    input.Type(keys);
    const bool ended = input.Run([&] { form::EditLine(text, allowed, maxLength, kY, kX); });
    EXPECT_TRUE(ended) << "the editor was still waiting after " << keys;
    return std::string(text.View());
  }

  // Cell k of the field as rows of '#' (255), '.' (253) and '?' (anything else).
  static std::string Cell(int k) {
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
  static std::vector<int> CursorRow() {
    std::vector<int> row;
    for (int x = kX; x < kX + 4 * 12; ++x) row.push_back(Pixel(x, kY + 6));
    return row;
  }
  static constexpr const char* kDot = "... ... ... ... .#.";
};

TEST_F(LineEditorTest, KeysMakeTheText) {
  struct Case {
    const char* why;
    std::string initial;
    std::string_view allowed;
    int maxLength;
    std::string keys;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"letters are upper-cased", "", form::LetterChars, 40, "kes trim<Enter>", "KES TRIM"},
      {"characters outside the set are ignored", "", form::DigitChars, 2, "a1-<Enter>", "1"},
      {"the test is made with the capital", "", "abc", 5, "abc<Enter>", ""},
      {"insert stops at maxLength", "", form::DigitChars, 2, "123<Enter>", "12"},
      {"a full field takes nothing in insert mode", "ABCD", form::LetterChars, 4, "<Home>X<Enter>",
       "ABCD"},
      {"insert in the middle", "ACD", form::LetterChars, 5, "<Home><Right>B<Enter>", "ABCD"},
      {"overwrite replaces", "ABCD", form::LetterChars, 4, "<Ins><Home>XY<Enter>", "XYCD"},
      {"overwrite after the last cell takes nothing", "ABCD", form::LetterChars, 4, "<Ins>X<Enter>",
       "ABCD"},
      {"overwrite at the end appends", "AB", form::LetterChars, 4, "<Ins>C<Enter>", "ABC"},
      {"backspace in cell 1 does nothing", "AB", form::LetterChars, 4, "<Home><BS><Enter>", "AB"},
      {"del after the last character does nothing", "AB", form::LetterChars, 4, "<Del><Enter>",
       "AB"},
      {"home then del", "ABC", form::LetterChars, 4, "<Home><Del><Enter>", "BC"},
      {"end then backspace", "ABC", form::LetterChars, 4, "<Home><End><BS><Enter>", "AB"},
      {"backspace closes the gap", "ABCD", form::LetterChars, 4, "<Left><Left><BS><Enter>", "ACD"},
      {"del closes the gap", "ABCD", form::LetterChars, 4, "<Home><Right><Del>X<Enter>", "AXCD"},
      {"left and right stop at the ends", "AB", form::LetterChars, 6,
       "<Right>C<Home><Left>X<Enter>", "XABC"},
      {"only spaces give the empty text", "", form::LetterChars, 6, "   <Enter>", ""},
      {"only trailing spaces go", "", form::LetterChars, 6, " AB  <Enter>", " AB"},
      {"esc drops every change", "HELLO", form::LetterChars, 8, "<BS><BS>XY<Home><Del><Esc>",
       "HELLO"},
      {"control codes and other scan codes do nothing", "AB", form::LetterChars, 6,
       "<Tab><Up><PgDn><#59>C<Enter>", "ABC"},
      {"no extended key ends the edit", "AB", form::LetterChars, 6, "<#13><#27>C<Enter>", "ABC"},
      {"a longer text is edited as its first maxLength characters", "ABCDEF", form::LetterChars, 4,
       "<BS><Enter>", "ABC"},
      {"a field of one cell", "", form::LetterChars, 1, "AB<Enter>", "A"},
      {"a field of no cells takes nothing", "", form::LetterChars, 0, "AB<BS><Del><Enter>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Edit(c.initial, c.allowed, static_cast<uint8_t>(c.maxLength), c.keys), c.result)
        << c.why;
  }
}

TEST_F(LineEditorTest, EscKeepsALongerTextWhole) {
  EXPECT_EQ(Edit("ABCDEF", form::LetterChars, 4, "X<BS><Esc>"), "ABCDEF");
}

TEST_F(LineEditorTest, ShowsTheFieldAndTheCursorWhileEditingAndHidesThePointer) {
  form::BoundedText<255> text{};
  text.Store("AB");
  ScriptedInput input;
  input
      .Check([] {
        EXPECT_EQ(Cell(1), ".#. #.# ### #.# #.#");
        EXPECT_EQ(Cell(2), "##. #.# ##. #.# ##.");
        EXPECT_EQ(Cell(3), kDot);
        EXPECT_EQ(Cell(4), kDot);
        EXPECT_EQ(Pixel(kX + 4 * 5 + 1, kY + 1), 200) << "nothing beyond the field";
        // Position 3: columns x + 12 to x + 16, one beyond cell 3 on each side.
        std::vector<int> expected(48, 200);
        for (int i = 12; i <= 16; ++i) expected[static_cast<std::size_t>(i)] = 1;
        EXPECT_EQ(CursorRow(), expected);
        EXPECT_EQ(headless::Pointer().visibility, -1);
      })
      .Type("<Home>")
      .Check([] {
        std::vector<int> expected(48, 200);
        for (int i = 4; i <= 8; ++i) expected[static_cast<std::size_t>(i)] = 1;
        for (int i = 12; i <= 16; ++i) expected[static_cast<std::size_t>(i)] = 253;
        EXPECT_EQ(CursorRow(), expected);
      })
      .Type("c")
      .Check([] {
        EXPECT_EQ(Cell(1), ".## #.. #.. #.. .##");
        EXPECT_EQ(Cell(2), ".#. #.# ### #.# #.#");
        EXPECT_EQ(Cell(3), "##. #.# ##. #.# ##.");
        EXPECT_EQ(Cell(4), kDot);
      })
      .Type("<Del><Enter>");
  ASSERT_TRUE(input.Run([&] { form::EditLine(text, form::LetterChars, 4, kY, kX); }));
  EXPECT_EQ(std::string(text.View()), "CB");
  // The result stays on the screen with its freed cell as a dot, and no cursor is left.
  EXPECT_EQ(Cell(2), "##. #.# ##. #.# ##.");
  EXPECT_EQ(Cell(3), kDot);
  for (int v : CursorRow()) EXPECT_NE(v, 1);
  EXPECT_EQ(headless::Pointer().visibility, 0);
}

TEST_F(LineEditorTest, EscRedrawsTheTextAsItWas) {
  form::BoundedText<255> text{};
  text.Store("AB");
  ScriptedInput input;
  input.Type("<BS><BS>XYZ<Esc>");
  ASSERT_TRUE(input.Run([&] { form::EditLine(text, form::LetterChars, 4, kY, kX); }));
  EXPECT_EQ(std::string(text.View()), "AB");
  EXPECT_EQ(Cell(1), ".#. #.# ### #.# #.#");
  EXPECT_EQ(Cell(2), "##. #.# ##. #.# ##.");
  EXPECT_EQ(Cell(3), kDot);
  EXPECT_EQ(Cell(4), kDot);
}

TEST_F(LineEditorTest, EveryCallStartsInInsertMode) {
  EXPECT_EQ(Edit("AB", form::LetterChars, 4, "<Ins><Enter>"), "AB");
  EXPECT_EQ(Edit("AB", form::LetterChars, 4, "<Home>X<Enter>"), "XAB");
}

}  // namespace
