/*
 * Runs the event loops of the two form pages with scripted keys and mouse moves, and checks the
 * selection, the answers, the waiting time and what is on the screen. The loops share the global
 * Loop record: CurrentPage says which page is wanted next, Selection which row is marked and
 * LastKey what ended the loop. Checks are steps themselves, so they see that state while the loop
 * waits for input. Enter or a click on a row passes control to the line editor, which takes the
 * following steps until it ends, so a script needs one ending key for the edit and another for the
 * page.
 */
#include "form/page_interaction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "form/form_model.h"
#include "form/loop_variables.h"
#include "input/mouse.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/graphics_fixture.h"
#include "support/steps.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace {

using form::Form;
using form::Loop;
using headless::Lines;
using headless::Steps;

// The same script line n times over.
std::string Times(int n, std::string_view line) {
  // Each line gets its own line end, so the result can be followed directly by another script
  // line.
  std::string lines;
  for (int k = 0; k < n; ++k) lines += std::string(line) + "\n";
  return lines;
}

class PageLoopTest : public GraphicsTest {
 protected:
  // Screen is given the lit form of BackBuffer, because a row drawn as normal is painted from
  // BackBuffer plus kHighlightShift. The answers and the role's questions have to be in place
  // before a page opens, since the rows are drawn from them. Role 3 supplies the questions for the
  // page 2 tests.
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

  // Runs a page loop with the steps; true when it returned by itself.
  static bool RunPage(int16_t page, const Steps& steps) {
    // The page is set again on each run because a loop changes CurrentPage when the user leaves
    // for the other page.
    Loop.CurrentPage = page;
    return RunStepsToTheirEnd("the page loop", steps, [page] {
      // Page 1 runs the general page and any other number the role page. The 0 is only a result
      // for the helper to pass on.
      page == 1 ? form::RunGeneralPage() : form::RunRolePage();
      return 0;
    });
  }
  static bool RunPage(int16_t page, std::string_view script) {
    return RunPage(page, Lines(script));
  }
  static std::function<void()> ExpectSelection(int row) {
    // The comparison happens when the step runs, not when the list is built, so it sees the
    // selection at that point of the script.
    return [row] { EXPECT_EQ(Loop.Selection, row); };
  }
};

TEST_F(PageLoopTest, ArrowsWrapAroundOnBothPages) {
  for (int16_t page : {1, 2}) {
    SCOPED_TRACE(page);
    // The role page has one row fewer than the general page, so Up from row 1 lands on 14 there.
    const int last = page == 1 ? 15 : 14;
    Steps steps = Lines("key Up");
    steps
        .Check([page, last] {
          EXPECT_EQ(Loop.Selection, last);
          if (page == 1) {
            // These are the left ends of the bands of rows 15 and 1, where no text covers the
            // background. Colour 253 marks the selected row.
            EXPECT_EQ(Pixel(123, 155), 253) << "row 15 drawn selected";
            EXPECT_NE(Pixel(99, 29), 253) << "row 1 drawn normal";
          }
        })
        .Lines("key Down")
        .Check(ExpectSelection(1))
        .Lines("key Down\nkey Down")
        .Check(ExpectSelection(3))
        .Lines("key Esc");
    ASSERT_TRUE(RunPage(page, steps));
    EXPECT_EQ(Loop.LastKey, 27);
    EXPECT_EQ(Loop.CurrentPage, page);
    EXPECT_EQ(headless::Pointer().visibility, 0);
  }
}

TEST_F(PageLoopTest, PageKeysAndKeysThatShareTheirValues) {
  const struct {
    int16_t page;
    const char* script;
    uint8_t lastKey;
    int16_t nextPage;
  } cases[] = {
      {1, "key PgUp", 73, 2},          {1, "key I", 73, 2},
      {1, "key PgDn\nkey Esc", 27, 1}, {1, "type iq\nkey Esc", 27, 1},
      {2, "key PgDn", 81, 1},          {2, "key Q", 81, 1},
      {2, "key PgUp\nkey Esc", 27, 2}, {2, "type iq\nkey Esc", 27, 2},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(RunPage(c.page, c.script)) << c.script;
    EXPECT_EQ(Loop.LastKey, c.lastKey) << c.script;
    EXPECT_EQ(Loop.CurrentPage, c.nextPage) << c.script;
  }
}

