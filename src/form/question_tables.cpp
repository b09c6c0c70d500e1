// The constant question table of page 1 and the answers' template. (The roles' tables, page
// 2's, are in form/roles.h.)
#include "form/form_model.h"

namespace form {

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

}  // namespace form
