/*
 * Checks how the rows of both form pages are drawn, pixel by pixel. A test describes a row as
 * background bands and texts at fixed places, then the real draw function and that description are
 * each applied to the same starting screen and the two pictures are compared. A selected row has a
 * band of colour 253, and a normal one shows the back buffer's picture in its lit form. Because
 * the whole screen is compared, a row that paints outside its place fails as well. The text font
 * itself is taken as given, since both pictures use it.
 */
#include "form/page_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "form/form_model.h"
#include "support/graphics_fixture.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace {

using form::Form;

// All four edges belong to the area: top 29 and bottom 35 make seven lines.
struct Rect {
  int left, right, top, bottom;
};

// The position is the one handed to DrawText; the first glyph's pixels start five columns to the
// right of x.
struct Placed {
  std::string text;
  int x, y;
};

// What a row should look like, from the page geometry alone: its bands, then its texts in 255.
struct Expected {
  std::vector<Rect> bands;
  bool selected;
  std::vector<Placed> texts;
};

// The size test keeps the unsigned subtraction from wrapping when the answer is longer than its
// places. Shown("KES", 40) has 37 dots, and an answer that is too long gets none and isn't cut.
std::string Shown(const std::string& answer, std::size_t places) {
  return "[" + answer + std::string(places > answer.size() ? places - answer.size() : 0, '.') + "]";
}

class PageLayoutTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    for (int i = 0; i < vga::kBufferBytes; ++i) {
      // Neighbouring pixels on a line differ by 7 and those one line apart by 67, modulo 128, so a
      // background copied from a place one pixel off shows up as a difference.
      vga::BackBuffer()[i] = static_cast<uint8_t>((i * 7 + i / 320 * 3) % 128);
    }
    // The main panel as the driver leaves it lit.
    for (int i = 0; i < vga::kBufferBytes; ++i) {
      vga::Screen()[i] = static_cast<uint8_t>(vga::BackBuffer()[i] + vga::kHighlightShift);
    }
    form::ResetGeneralAnswers();
    form::ChooseRoleQuestions(3);
  }

  static std::vector<uint8_t> Snapshot() {
    return std::vector<uint8_t>(vga::Screen(), vga::Screen() + vga::kBufferBytes);
  }
  static void Restore(const std::vector<uint8_t>& pixels) {
    std::memcpy(vga::Screen(), pixels.data(), pixels.size());
  }
  // Paints the bands first and the texts over them, because a band would wipe out text drawn
  // before it. The normal background is computed from BackBuffer and not taken from the screen, so
  // it also removes a selection left there.
  static void DrawExpected(const Expected& expected) {
    for (const Rect& band : expected.bands) {
      for (int y = band.top; y <= band.bottom; ++y) {
        for (int x = band.left; x <= band.right; ++x) {
          vga::Screen()[y * 320 + x] =
              expected.selected
                  ? 253
                  : static_cast<uint8_t>(vga::BackBuffer()[y * 320 + x] + vga::kHighlightShift);
        }
      }
    }
    for (const Placed& t : expected.texts) {
      vga::DrawText(255, t.text, static_cast<int16_t>(t.x), static_cast<int16_t>(t.y));
    }
  }
  // Draws with the operation and with the expectation from the same starting Screen and
  // reports the first pixel where they differ.
  static void ExpectDrawsAs(void (*draw)(uint8_t), uint8_t row, const Expected& expected) {
    // Both drawings must start from the same pixels, so the screen is saved, drawn on by the real
    // function, put back, and then drawn on from the description. On return the screen holds the
    // expected picture, and a following call starts from that.
    const std::vector<uint8_t> before = Snapshot();
    draw(row);
    const std::vector<uint8_t> actual = Snapshot();
    Restore(before);
    DrawExpected(expected);
    const std::vector<uint8_t> wanted = Snapshot();
    for (int i = 0; i < vga::kBufferBytes; ++i) {
      if (actual[i] != wanted[i]) {
        // The int{} conversions make the stream print numbers; a uint8_t would come out as a
        // character.
        ADD_FAILURE() << "row " << int{row} << ": pixel (" << i % 320 << ", " << i / 320 << ") is "
                      << int{actual[i]} << ", expected " << int{wanted[i]};
        return;
      }
    }
  }
  static int Count(uint8_t colour, const Rect& area) {
    int count = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) count += Pixel(x, y) == colour;
    }
    return count;
  }
};