TEST_F(PageLoopTest, CapitalHAndPDoNotMoveTheSelection) {
  Steps steps;
  steps.Lines("type HP").Check(ExpectSelection(1)).Lines("key Esc");
  EXPECT_TRUE(RunPage(1, steps));
}

TEST_F(PageLoopTest, EnterEditsTheSelectedRowAndEscEndsOnlyTheEdit) {
  // Row 3 takes the name, then row 4 opens and ignores the letters because age accepts digits
  // only. The first Esc closes that edit and the second the page.
  ASSERT_TRUE(RunPage(1,
                      "key Down\nkey Down\nkey Enter\ntype jane doe\nkey Enter\nkey Down\nkey "
                      "Enter\ntype AB\nkey Esc\nkey Esc"));
  EXPECT_EQ(std::string(Form.GeneralAnswers.realName.View()), "JANE DOE");
  EXPECT_EQ(Form.GeneralAnswers.age, 0);
  EXPECT_EQ(Loop.Selection, 4);
  EXPECT_EQ(Loop.LastKey, 27);
  // Each edit is followed by a pause of 200 ms, even one dropped with Esc, so two edits give 400.
  EXPECT_EQ(headless::WaitedMilliseconds(), 400);
}

TEST_F(PageLoopTest, SysopRowTogglesWithoutTheEditor) {
  Steps steps;
  // Six Ups from row 1 go through 15, 14, 13, 12 and 11 to row 10. Enter there flips the flag at
  // once, with a pause of 600 ms instead of the editor's 200.
  steps.Lines(Times(6, "key Up") + "key Enter")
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
      .Lines("key Enter\nkey Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(Form.GeneralAnswers.sysopFlag, 'N');
  EXPECT_EQ(headless::WaitedMilliseconds(), 1200);
}

TEST_F(PageLoopTest, AgeIsEditedAsItsDigits) {
  Steps steps;
  // Age 0 opens as the text "0". Backspace and 42 give 42, and deleting both digits gives the
  // empty text, which is stored as 0. Typing 7 after the 0 makes "07", which is stored as 7. The
  // last edit accepts the 0 unchanged.
  steps.Lines("key Down\nkey Down\nkey Down\nkey Enter")
      .Check([] {
        // The editor starts with the text 0 although the row showed only dots.
        EXPECT_EQ(Pixel(135, 57), 255);
        EXPECT_EQ(Pixel(135, 59), 255) << "the middle row of a zero is full";
      })
      .Lines("key Backspace\ntype 42\nkey Enter")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 42); })
      .Lines("key Enter\nkey Backspace\nkey Backspace\nkey Enter")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 0); })
      .Lines("key Enter\ntype 7\nkey Enter")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 7); })
      .Lines("key Enter\nkey Backspace\nkey Enter")
      .Check([] { EXPECT_EQ(Form.GeneralAnswers.age, 0); })
      .Lines("key Enter\nkey Enter\nkey Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(Form.GeneralAnswers.age, 0);
}

TEST_F(PageLoopTest, KeysTypedBeforeThePageOpensAreDropped) {
  headless::TypeKey(13);
  headless::TypeKey('I');
  ASSERT_TRUE(RunPage(1, "key Esc"));
  EXPECT_EQ(Loop.LastKey, 27);
  EXPECT_EQ(headless::WaitedMilliseconds(), 0);
}

