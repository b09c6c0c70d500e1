// The browser machine: the emulated PC (platform::Pc) fed by the page's events, a 70 Hz retrace
// clock on the page's own clock, the picture on a canvas and the text screen as page text.
#pragma once

#include <string>

namespace web {

// Sets up the page once; false, with the reason, when the document is not the program's page.
bool OpenPage(std::string& error);
// A fresh machine for a run of the program, as at power-on.
void StartMachine();
// The program has ended with the banner on the text screen; returns when the applicant asks to
// start again.
void EndRun();

}  // namespace web
