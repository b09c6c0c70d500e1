#include "form/page_interaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form_model.h"
#include "form/loop_variables.h"
#include "input/mouse.h"
#include "platform/headless/headless_machine.h"
#include "scripted_input.h"
#include "support/graphics_fixture.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace {

using form::Form;
using form::Loop;

class PageLoopTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    for (int i = 0; i < vga::kBufferBytes; ++i) {
      vga::BackBuffer()[i] = static_cast<uint8_t>(i % 97);
      vga::Screen()[i] = static_cast<uint8_t>(vga::BackBuffer()[i] + vga::kHighlightShift);
    }
    form::ResetGeneralAnswers();
    form::ChooseRoleQuestions(3);
    input::MouseReset();
    input::SetDefaultCursor();
    input::MouseSetXRange(1, 637);
    input::MouseSetYRange(1, 197);
    // Off every row, where the role menu might have left it.
    headless::MovePointer(5, 5);
    Loop.CurrentPage = 1;
  }

  // Runs a page loop with the script; true when it returned by itself.
  static bool RunPage(int16_t page, ScriptedInput& input) {
    Loop.CurrentPage = page;
    return input.Run([page] { page == 1 ? form::RunGeneralPage() : form::RunRolePage(); });
  }
  static bool RunPage(int16_t page, std::string_view keys) {
    ScriptedInput input;
    input.Type(keys);
    return RunPage(page, input);
  }
  static std::function<void()> ExpectSelection(int row) {
    return [row] { EXPECT_EQ(Loop.Selection, row); };
  }
};

TEST_F(PageLoopTest, ArrowsWrapAroundOnBothPages) {
  ScriptedInput first;
  first.Type("<Up>")
      .Check([] {
        EXPECT_EQ(Loop.Selection, 15);
        EXPECT_EQ(Pixel(123, 155), 253) << "row 15 drawn selected";
        EXPECT_NE(Pixel(99, 29), 253) << "row 1 drawn normal";
      })
      .Type("<Down>")
      .Check(ExpectSelection(1))
      .Type("<Down><Down>")
      .Check(ExpectSelection(3))
      .Type("<Esc>");
  ASSERT_TRUE(RunPage(1, first));
  EXPECT_EQ(Loop.LastKey, 27);
  EXPECT_EQ(Loop.CurrentPage, 1);
  EXPECT_EQ(headless::Pointer().visibility, 0);

  ScriptedInput second;
  second.Type("<Up>")
      .Check(ExpectSelection(14))
      .Type("<Down>")
      .Check(ExpectSelection(1))
      .Type("<Esc>");
  ASSERT_TRUE(RunPage(2, second));
  EXPECT_EQ(Loop.LastKey, 27);
  EXPECT_EQ(Loop.CurrentPage, 2);
}

TEST_F(PageLoopTest, PageKeysAndKeysThatShareTheirValues) {
  const struct {
    int16_t page;
    const char* keys;
    uint8_t lastKey;
    int16_t nextPage;
  } cases[] = {
      {1, "<PgUp>", 73, 2}, {1, "I", 73, 2}, {1, "<PgDn><Esc>", 27, 1}, {1, "iq<Esc>", 27, 1},
      {2, "<PgDn>", 81, 1}, {2, "Q", 81, 1}, {2, "<PgUp><Esc>", 27, 2}, {2, "iq<Esc>", 27, 2},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(RunPage(c.page, c.keys)) << c.keys;
    EXPECT_EQ(Loop.LastKey, c.lastKey) << c.keys;
    EXPECT_EQ(Loop.CurrentPage, c.nextPage) << c.keys;
  }
}

TEST_F(PageLoopTest, CapitalHAndPDoNotMoveTheSelection) {
  ScriptedInput input;
  input.Type("HP").Check(ExpectSelection(1)).Type("<Esc>");
  EXPECT_TRUE(RunPage(1, input));
}

TEST_F(PageLoopTest, EnterEditsTheSelectedRowAndEscEndsOnlyTheEdit) {
  ASSERT_TRUE(RunPage(1, "<Down><Down><Enter>jane doe<Enter><Down><Enter>AB<Esc><Esc>"));
  EXPECT_EQ(std::string(Form.GeneralAnswers.realName.View()), "JANE DOE");
  EXPECT_EQ(Form.GeneralAnswers.age, 0);
  EXPECT_EQ(Loop.Selection, 4);
  EXPECT_EQ(Loop.LastKey, 27);
  EXPECT_EQ(headless::WaitedMilliseconds(), 400);
}

