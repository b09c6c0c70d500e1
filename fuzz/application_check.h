// An application file judged against its format alone, written apart from the writer so that
// a fault in the writer or in the editor that fed it cannot hide itself: the line count, CR LF
// after every line, the fixed lines, and every answer made only of what its row lets in and no
// longer than the row allows. What each role brings (its file word, its questions) comes from
// the roles' table, whose rows the form's tests check word for word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "form/form_model.h"
#include "platform/platform.h"

namespace fuzz {

// What is wrong with the file, or an empty text when nothing is. role is the chosen one and
// date the one the program read. With answers, the values in the file must also be exactly those
// records: what the applicant entered reached the file, nothing else did.
std::string ApplicationFileProblem(std::string_view file, int16_t role, const platform::Date& date,
                                   const form::FormState* answers = nullptr);

// The file name the program gives the role's application, "CODER.app" for role 3.
std::string ApplicationFileNameFor(int16_t role);

}  // namespace fuzz
