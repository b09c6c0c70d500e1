// What the program says about each of its screens for those who cannot see it (its own words
// and the keys it takes), and what pasted text and a lifted finger do: run through the replay
// tool's engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/driver.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "form/page_words.h"
#include "form/roles.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

struct Outcome {
  headless::ReplayResult result;
  std::string said;  // every change, as quor-appgen-replay --screen-text writes it
};

Outcome RunScript(const headless::Steps& steps) {
  Outcome run;
  headless::ReplayOptions options{.dateFixed = true, .date = kTestDate};
  options.screenSaid = [&run](const headless::ScreenView& view) {
    run.said += headless::ScreenWords(view);
  };
  run.result = headless::Replay(steps, options, app::RunProgram);
  return run;
}

// One application from the menu to the banner, with a save that fails once: at each screen
// the words change as the screen does, and the keys are those the screen answers.
TEST(ScreenWords, EachScreenSaysWhatItShowsAndTheKeysItTakes) {
  ScratchDirectory scratch;
  headless::ResetFileState();
  headless::Steps steps = headless::Lines(
      "key Down\nkey Enter\nkey Enter\ntype ab\nkey Enter\nkey Up\nkey PgUp\nkey Esc\n");
  steps.Do([] { headless::FailNextFileCreate(); }).Lines("key y\nkey r\nkey Enter\n");
  const Outcome run = RunScript(steps);
  headless::ResetFileState();
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.left, 0);
  const std::string page1 = "QUOR WRITER APPLICATION\nPAGE [1 OF 2] [PRESS PGUP FOR PAGE 2]\n";
  const std::string page2 = "QUOR WRITER APPLICATION\nPAGE [2 OF 2] [PRESS PGDN FOR PAGE 1]\n";
  // The menu names every role of the table, in its order (the table's own test pins the
  // names), and the lit one with its place among them.
  std::string menu = "QUOR APPLICATION GENERATOR\n";
  for (int16_t role = 1; role <= form::kRoleCount; ++role) {
    menu.append(form::RoleTable[role].name).append(role < form::kRoleCount ? ", " : "\n");
  }
  const std::string of = " OF " + std::to_string(form::kRoleCount) + ")\n\n";
  const std::string editorKeys = "Esc Home Left Right End Ins Del Backspace Enter\n";
  EXPECT_EQ(
      run.said,
      "[esc] Esc Up Down Enter\n" + menu + "ARTIST (1" + of + "[esc] Esc Up Down Enter\n" + menu +
          "WRITER (2" + of + "[esc] Esc Up Down PgUp Enter\n" + page1 + "HANDLE:\n\n" +
          "[enter-then-esc, typing] " + editorKeys + page1 +
          "HANDLE:\n0 of 40 characters\nsaid: editing, 0 of 40 characters\n\n" +
          "[enter-then-esc, typing, unsaved] " + editorKeys + page1 +
          "HANDLE: A\n1 of 40 characters\nsaid: A\n\n" + "[enter-then-esc, typing, unsaved] " +
          editorKeys + page1 + "HANDLE: AB\n2 of 40 characters\nsaid: B\n\n" + "[later, unsaved] " +
          editorKeys + page1 + "HANDLE: AB\n2 of 40 characters\nsaid: kept AB\n\n" +
          "[esc, unsaved] Esc Up Down PgUp Enter\n" + page1 + "HANDLE: AB\n\n" +
          "[esc, unsaved] Esc Up Down PgUp Enter\n" + page1 +
          "PREVIOUS GROUP EXPERIENCE (3 OF 3):\n\n" + "[esc, unsaved] Esc Up Down PgDn Enter\n" +
          page2 + "TYPE OF WRITING (STORIES, POEMS, ETC.):\n\n" + "[nothing, unsaved] Y N Esc\n" +
          page2 +
          "TYPE OF WRITING (STORIES, POEMS, ETC.):\n"
          "SAVE APPLICATION? [Y]ES, [N]O, [ESC] CANCEL\n\n" +
          "[nothing, unsaved] R N Esc\n" + page2 +
          "TYPE OF WRITING (STORIES, POEMS, ETC.):\n"
          "CANNOT SAVE WRITER.APP - [R]ETRY, [N]O SAVE, [ESC] BACK\nPermission denied\n\n" +
          // The line blank for a moment before the retry.
          "[nothing, unsaved]\n" + page2 + "TYPE OF WRITING (STORIES, POEMS, ETC.):\n\n" +
          "[esc] Enter\nQUOR WRITER APPLICATION\n"
          "YOUR APPLICATION HAS BEEN SAVED. PRESS ANY KEY TO QUIT\nWRITER.app\n"
          "THAT'S IT! ALL YOU NEED TO DO NOW IS PUT TOGETHER SOME SAMPLES OF YOUR WORK, ZIP "
          "IT ALL UP, AND GET THE ZIP TO A QUOR SENIOR MEMBER. THERE'S TWO WAYS TO DO THIS -\n"
          "1) ATTACH THE ABOVE FILE AND SEND IT TO EITHER KESTRIM (KESTRIM@QUOR.EXAMPLE.NET) "
          "OR VANTABLUE (VANTABLUE@QUOR.EXAMPLE.NET) KEEP YOUR SAMPLE FILE SMALLER THAN 200K\n"
          "2) CALL QUOR'S WHQ, GLASS MERIDIAN. THE PHONE NUMBER IS (612) 555-0147. LOGIN AS "
          "NEW BY TYPING 'APPLY' AND UPLOAD THE ZIP.\n"
          "IF YOU OPT TO APPLY VIA E-MAIL, YOU WILL RECEIVE AN E-MAIL REPLY IN A FEW DAYS. IF "
          "YOU CALL GLASS MERIDIAN THEN MAIL WILL BE SENT TO YOU THERE, SO BE SURE TO CALL "
          "BACK AND CHECK FOR IT!\n"
          "THANKS FOR TAKING THE TIME TO APPLY. CYA ON DA QUOR SIDE!\n\n"
          "[later]\n"
          "\u2500\u2500\u2500 quor application generator 12/02/96 by kestrim/quor\n"
          "\u2500\u2500\u2500 send comments to kestrim@quor.example.net\n\n");
}