TEST_F(PageLoopTest, SysopRowTogglesWithoutTheEditor) {
  ScriptedInput input;
  input.Type("<Up><Up><Up><Up><Up><Up><Enter>")
      .Check([] {
        EXPECT_EQ(Form.GeneralAnswers.sysopFlag, 'Y');
        EXPECT_EQ(headless::WaitedMilliseconds(), 600);
        EXPECT_EQ(headless::Pointer().visibility, 0) << "the pointer stays up";
        // "Y" as field text in the place between the brackets.
        EXPECT_EQ(Pixel(134, 111), 255);
        EXPECT_EQ(Pixel(135, 111), 253);
        EXPECT_EQ(Pixel(136, 111), 255);
        EXPECT_EQ(Pixel(134, 113), 253);
        EXPECT_EQ(Pixel(135, 113), 255);
      })
      .Type("<Enter><Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(Form.GeneralAnswers.sysopFlag, 'N');
  EXPECT_EQ(headless::WaitedMilliseconds(), 1200);
}

TEST_F(PageLoopTest, AgeIsEditedAsItsDigits) {
  ScriptedInput input;
  input.Type("<Down><Down><Down><Enter>")
      .Check([] {
        // The editor starts with the text 0 although the row showed only dots.
        EXPECT_EQ(Pixel(135, 57), 255);
        EXPECT_EQ(Pixel(135, 59), 255) << "the middle row of a zero is full";
      })
      .Type("<BS>42<Enter>")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 42); })
      .Type("<Enter><BS><BS><Enter>")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 0); })
      .Type("<Enter>7<Enter>")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 7); })
      .Type("<Enter><BS><Enter>")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 0); })
      .Type("<Enter><Enter><Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(Form.GeneralAnswers.age, 0);
}

TEST_F(PageLoopTest, KeysTypedBeforeThePageOpensAreDropped) {
  headless::TypeKey(13);
  headless::TypeKey('I');
  ASSERT_TRUE(RunPage(1, "<Esc>"));
  EXPECT_EQ(Loop.LastKey, 27);
  EXPECT_EQ(headless::WaitedMilliseconds(), 0);
}

