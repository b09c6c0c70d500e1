// What the form's screens say in words, for those who cannot see them: the screen's own texts
// (the heading, the footer, the lit row's question and its answer), one line of meaning a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace form {

// "QUOR " + the role's name as the menu shows it + " APPLICATION".
std::string FormHeadingText(int16_t role);
// The footer's page number and key hint of page 1 or 2.
std::string_view PageNumberText(int16_t page);
std::string_view KeyHintText(int16_t page);

// A row's question as it is spoken: its prompt, and for the lines that continue an answer on
// rows without a prompt of their own, the prompt they continue with the line's place, such as
// "PREVIOUS GROUP EXPERIENCE (2 OF 3)"; then what joins it to the answer.
std::string RowQuestionWords(int16_t page, int row);

// The heading and the footer of the page, then the row's question and its answer as they
// stand: what page `page` says with row `row` lit.
std::string PageWords(int16_t page, int row);
// The same without the answer, for the line editor to say the answer as it is typed.
std::string PageWordsBeforeAnswer(int16_t page, int row);
// Words before an answer followed by the answer; an empty answer leaves the question alone.
std::string WithAnswer(std::string_view words, std::string_view answer);

}  // namespace form
