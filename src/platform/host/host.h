// What a machine that runs on the computer in front of the applicant takes from that computer
// as it is: the heap for the program's one dynamic block, the calendar (or a date fixed for the
// run), and the error line on standard error (the page has its own, in the browser's console).
// The window, the page and the null machine share these; the headless machine keeps its own of
// each (a calendar on its virtual clock, the allocation that a test makes fail, error lines kept
// for the tests).
#pragma once

#include "platform/platform.h"

namespace platform {

struct HostState {
  bool dateFixed;
  Date date;
};
extern HostState Host;

// The date the program reads from now on, in place of today's: a date given on the command
// line, or the date a recorded session started on, which its script names.
void FixDate(const Date& date);
// Today's date again, from the system's clock.
void UnfixDate();

}  // namespace platform