TEST_F(PageLoopTest, KeysTypedAheadOfAnEditActAfterIt) {
  ScriptedInput input;
  input.TypeAhead("<Enter>a<Enter><Down>").Type("<Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(std::string(Form.GeneralAnswers.handle.View()), "A");
  EXPECT_EQ(Loop.Selection, 2);
}

TEST_F(PageLoopTest, APointerInAHoverBandOutvotesTheArrows) {
  ScriptedInput input;
  input.Move(200, 47)
      .Check(ExpectSelection(3))
      .Type("<Down>")
      .Check(ExpectSelection(3))
      .Move(15, 70)  // halved x of 15: the pointer no longer selects
      .Check(ExpectSelection(3))
      .Type("<Down>")
      .Check(ExpectSelection(4))
      .Type("<Esc>");
  ASSERT_TRUE(RunPage(1, input));
}

TEST_F(PageLoopTest, HoverBandsOfPageOne) {
  ScriptedInput input;
  const struct {
    int y, row;
  } moves[] = {{27, 1}, {28, 1}, {36, 1}, {37, 2}, {154, 15}, {162, 15}, {163, 15}, {45, 2}};
  for (const auto& m : moves) input.Move(150, m.y).Check(ExpectSelection(m.row));
  input.Type("<Esc>");
  ASSERT_TRUE(RunPage(1, input));
}

TEST_F(PageLoopTest, HoverBandsOfPageTwoLeaveGapsAndPromptLines) {
  ScriptedInput input;
  input.Move(150, 30).Check(ExpectSelection(1));
  for (int y : {100, 105, 115, 119, 123, 133, 137, 141, 151}) {
    input.Move(150, y).Check(ExpectSelection(1));
  }
  const struct {
    int y, row;
  } hits[] = {{99, 8},   {106, 9},  {114, 9},  {124, 10}, {132, 10}, {142, 11},
              {150, 11}, {152, 12}, {160, 12}, {161, 13}, {170, 14}, {178, 14}};
  for (const auto& h : hits) input.Move(150, h.y).Check(ExpectSelection(h.row));
  input.Type("<Esc>");
  ASSERT_TRUE(RunPage(2, input));
}

struct Click {
  int x, y, row;
  bool edits;
};

class PageLoopClickTest : public PageLoopTest, public ::testing::WithParamInterface<Click> {};

TEST_P(PageLoopClickTest, EditsOnlyInsideTheClickZone) {
  const Click c = GetParam();
  ScriptedInput input;
  input.Move(c.x, c.y).Press().Release().Type(c.edits ? "<Esc><Esc>" : "<Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(Loop.Selection, c.row);
  EXPECT_EQ(headless::WaitedMilliseconds(), c.edits ? 200 : 0);
}

INSTANTIATE_TEST_SUITE_P(Clicks, PageLoopClickTest,
                         ::testing::Values(Click{100, 47, 3, true}, Click{215, 47, 3, true},
                                           Click{150, 38, 2, true}, Click{99, 47, 3, false},
                                           Click{216, 47, 3, false}, Click{16, 47, 3, false},
                                           Click{150, 10, 1, false}));

TEST_F(PageLoopTest, AHeldButtonClicksAgainAfterEveryEdit) {
  ScriptedInput input;
  input.Move(150, 38)
      .Press()
      .Type("x<Enter>")
      .Move(150, 38)  // the button is still down when the pause is over
      .Type("y<Enter>")
      .Release()
      .Type("<Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(std::string(Form.GeneralAnswers.abbreviation.View()), "XY");
  EXPECT_EQ(headless::WaitedMilliseconds(), 400);
}

TEST_F(PageLoopTest, RolePageEditsInTheAnswersPlace) {
  ScriptedInput input;
  input.Move(150, 110)
      .Press()
      .Release()
      .Check([] {
        EXPECT_EQ(Loop.Selection, 9);
        // The field of row 9 starts at (14, 109): a dot in cell 1 and the cursor below it.
        EXPECT_EQ(Pixel(20, 114), 255);
        EXPECT_EQ(Pixel(19, 110), 253);
        for (int x = 18; x <= 22; ++x) EXPECT_EQ(Pixel(x, 115), 1) << x;
      })
      .Type("a?b;c<Enter>")
      .Move(5, 5)
      .Type("<Up><Up><Up><Up><Up><Up><Up><Enter>2a<Enter>")
      .Type("<Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Enter>end<Enter><Esc>");
  ASSERT_TRUE(RunPage(2, input));
  EXPECT_EQ(std::string(Form.RoleAnswers.answer[9].View()), "ABC");
  EXPECT_EQ(std::string(Form.RoleAnswers.answer[2].View()), "2") << "digits only on row 2";
  EXPECT_EQ(std::string(Form.RoleAnswers.answer[4].View()), "END");
}

TEST_F(PageLoopTest, EveryVisitStartsOnRowOneWithTheAnswersKept) {
  ASSERT_TRUE(RunPage(1, "<Down><Down><Enter>kes<Enter><PgUp>"));
  ScriptedInput input;
  input
      .Check([] {
        EXPECT_EQ(Loop.Selection, 1);
        EXPECT_EQ(Pixel(99, 29), 253);
        EXPECT_NE(Pixel(87, 47), 253);
      })
      .Type("<Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(std::string(Form.GeneralAnswers.realName.View()), "KES");
}

class PageLoopWithoutMouseTest : public PageLoopTest {
 protected:
  headless::MachineOptions Options() override {
    headless::MachineOptions options;
    options.mouseInstalled = false;
    return options;
  }
};

TEST_F(PageLoopWithoutMouseTest, RunsOnKeysAlone) {
  ScriptedInput input;
  input.Move(150, 47).Press().Type("<Down>").Check(ExpectSelection(2)).Type("<Esc>");
  ASSERT_TRUE(RunPage(1, input));
  EXPECT_EQ(headless::WaitedMilliseconds(), 0);
}

}  // namespace