// What each key of the editor says, once and alone: the letter taken, the character the cursor
// comes to, the mode, what was deleted, why a key was refused, the answer kept.
TEST(ScreenWords, TheEditorSaysWhatEachKeyDid) {
  ScratchDirectory scratch;
  // ABBREVIATION takes two letters; AGE two digits.
  const Outcome run = RunScript(headless::Lines(
      "key Enter\nkey Down\nkey Enter\ntype a 1bc\nkey Left\nkey Home\nkey Right\nkey End\n"
      "key Ins\nkey Left\ntype z\nkey Home\nkey Backspace\nkey Del\nkey End\nkey Del\n"
      "key Enter\nkey Down\nkey Down\nkey Enter\nkey x\nkey Esc\nkey Esc\nkey n\n"));
  EXPECT_EQ(run.result.status, 0);
  std::vector<std::string> remarks;
  for (std::size_t at = run.said.find("\nsaid: "); at != std::string::npos;
       at = run.said.find("\nsaid: ", at + 1)) {
    const std::size_t start = at + 7;
    remarks.push_back(run.said.substr(start, run.said.find('\n', start) - start));
  }
  EXPECT_EQ(remarks, (std::vector<std::string>{"editing, 0 of 2 characters",
                                               "A",
                                               "space",
                                               "letters and spaces only",
                                               "the field is full, 2 of 2 characters",
                                               "the field is full, 2 of 2 characters",
                                               "space",
                                               "A",
                                               "space",
                                               "end",
                                               "overtype",
                                               "space",
                                               "Z",
                                               "A",
                                               "start, nothing to delete",
                                               "deleted A",
                                               "end",
                                               "end, nothing to delete",
                                               "kept Z",
                                               "editing, 1 of 2 characters",
                                               "digits only",
                                               "not changed"}));
}