TEST(AnswerDisplayText, PadsWithDotsToTheRowsLength) {
  // Room for 0 places still shows the whole answer: the length only decides how many dots are
  // added.
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"", 40, "[" + std::string(40, '.') + "]"},
      {"", 70, "[" + std::string(70, '.') + "]"},
      {"7", 2, "[7.]"},
      {"42", 2, "[42]"},
      {"N", 1, "[N]"},
      {"KESTRIM", 0, "[KESTRIM]"},
  };
  for (const auto& [answer, places, shown] : cases) {
    EXPECT_EQ(std::string(form::AnswerDisplayText(answer, static_cast<uint8_t>(places)).View()),
              shown);
  }
}

TEST_F(PageLayoutTest, GeneralRowsShowAgeOnlyAboveZeroAndTheSysopLetter) {
  // Age 0 counts as not answered and gives the empty text, so the row shows dots only.
  EXPECT_EQ(form::GeneralAnswerText(4).length, 0);
  Form.GeneralAnswers.age = 7;
  EXPECT_EQ(std::string(form::GeneralAnswerText(4).View()), "7");
  EXPECT_EQ(std::string(form::GeneralAnswerText(10).View()), "N");
  Form.GeneralAnswers.groupExperience[1].Store("ACID");
  EXPECT_EQ(std::string(form::GeneralAnswerText(14).View()), "ACID");
}

TEST_F(PageLayoutTest, GeneralRowsSitAtTheirLinesInBothStates) {
  Form.GeneralAnswers.handle.Store("KES");
  Form.GeneralAnswers.age = 42;
  // Selected comes first, so the normal drawing has to remove a selection that is really on the
  // screen.
  for (bool selected : {true, false}) {
    auto draw = selected ? form::DrawGeneralRowSelected : form::DrawGeneralRowNormal;
    // HANDLE: 6 characters, right-aligned to end at column 123.
    ExpectDrawsAs(
        draw, 1,
        {{{99, 300, 29, 35}}, selected, {{"HANDLE", 96, 29}, {Shown("KES", 40), 125, 29}}});
    ExpectDrawsAs(draw, 4, {{{111, 300, 56, 62}}, selected, {{"AGE", 108, 56}, {"[42]", 125, 56}}});
    ExpectDrawsAs(
        draw, 10,
        {{{59, 300, 110, 116}}, selected, {{"ARE YOU A SYSOP?", 56, 110}, {"[N]", 125, 110}}});
    // No prompt: the band starts right of where one would end.
    ExpectDrawsAs(draw, 15,
                  {{{123, 300, 155, 161}}, selected, {{"", 120, 155}, {Shown("", 40), 125, 155}}});
  }
}

TEST_F(PageLayoutTest, RolePageOneLineRowsAndTheLongestPrompt) {
  Form.RoleAnswers.answer[2].Store("12");
  // With 45 characters at 4 pixels each, this prompt starts at 184 - 180 = 4. YEARS CODING with 12
  // starts at 136. On this page the band begins 4 to the right of the text's position, not 3, and
  // one-line answers start at 190.
  const std::string longest = "HOW MANY LOADERS/INTROS CAN YOU DO PER MONTH?";
  for (bool selected : {true, false}) {
    auto draw = selected ? form::DrawRoleRowSelected : form::DrawRoleRowNormal;
    ExpectDrawsAs(draw, 2,
                  {{{140, 307, 38, 44}}, selected, {{"YEARS CODING", 136, 38}, {"[12]", 190, 38}}});
    ExpectDrawsAs(draw, 5,
                  {{{8, 307, 65, 71}}, selected, {{longest, 4, 65}, {Shown("", 3), 190, 65}}});
  }
}

