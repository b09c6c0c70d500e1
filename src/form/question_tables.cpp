// The constant question tables of both pages.
#include "form/form_model.h"

#include <initializer_list>

namespace form {

namespace {

constexpr Question Ask(std::string_view prompt, uint8_t maxLength) {
  // A prompt that did not fit would be cut silently on the screen and in the file; failing the
  // constant evaluation turns that into a build error instead.
  if (prompt.size() > 70) throw "prompt longer than 70 characters";
  return Question{MakeText<70>(prompt), maxLength};
}

// Rows 1..10 differ between the roles; row 11 asks the same of everyone and rows 12..15 are
// its continuation lines.
constexpr QuestionTable RoleQuestionTable(std::initializer_list<Question> firstTen) {
  if (firstTen.size() != 10) throw "a role asks exactly ten questions of its own";
  QuestionTable table{};
  int row = 1;
  for (const Question& question : firstTen) table.rows[row++] = question;
  table.rows[11] = Ask("ANYTHING YOU WANT TO ADD? COMMENTS? QUESTIONS? STUFF WE SHOULD KNOW?", 70);
  for (int r = 12; r <= kTableRows; ++r) table.rows[r] = Ask("", 70);
  return table;
}

}  // namespace

// constexpr so that every table is built, and every prompt checked, by the compiler.
constexpr GeneralAnswers GeneralAnswersTemplate = [] {
  GeneralAnswers answers{};
  answers.sysopFlag = 'N';
  return answers;
}();

constexpr QuestionTable GeneralQuestions = {{
    {},
    Ask("HANDLE", 40),
    Ask("ABBREVIATION", 2),
    Ask("REAL NAME", 40),
    Ask("AGE", 2),
    Ask("VOICE PHONE", 16),
    Ask("DATA PHONE", 16),
    Ask("EMAIL ADDRESS", 40),
    Ask("CITY, STATE", 40),
    Ask("YEARS BBSING", 2),
    Ask("ARE YOU A SYSOP?", 1),
    Ask("BOARD NAME", 40),
    Ask("BOARD NUMBER", 16),
    Ask("PREVIOUS GROUP EXPERIENCE", 40),
    Ask("", 40),
    Ask("", 40),
}};

constexpr QuestionTable RoleQuestions[7] = {
    {},
    // ARTIST
    RoleQuestionTable({
        Ask("TYPE OF ART (ANSI/ASCII,RIP,VGA)", 25),
        Ask("YEARS DOING ANSI/RIP/VGA", 2),
        Ask("NUMBER OF DRAWINGS PRODUCED (APPROX)", 3),
        Ask("HOW LONG DOES IT TAKE YOU TO DO A DRAWING?", 25),
        Ask("HOW MANY CAN YOU DO IN A MONTH?", 2),
        Ask("DRAWING PROGRAM USED", 25),
        Ask("PREFERRED DRAWING MODE (TEXT,320X200,ETC)", 25),
        Ask("FAVORITE ANSI/RIP/VGA ARTISTS", 25),
        Ask("WHAT TYPE OF DRAWING ARE YOU BEST AT? (LOGO, PIC, FONT,ETC)", 70),
        Ask("DESCRIBE YOUR DRAWING STYLE", 70),
    }),
    // WRITER
    RoleQuestionTable({
        Ask("TYPE OF WRITING (STORIES, POEMS, ETC.)", 25),
        Ask("DO YOU DISTRIBUTE YOUR WORK OFTEN?", 3),
        Ask("HAS IT EVER BEEN SUBMITTED FOR COMPETITION?", 3),
        Ask("HOW LONG DO YOU TAKE TO WRITE SOMETHING?", 25),
        Ask("HOW MANY WORKS CAN YOU DO PER MONTH?", 3),
        Ask("CLASSIFY YOUR WRITING STYLE", 25),
        Ask("WHAT WRITER DO YOU ADMIRE MOST?", 25),
        Ask("ABILITIES OTHER THAN WRITING (IF APPLICABLE)", 25),
        Ask("WHAT DO PEOPLE LIKE MOST ABOUT YOUR WRITING STYLE?", 70),
        Ask("NAME SOME OF YOUR WRITING INFLUENCES", 70),
    }),
    // CODER
    RoleQuestionTable({
        Ask("SPECIALTY (LOADERS/DEMOS/INTROS/ETC.)", 25),
        Ask("YEARS CODING", 2),
        Ask("NUMBER OF LOADERS/INTROS WRITTEN (APPROX.)", 4),
        Ask("HOW LONG DOES IT TAKE YOU TO CODE SOMETHING?", 25),
        Ask("HOW MANY LOADERS/INTROS CAN YOU DO PER MONTH?", 3),
        Ask("WHAT PROGRAMMING LANGUAGES ARE YOU FLUENT IN?", 25),
        Ask("WHAT VIDEO MODES CAN YOU CODE IN?", 25),
        Ask("WHAT 3D/2D VGA EFFECTS CAN YOU DO?", 25),
        Ask("FAVORITE DEMOS / CODING INFLUENCES", 70),
        Ask("CAN YOU INCORPORATE MUSIC INTO YOUR PRODUCTIONS? IF SO, WHAT FORMATS?", 70),
    }),
    // COURIER
    RoleQuestionTable({
        Ask("MODEM SPEED", 6),
        Ask("APPROX. MEGGAGE COURIERED IN PAST MONTH", 25),
        Ask("HOURS SPENT COURIERING PER MONTH", 3),
        Ask("HOW MANY LD BBS'S ARE U A MEMBER OF?", 5),
        Ask("HOW MANY HOURS DO YOU SPEND LD (PER MONTH)", 5),
        Ask("ARE YOU WILLING TO DISTRO QUOR PAKS LD?", 3),
        Ask("HOW LONG HAVE YOU BEEN COURIERING FOR?", 10),
        Ask("COUNTRIES IN WHICH YOU HAVE BBS ACCOUNTS IN", 25),
        Ask("OTHER GROUPS YOU CURRENTLY COURIERING FOR", 70),
        Ask("WHY DO YOU WANT TO COURIER QUOR PAKS?", 70),
    }),
    // DISTRO SITE
    RoleQuestionTable({
        Ask("BBS SOFTWARE", 25),
        Ask("NUMBER OF NODES", 10),
        Ask("OPERATIONAL HOURS", 10),
        Ask("NUMBER OF USERS", 10),
        Ask("NUMBER OF CALLERS PER DAY", 10),
        Ask("APPROX. DAILY FILE OUTPUT (MB)", 5),
        Ask("HOW LONG HAS YOUR BBS BEEN RUNNING", 10),
        Ask("WHAT NETWORKS DOES YOUR BBS PARTICIPATE IN?", 25),
        Ask("OTHER GROUPS YOU CURRENTLY A DISTRO SITE FOR", 70),
        Ask("WHY DO YOU WANT TO DISTRIBUTE QUOR PAKS?", 70),
    }),
    // TRACKER
    RoleQuestionTable({
        Ask("WHAT PROGRAM DO YOU USE TO WRITE YOUR SONGS?", 25),
        Ask("WHAT TYPE OF MUSIC DO YOU WRITE?", 25),
        Ask("WHAT TYPES OF MUSIC DO YOU LISTEN TO?", 25),
        Ask("WHO IS YOUR FAVORITE TRACKER?", 25),
        Ask("HOW LONG DOES IT TAKE YOU TO COMPLETE A SONG?", 10),
        Ask("HOW LONG HAVE YOU BEEN TRACKING?", 10),
        Ask("WHAT MUSIC FORMAT(S) DO YOU USE?", 10),
        Ask("WILL YOU CONTRIBUTE MUSIC TO LOADERS/DEMOS?", 25),
        Ask("DO YOU PLAY ANY MUSICAL INSTRUMENTS? IF SO, FOR HOW LONG?", 70),
        Ask("WHAT ARE SOME OF YOUR FAVORITE SONGS?", 70),
    }),
};

}  // namespace form
