// The two screens that end a run: how to submit the saved application, and the farewell that
// dissolves the picture and leaves a banner on the text console.
#pragma once

#include <string>

namespace output {

// Lines 5, 6 and 8 of the instructions and the banner's second line, built from the contacts.
std::string FirstContactLine();
std::string SecondContactLine();
std::string BoardPhoneLine();
std::string CommentsBannerLine();

void ShowSubmissionInstructions();
void ShowFarewell();

}  // namespace output