TEST_F(PageLayoutTest, RolePageTwoLineRowsMarkOnlyTheAnswerLineWhenSelected) {
  Form.RoleAnswers.answer[10].Store("MOD AND S3M");
  const std::string prompt =
      "CAN YOU INCORPORATE MUSIC INTO YOUR PRODUCTIONS? IF SO, WHAT FORMATS?";
  ExpectDrawsAs(form::DrawRoleRowNormal, 10,
                {{{14, 307, 119, 125}, {14, 307, 126, 134}},
                 false,
                 {{prompt, 10, 119}, {Shown("MOD AND S3M", 70), 10, 127}}});
  const std::vector<uint8_t> normal = Snapshot();
  ExpectDrawsAs(form::DrawRoleRowSelected, 10,
                {{{14, 307, 127, 133}}, true, {{Shown("MOD AND S3M", 70), 10, 127}}});
  form::DrawRoleRowSelected(10);
  for (int y = 119; y <= 126; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(Pixel(x, y), normal[y * 320 + x])
          << "prompt line changed at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(PageLayoutTest, RolePageContinuationLines) {
  Form.RoleAnswers.answer[13].Store("MORE");
  for (bool selected : {true, false}) {
    auto draw = selected ? form::DrawRoleRowSelected : form::DrawRoleRowNormal;
    // A continuation row has no prompt of its own, so it is one band with the answer in it, drawn
    // alike in both states apart from the background.
    ExpectDrawsAs(draw, 13, {{{14, 307, 162, 168}}, selected, {{Shown("MORE", 70), 10, 162}}});
  }
}

TEST_F(PageLayoutTest, WidestAnswersEndInsideTheirBands) {
  // The last column is the start of the text, plus 4 for each character with both brackets, plus
  // 3. For 40 places that is 125 + 168 + 3 = 296, for 25 places 190 + 108 + 3 = 301, and for 70
  // places 10 + 288 + 3 = 301.
  const struct {
    void (*draw)(uint8_t);
    uint8_t row;
    int lastColumn, bandRight, y;
  } cases[] = {
      {form::DrawGeneralRowSelected, 1, 296, 300, 29},  // maxLength 40
      {form::DrawRoleRowSelected, 1, 301, 307, 29},     // maxLength 25
      {form::DrawRoleRowSelected, 9, 301, 307, 109},    // maxLength 70
      {form::DrawRoleRowSelected, 14, 301, 307, 171},
  };
  for (const auto& c : cases) {
    c.draw(c.row);
    // The closing bracket's top stroke is three pixels wide and ends the answer.
    EXPECT_EQ(Pixel(c.lastColumn, c.y + 1), 255) << "row " << int{c.row};
    EXPECT_EQ(Pixel(c.lastColumn - 2, c.y + 1), 255) << "row " << int{c.row};
    EXPECT_EQ(Count(255, {c.lastColumn + 1, c.bandRight, c.y, c.y + 6}), 0) << "row " << int{c.row};
    // Right of the bracket the band must be complete over its seven lines: 4 columns by 7 on page
    // 1 and 6 by 7 on page 2.
    EXPECT_EQ(Count(253, {c.lastColumn + 1, c.bandRight, c.y, c.y + 6}),
              (c.bandRight - c.lastColumn) * 7);
  }
}

TEST_F(PageLayoutTest, NormalLeavesNoTraceOfTheSelection) {
  // Each row is selected and drawn as normal again before the next one, as when the selection
  // moves on. A single pixel of 253 left anywhere on the screen means that the normal band is
  // smaller than the selected one.
  for (uint8_t row = 1; row <= 15; ++row) {
    form::DrawGeneralRowSelected(row);
    form::DrawGeneralRowNormal(row);
  }
  EXPECT_EQ(Count(253, {0, 319, 0, 199}), 0);
  for (uint8_t row = 1; row <= 14; ++row) {
    form::DrawRoleRowSelected(row);
    form::DrawRoleRowNormal(row);
  }
  EXPECT_EQ(Count(253, {0, 319, 0, 199}), 0);
}

}  // namespace