TEST_F(PageLoopTest, KeysTypedAheadOfAnEditActAfterIt) {
  Steps steps;
  // All four keys arrive in one step, so Down is already waiting when the edit ends. It must still
  // move the selection, which means the loop drops waiting keys on opening but not after an edit.
  steps.Lines("keys Enter a Enter Down").Lines("key Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(std::string(Form.GeneralAnswers.handle.View()), "A");
  EXPECT_EQ(Loop.Selection, 2);
}

TEST_F(PageLoopTest, APointerInAHoverBandOutvotesTheArrows) {
  Steps steps;
  // While the pointer rests on row 3, Down has no lasting effect, because the band selects its row
  // again. At x 15 the pointer is off the rows: the selection stays where it was and the next Down
  // moves it to 4.
  steps.Add(headless::MouseStep(200, 47))
      .Check(ExpectSelection(3))
      .Lines("key Down")
      .Check(ExpectSelection(3))
      .Add(headless::MouseStep(15, 70))  // halved x of 15: the pointer no longer selects
      .Check(ExpectSelection(3))
      .Lines("key Down")
      .Check(ExpectSelection(4))
      .Lines("key Esc");
  ASSERT_TRUE(RunPage(1, steps));
}

TEST_F(PageLoopTest, HoverBandsOfPageOne) {
  Steps steps;
  const struct {
    int y, row;
  } moves[] = {{27, 1}, {28, 1}, {36, 1}, {37, 2}, {154, 15}, {162, 15}, {163, 15}, {45, 2}};
  for (const auto& m : moves)
    steps.Add(headless::MouseStep(150, m.y)).Check(ExpectSelection(m.row));
  steps.Lines("key Esc");
  ASSERT_TRUE(RunPage(1, steps));
}

TEST_F(PageLoopTest, HoverBandsOfPageTwoLeaveGapsAndPromptLines) {
  Steps steps;
  steps.Add(headless::MouseStep(150, 30)).Check(ExpectSelection(1));
  // These lines lie in gaps or on the prompts of two-line rows. They are tried while row 1 is
  // selected and before the real hits, so a wrong hit on another row would change the selection.
  for (int y : {100, 105, 115, 119, 123, 133, 137, 141, 151}) {
    steps.Add(headless::MouseStep(150, y)).Check(ExpectSelection(1));
  }
  const struct {
    int y, row;
  } hits[] = {{99, 8},   {106, 9},  {114, 9},  {124, 10}, {132, 10}, {142, 11},
              {150, 11}, {152, 12}, {160, 12}, {161, 13}, {170, 14}, {178, 14}};
  for (const auto& h : hits) steps.Add(headless::MouseStep(150, h.y)).Check(ExpectSelection(h.row));
  steps.Lines("key Esc");
  ASSERT_TRUE(RunPage(2, steps));
}

// One click and its outcome: the row selected afterwards, and whether the click opened the editor.
struct Click {
  int x, y, row;
  bool edits;
};
// Shown in the test's name, which must not change from one build to the next.
void PrintTo(const Click& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ") row " << c.row << (c.edits ? " edits" : "");
}

class PageLoopClickTest : public PageLoopTest, public ::testing::WithParamInterface<Click> {};

TEST_P(PageLoopClickTest, EditsOnlyInsideTheClickZone) {
  const Click c = GetParam();
  Steps steps;
  // A click that opens the editor needs one Esc for the edit and one for the page. If an edit
  // opened where none is expected, the single Esc would close only the edit and the page would
  // still be waiting, which fails the run.
  steps.Add(headless::MouseStep(c.x, c.y))
      .Lines("click left")
      .Lines(c.edits ? "key Esc\nkey Esc" : "key Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(Loop.Selection, c.row);
  EXPECT_EQ(headless::WaitedMilliseconds(), c.edits ? 200 : 0);
}

INSTANTIATE_TEST_SUITE_P(Clicks, PageLoopClickTest,
                         ::testing::Values(Click{100, 47, 3, true}, Click{215, 47, 3, true},
                                           Click{150, 38, 2, true}, Click{99, 47, 3, false},
                                           Click{216, 47, 3, false}, Click{16, 47, 3, false},
                                           Click{150, 10, 1, false}),
                         [](const ::testing::TestParamInfo<Click>& info) {
                           // Gives names such as At100_47, since a test name may hold only
                           // letters, digits and underscores and must be unique in its suite.
                           return "At" + std::to_string(info.param.x) + "_" +
                                  std::to_string(info.param.y);
                         });

TEST_F(PageLoopTest, AHeldButtonClicksAgainAfterEveryEdit) {
  Steps steps;
  // The button goes down once and stays down through both edits. The loop looks at its state and
  // not at the press, so the row opens again after the pause, with the cursor behind the X, and
  // the y makes XY. The release has to come before Esc, or the row would open once more.
  steps.Add(headless::MouseStep(150, 38))
      .Lines("press left")
      .Lines("type x\nkey Enter")
      .Add(headless::MouseStep(150, 38))  // the button is still down when the pause is over
      .Lines("type y\nkey Enter")
      .Lines("release left")
      .Lines("key Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(std::string(Form.GeneralAnswers.abbreviation.View()), "XY");
  EXPECT_EQ(headless::WaitedMilliseconds(), 400);
}

TEST_F(PageLoopTest, RolePageEditsInTheAnswersPlace) {
  Steps steps;
  // From row 9, seven Ups reach row 2. From there twelve Ups go through row 1 to 14 and on to row
  // 4. The pointer has to leave the rows first, or its band would keep pulling the selection back
  // to 9.
  steps.Add(headless::MouseStep(150, 110))
      .Lines("click left")
      .Check([] {
        EXPECT_EQ(Loop.Selection, 9);
        // The field of row 9 starts at (14, 109): a dot in cell 1 and the cursor below it.
        EXPECT_EQ(Pixel(20, 114), 255);
        EXPECT_EQ(Pixel(19, 110), 253);
        for (int x = 18; x <= 22; ++x) EXPECT_EQ(Pixel(x, 115), 1) << x;
      })
      .Lines("type a?b;c\nkey Enter")
      .Add(headless::MouseStep(5, 5))
      .Lines(Times(7, "key Up") + "key Enter\ntype 2a\nkey Enter")
      .Lines(Times(12, "key Up") + "key Enter\ntype end\nkey Enter\nkey Esc");
  ASSERT_TRUE(RunPage(2, steps));
  EXPECT_EQ(std::string(Form.RoleAnswers.answer[9].View()), "ABC");
  EXPECT_EQ(std::string(Form.RoleAnswers.answer[2].View()), "2") << "digits only on row 2";
  EXPECT_EQ(std::string(Form.RoleAnswers.answer[4].View()), "END");
}

TEST_F(PageLoopTest, EveryVisitStartsOnRowOneWithTheAnswersKept) {
  // This first visit leaves the selection on row 3 and ends with PgUp, so the second visit shows
  // that the loop itself goes back to row 1.
  ASSERT_TRUE(RunPage(1, "key Down\nkey Down\nkey Enter\ntype kes\nkey Enter\nkey PgUp"));
  Steps steps;
  steps
      .Check([] {
        EXPECT_EQ(Loop.Selection, 1);
        EXPECT_EQ(Pixel(99, 29), 253);
        // The left end of row 3's band must not be marked, although row 3 was selected when the
        // page was left.
        EXPECT_NE(Pixel(87, 47), 253);
      })
      .Lines("key Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(std::string(Form.GeneralAnswers.realName.View()), "KES");
}

class PageLoopWithoutMouseTest : public PageLoopTest {
 protected:
  // Replaces the machine's options for this fixture, so the same page setup runs without a mouse.
  headless::MachineOptions Options() override {
    headless::MachineOptions options;
    options.mouseInstalled = false;
    return options;
  }
};

TEST_F(PageLoopWithoutMouseTest, RunsOnKeysAlone) {
  Steps steps;
  // With a mouse, this pointer would hold the selection on row 3 and the pressed button would open
  // the editor. Here Down must reach row 2 and no time may be spent on an edit.
  steps.Add(headless::MouseStep(150, 47))
      .Lines("press left")
      .Lines("key Down")
      .Check(ExpectSelection(2))
      .Lines("key Esc");
  ASSERT_TRUE(RunPage(1, steps));
  EXPECT_EQ(headless::WaitedMilliseconds(), 0);
}

}  // namespace
