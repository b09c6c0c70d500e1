// The roles an applicant can apply for, one row each with everything that differs from role to
// role: the name the menu, the title screen and the form's heading show, the word that names
// the application file, the name's place in the role menu, and the role's questions. The menu,
// the file writer, the fuzz target, the tests and the scripts take the roles from here, so
// another role is one more row.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "form/form_model.h"

namespace form {

struct RoleEntry {
  std::string_view name;      // at most 11 characters, the width the menu leaves it
  std::string_view fileWord;  // the name as a file name takes it: "DISTRO" for "DISTRO SITE"
  int16_t x;                  // where DrawText puts the name in the role menu
  int16_t y;                  // the role's bar covers rows y - 1 to y + 7
  QuestionTable questions;    // the role's RoleQuestions: page 2 and the file's role section
};

// Rows 1..10 differ between the roles; row 11 asks the same of everyone and rows 12..15 are
// its continuation lines.
constexpr QuestionTable RoleQuestionTable(std::initializer_list<Question> firstTen) {
  if (firstTen.size() != 10) TableBreaksRule("a role asks exactly ten questions of its own");
  QuestionTable table{};
  int row = 1;
  for (const Question& question : firstTen) table.rows[row++] = question;
  table.rows[11] = Ask("ANYTHING YOU WANT TO ADD? COMMENTS? QUESTIONS? STUFF WE SHOULD KNOW?", 70);
  for (int r = 12; r <= kTableRows; ++r) table.rows[r] = Ask("", 70);
  return table;
}

// Role 0 is none: the menu was left with Esc. Scripts read the count from this line.
inline constexpr int16_t kRoleCount = 6;

// Indexed by role 1..kRoleCount; entry 0 is unused, so code names a role by its number. The
// menu's places were set by hand; the bars of neighbouring roles touch (the menu checks it).
inline constexpr RoleEntry RoleTable[kRoleCount + 1] = {
    {},
    {.name = "ARTIST",
     .fileWord = "ARTIST",
     .x = 140,
     .y = 75,
     .questions = RoleQuestionTable({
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
     })},
    {.name = "WRITER",
     .fileWord = "WRITER",
     .x = 140,
     .y = 84,
     .questions = RoleQuestionTable({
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
     })},
    {.name = "CODER",
     .fileWord = "CODER",
     .x = 141,
     .y = 93,
     .questions = RoleQuestionTable({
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
     })},
    {.name = "COURIER",
     .fileWord = "COURIER",
     .x = 137,
     .y = 102,
     .questions = RoleQuestionTable({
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
     })},
    {.name = "DISTRO SITE",
     .fileWord = "DISTRO",
     .x = 129,
     .y = 111,
     .questions = RoleQuestionTable({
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
     })},
    {.name = "TRACKER",
     .fileWord = "TRACKER",
     .x = 137,
     .y = 120,
     .questions = RoleQuestionTable({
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
     })},
};

constexpr bool IsRole(int16_t role) {
  return role >= 1 && role <= kRoleCount;
}

// The role's own questions, as page 2 and the file show them.
constexpr const QuestionTable& RoleQuestions(int16_t role) {
  return RoleTable[role].questions;
}

// A row left out of the table would be a role with no name, no file and no questions; a word
// that is not plain capitals could take the file out of the current directory.
static_assert(
    [] {
      for (int16_t role = 1; role <= kRoleCount; ++role) {
        const RoleEntry& entry = RoleTable[role];
        if (entry.name.empty() || entry.name.size() > 11 || entry.fileWord.empty()) return false;
        for (char c : entry.fileWord) {
          if (c < 'A' || c > 'Z') return false;
        }
        if (entry.questions.rows[1].maxLength == 0) return false;
      }
      return true;
    }(),
    "every role needs a name, a word of capitals and its questions");

}  // namespace form