// The rows' questions as they are said: the prompt, the place of a line that continues an
// answer, and the answer as it stands.
TEST(ScreenWords, RowsSayTheirQuestionAndAnswer) {
  form::ResetFormState();
  form::ResetGeneralAnswers();
  form::ChooseRoleQuestions(4);
  form::Form.GeneralAnswers.age = 42;
  form::Form.RoleAnswers.answer[12].Store("AND MORE");
  struct Case {
    int16_t page;
    int row;
    const char* line;
  };
  const Case cases[] = {
      {1, 4, "AGE: 42"},
      {1, 10, "ARE YOU A SYSOP? N"},
      {1, 13, "PREVIOUS GROUP EXPERIENCE (1 OF 3):"},
      {1, 15, "PREVIOUS GROUP EXPERIENCE (3 OF 3):"},
      {2, 4, "HOW MANY LD BBS'S ARE U A MEMBER OF? "},
      {2, 10, "WHY DO YOU WANT TO COURIER QUOR PAKS?"},
      {2, 12,
       "ANYTHING YOU WANT TO ADD? COMMENTS? QUESTIONS? STUFF WE SHOULD KNOW? (2 OF 4): AND MORE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string words = form::PageWords(c.page, c.row);
    std::string line(c.line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(words.substr(words.rfind('\n') + 1), line);
  }
  form::ResetFormState();
}

// Pasted text goes in as if typed, all of it: more than the keyboard buffer's 15 keys, each
// character through the row's rules, line breaks as spaces; outside the editor nothing.
TEST(ScreenWords, PastedTextGoesIntoTheOpenEditorAsIfTyped) {
  ScratchDirectory scratch;
  const Outcome run = RunScript(headless::Lines(
      "paste ignored\nkey Enter\npaste nowhere\nkey Enter\n"
      "paste Zero Kool, J\u00E9r\u00F4me\nkey Enter\nkey Down\nkey Down\nkey Down\nkey Enter\n"
      "key Backspace\npaste 12ab\nkey Enter\nkey Esc\nkey y\nkey Enter\n"));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.left, 0);
  const std::string file = ReadWholeFile(scratch.path() / "ARTIST.app");
  // The comma is not a letter; the marked letters fold; the digits row keeps two digits.
  EXPECT_NE(file.find("handle         - ZERO KOOL JEROME\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("age            - 12\r\n"), std::string::npos) << file;
}

// A finger that has lifted leaves the pointer where no row is, undrawn: the row last touched
// no longer outvotes the arrow keys, as a resting pointer does.
TEST(ScreenWords, APointerAwayFromThePictureLetsTheArrowKeysMove) {
  ScratchDirectory scratch;
  std::vector<int> rows;
  std::vector<bool> drawn;
  const auto note = [&] {
    rows.push_back(form::Loop.Selection);
    headless::Frame frame;
    headless::CaptureFrame(frame);
    drawn.push_back(std::memcmp(frame.pixels, headless::ScreenPixels(), platform::kScreenBytes) !=
                    0);
  };
  headless::Steps steps = headless::Lines("key Enter\nmouse 60 56\nkey Down\n");
  steps.Check(note).Lines("mouse away\nkey Down\n").Check(note).Lines("key Esc\nkey n\n");
  const Outcome run = RunScript(steps);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(rows, (std::vector<int>{4, 5}));
  EXPECT_EQ(drawn, (std::vector<bool>{true, false}));
}

// At the PC: a key at a time while the buffer is empty, line breaks and tabs as one space
// each, at most what the longest answer could ever take, and nothing once the editor closes.
TEST(ScreenWords, APasteIsTypedAsTheProgramTakesKeys) {
  headless::StartMachine({});
  // Nothing comes from outside: the key tests that find nothing simply say so.
  headless::SetWaitHandler([] { return true; });
  platform::SayScreen({.typingText = true, .typedChars = "abcd "});
  headless::Paste("a\r\nb\nc\td\r");
  std::string typed;
  while (platform::KeyPressed()) typed += static_cast<char>(platform::ReadKey());
  EXPECT_EQ(typed, "a b c d ");

  headless::Paste(std::string(400, 'a'));
  int keys = 0;
  for (; platform::KeyPressed(); ++keys) platform::ReadKey();
  EXPECT_EQ(keys, 255);

  headless::Paste("abc");
  EXPECT_EQ(platform::ReadKey(), 'a');
  platform::SayScreen({.close = platform::CloseMeaning::kEsc});
  EXPECT_FALSE(platform::KeyPressed());
  headless::Paste("abc");
  EXPECT_FALSE(platform::KeyPressed());
  headless::SetWaitHandler(nullptr);
}

}  // namespace
